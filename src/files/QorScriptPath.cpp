#include "files/QorScriptPath.h"
#include "core/CxError.h"
#include "files/CxDirectoryFileSystem.h"
#include "files/CxZipFileSystem.h"
#include "files/QorPath.h"
#include "foundation/Qorstr.h"

#include <cstring>

namespace {
bool gConfined = false;
char gSaveFolder[QOR_PATH_MAX + 1] = {};   // host folder, without a trailing "/"

void TrimSlashes(char* path)
{
    size_t length = strlen(path);
    while (length > 1 && path[length - 1] == '/') path[--length] = 0;
}

// Both are host paths without trailing "/"; `orSame` lets the folder itself count.
bool Inside(const char* path, const char* folder, bool orSame)
{
    size_t length = strlen(folder);
    if (length == 0 || path[0] != '/') return false;
    if (strcmp(folder, "/") == 0) return orSame || path[1] != 0;
    if (strncmp(path, folder, length) != 0) return false;
    return path[length] == '/' ? path[length + 1] != 0 : (path[length] == 0 && orSame);
}

// The host folder a folder file system is over; "" for other kinds.
void FolderRoot(CxFileSystem* fs, char* out, size_t size)
{
    out[0] = 0;
    auto* folder = dynamic_cast<CxDirectoryFileSystem*>(fs);
    if (!folder) return;
    if (folder->GetResolvedRoot().IsEmpty()) QorFileGetCurrentDirectory(out, size);
    else folder->GetFullPath(out, "", size);
    TrimSlashes(out);
}

// The host path `inside` (normal form, no prefix) reaches in fs; "" when it
// reaches none (a path the host cannot take).
void HostPathIn(CxFileSystem* fs, const char* inside, char* out, size_t size)
{
    out[0] = 0;
    if (inside[0] == 0) FolderRoot(fs, out, size);
    else fs->GetFullPath(out, inside, size);
    TrimSlashes(out);
}

bool ReadableHostPath(const char* host)
{
    char root[QOR_PATH_MAX + 1];
    QorFileGetCurrentDirectory(root, sizeof root);
    TrimSlashes(root);
    if (Inside(host, root, true)) return true;
    CxLinkedList<CxFileSystem*>* chain = CxFileSystem::GetChain();
    for (auto* node = chain ? chain->GetHead() : nullptr; node; node = node->next) {
        FolderRoot(node->value, root, sizeof root);
        if (root[0] && Inside(host, root, true)) return true;
    }
    return false;
}

bool MayAccessHostPath(CxFileSystem* fs, const char* inside, QorScriptAccess access)
{
    bool zip = dynamic_cast<CxZipFileSystem*>(fs) != nullptr;
    if (zip) return access == QOR_SCRIPT_READ;   // archives are the game's data, and never written
    char host[QOR_PATH_MAX + 1];
    HostPathIn(fs, inside, host, sizeof host);
    if (access == QOR_SCRIPT_READ) return ReadableHostPath(host);
    return Inside(host, gSaveFolder, access == QOR_SCRIPT_MAKE_FOLDER);
}

enum Verdict { ALLOWED, CLIMBS, TOO_LONG, OUTSIDE };

// Resolves as the file API does, so what is checked is what would be reached.
Verdict Judge(const char* path, QorScriptAccess access, CxFileSystem** resolved = nullptr)
{
    if (!gConfined) return ALLOWED;
    char name[64], inside[QOR_PATH_MAX + 1];
    QorPathResult result = QorNormalisePath(QorSplitPrefix(path, name, sizeof name), inside, sizeof inside);
    if (result == QOR_PATH_CLIMBS) return CLIMBS;
    if (result == QOR_PATH_TOO_LONG) return TOO_LONG;
    CxFileSystem* fs = CxFileSystem::ResolveSplit(name, inside);
    if (resolved) *resolved = fs;
    if (!fs) return ALLOWED;   // reaches nothing, so the call does nothing
    return MayAccessHostPath(fs, inside, access) ? ALLOWED : OUTSIDE;
}

// 0 for an allowed path, else ERR_INVALID_PATH after reporting it.
int Refuse(Verdict verdict, const char* path, QorScriptAccess access)
{
    switch (verdict) {
    case ALLOWED: return 0;
    case CLIMBS: return ReportError(ERR_INVALID_PATH, "%s climbs above the root of its file system", path);
    case TOO_LONG: return ReportError(ERR_INVALID_PATH, "%s is longer than %d characters", path, QOR_PATH_MAX);
    case OUTSIDE: break;
    }
    if (access == QOR_SCRIPT_READ)
        return ReportError(ERR_INVALID_PATH, "Scripts may not read %s: it is outside the game's folders", path);
    return ReportError(ERR_INVALID_PATH, "Scripts may not change %s: it is outside the save folder", path);
}
}  // namespace

void QorConfineScripts(CxFileSystem* saveFolder)
{
    gConfined = saveFolder != nullptr;
    gSaveFolder[0] = 0;
    if (saveFolder) FolderRoot(saveFolder, gSaveFolder, sizeof gSaveFolder);
}

int QorCheckScriptPath(const char* path, QorScriptAccess access)
{
    if (!path) return 0;   // the functions refuse a missing argument themselves
    return Refuse(Judge(path, access), path, access);
}

bool QorScriptMayAccess(const char* path, QorScriptAccess access) { return !path || Judge(path, access) == ALLOWED; }

int QorCheckScriptRename(const char* oldPath, const char* newPath)
{
    if (!oldPath || !newPath) return 0;
    CxFileSystem* fs = nullptr;
    Verdict verdict = Judge(oldPath, QOR_SCRIPT_WRITE, &fs);
    if (verdict != ALLOWED) return Refuse(verdict, oldPath, QOR_SCRIPT_WRITE);
    if (!gConfined || !fs) return 0;
    char inside[QOR_PATH_MAX + 1];
    QorPathResult result = QorNormalisePath(QorSplitPrefix(newPath, nullptr, 0), inside, sizeof inside);
    verdict = result == QOR_PATH_CLIMBS ? CLIMBS : result == QOR_PATH_TOO_LONG ? TOO_LONG : ALLOWED;
    if (verdict == ALLOWED && !MayAccessHostPath(fs, inside, QOR_SCRIPT_WRITE)) verdict = OUTSIDE;
    return Refuse(verdict, newPath, QOR_SCRIPT_WRITE);
}
