/*
 * Provides the host-disc implementation of CxCoreFileAccess, used until SetCoreFileAccess installs
 * another table. readAll reads a whole file into a QorAlloc block, and replace writes a temporary
 * file that is then renamed over the target.
 */
#include "core/CxCoreFiles.h"
#include "core/CxError.h"
#include "foundation/CxMemory.h"
#include "platform/os/PlatformFile.h"

#include <cstdio>

namespace {
bool HostExists(const char* path) { return PlatPathExists(path) && !PlatPathIsDirectory(path); }
bool HostRemove(const char* path) { return PlatPathDelete(path); }

int HostReadAll(const char* path, char** bytes, uint32_t* size)
{
    *bytes = nullptr;
    *size = 0;
    PlatFile* file = PlatFileOpen(path, PLAT_OPEN_READ);
    if (!file) return ERR_OPEN_FILE;
    int64_t length = PlatFileHandleLength(file);
    // A negative length, or one above the limit, is treated as 0, so nothing is read.
    if (length < 0 || length > 0x7FFFFFF0) length = 0;
    // The two extra bytes mean even an empty file gets a block.
    auto* text = static_cast<char*>(QorAlloc(size_t(length) + 2, "CxCoreFiles", __LINE__, true));
    if (!text) {
        PlatFileClose(file);
        return ERR_OUT_OF_MEMORY;
    }
    long read = length ? PlatFileRead(file, text, size_t(length)) : 0;
    PlatFileClose(file);
    if (read < 0) {
        QorFree(text);
        return ERR_READ_FILE;
    }
    *bytes = text;
    *size = uint32_t(read);
    return 0;
}

int HostReplace(const char* path, const void* data, uint32_t size)
{
    char temp[300];
    snprintf(temp, sizeof temp, "%s.tmp", path);
    PlatFile* file = PlatFileOpen(temp, PLAT_OPEN_CREATE);
    if (!file) return ERR_CREATE_FILE;
    bool ok = PlatFileWrite(file, data, size) == long(size) && PlatFileFlush(file);
    PlatFileClose(file);
    // The rename happens only after both the write and the flush succeed.
    if (ok) ok = PlatPathRename(temp, path);
    if (ok) return 0;
    // The failure is classified before the temporary file is deleted, so the deletion's outcome is
    // not what gets read.
    int code = PlatFileLastFailure() == PLAT_FILE_DISK_FULL ? ERR_DISK_FULL : ERR_WRITE_FILE;
    PlatPathDelete(temp);
    return code;
}

const CxCoreFileAccess kHostFiles = {HostExists, HostRemove, HostReadAll, HostReplace};
const CxCoreFileAccess* gAccess = &kHostFiles;
}  // namespace

// Passing null puts the host table back.
void SetCoreFileAccess(const CxCoreFileAccess* access) { gAccess = access ? access : &kHostFiles; }
const CxCoreFileAccess& GetCoreFileAccess() { return *gAccess; }
