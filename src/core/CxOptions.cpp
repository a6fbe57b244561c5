/*
 * Keeps an .ini-style file in memory as a list of sections, each holding a list of key=value
 * variables, and reads, edits and writes it. Load and LoadFromMemory split the text into lines
 * through ParseBuffer and ParseLine, and currentSection_ records which section the later key lines
 * join. Every typed getter goes through GetString and then parses its text, and the setters go
 * through SetString, which sets modified_. Save writes only when modified_ is set and a path
 * exists, and Close, Open, Load, Create and the destructor all call it first, so pending edits
 * reach the old path before the contents are replaced. In export mode, turned on by
 * OptionController/Export in the loaded text, each read of a missing key stores its default.
 */
#include "core/CxOptions.h"
#include "core/CxCoreFiles.h"
#include "foundation/CxMemory.h"
#include "foundation/Qorstr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Only space and tab count as blanks; CR and LF never get here, because ParseBuffer has already
// split lines at them.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips trailing blanks in place by writing zeros from the end; an empty or all-blank text ends
// up empty.
void TrimRight(char* text)
{
    size_t n = strlen(text);
    while (n > 0 && IsBlank(text[n - 1])) text[--n] = 0;
}

const char* SkipBlanks(const char* text)
{
    while (IsBlank(*text)) ++text;
    return text;
}

// Reads base 10 and stops at the first non-digit, so "640x" gives 640 and "abc" gives 0; leading
// blanks are skipped, and the long result is narrowed to 32 bits.
int32_t ParseInt(const char* text) { return int32_t(strtol(text, nullptr, 10)); }
}  // namespace

// ------------------------------------------------------------- sections
CxOptionSection::~CxOptionSection()
{
    while (!variables.IsEmpty()) delete variables.RemoveHead();
}

// First and Next walk the variables in file order through cursor_. FindVariable shares that
// cursor, so after a find, Next continues from the variable found.
CxOptionVariable* CxOptionSection::First()
{
    cursor_ = variables.GetHead();
    return cursor_ ? cursor_->value : nullptr;
}

CxOptionVariable* CxOptionSection::Next()
{
    // Once the walk has passed the end, cursor_ stays null and Next keeps returning null until
    // First is called again.
    if (cursor_) cursor_ = cursor_->next;
    return cursor_ ? cursor_->value : nullptr;
}

// The compare ignores case and the first match is returned, so a duplicated key that comes later
// is never found here.
CxOptionVariable* CxOptionSection::FindVariable(const char* key)
{
    for (auto* node = variables.GetHead(); node; node = node->next)
        if (node->value->key.CompareNoCase(key) == 0) {
            cursor_ = node;
            return node->value;
        }
    return nullptr;
}

// ------------------------------------------------------------- lifetime
CxOptions::CxOptions(const char* path) { Open(path); }

CxOptions::~CxOptions()
{
    // Close saves pending changes before it frees the sections, so destroying a modified object
    // writes its file.
    Close();
}

void CxOptions::SetPath(const char* path) { CopyText(path_, path ? path : "", sizeof path_); }

void CxOptions::RemoveAllSections()
{
    while (!sections_.IsEmpty()) delete sections_.RemoveHead();
    currentSection_ = nullptr;
}

void CxOptions::Close()
{
    // Because saving comes before freeing, Open, Load and Create on a changed object first write
    // its old contents to its current path.
    Save();
    RemoveAllSections();
    modified_ = false;
}

int CxOptions::Open(const char* path)
{
    // Runs before SetPath, so the pending save goes to the old path and not to the one being
    // opened.
    Close();
    SetPath(path);
    return Load();
}

int CxOptions::Create(const char* path)
{
    Close();
    SetPath(path);
    // No file is read; the result is whatever error code the object already holds.
    return errorCode_;
}

int CxOptions::SaveAs(const char* path)
{
    // Save writes only when modified_ is set, so an unchanged object takes the new path without
    // writing anything there.
    SetPath(path);
    return Save();
}

// ------------------------------------------------------------- reading
int CxOptions::Load()
{
    Close();
    export_ = false;
    // With openUnchecked_ set, the existence check is skipped and readAll reports a missing file
    // instead.
    if (!path_[0] || (!openUnchecked_ && !GetCoreFileAccess().exists(path_))) return ERR_FILE_NOT_FOUND;

    char* text = nullptr;
    uint32_t read = 0;
    int code = GetCoreFileAccess().readAll(path_, &text, &read);
    if (code == ERR_OPEN_FILE) Error(code, "Could not open %s", path_);
    else if (code == ERR_OUT_OF_MEMORY) Error(code, "Out of memory reading %s", path_);
    else if (code) Error(code, "Unable to read %s", path_);
    // On a read error the contents stay empty, because Close has already freed them.
    if (code) return code;
    ParseBuffer(text, read);
    QorFree(text);
    FinishLoad();
    return 0;
}

int CxOptions::LoadFromMemory(const void* data, size_t size)
{
    Close();
    export_ = false;
    // The two spare bytes after the data let ParseBuffer write its terminator at text[size] when
    // the last line has no line ending.
    auto* text = static_cast<char*>(QorAlloc(size + 2, "CxOption", __LINE__, true));
    if (!text) return ERR_OUT_OF_MEMORY;
    // memcpy is skipped for empty input, so data is never touched when size is zero.
    if (size) memcpy(text, data, size);
    ParseBuffer(text, size);
    QorFree(text);
    FinishLoad();
    return 0;
}

void CxOptions::FinishLoad()
{
    modified_ = false;
    // export_ is still false during this read, so looking up the flag cannot itself write a
    // default back.
    export_ = ReadInt("OptionController", "Export", 0) != 0;
}

// Lines end at every CR and LF; a zero byte ends a line's text early.
void CxOptions::ParseBuffer(char* text, size_t size)
{
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
        // A CR LF pair leaves an empty span between its two bytes, and that span is skipped here
        // like a blank line.
        if (end > start) {
            text[end] = 0;   // the buffer has room for a terminator past the last byte
            // A line whose first byte is zero is dropped whole; a zero later in the line cuts it
            // short, because ParseLine uses C-string functions.
            if (text[start]) ParseLine(text + start);
        }
        start = end + 1;
    }
}

void CxOptions::ParseLine(char* line)
{
    // A semicolon starts a comment anywhere on the line, inside a value too. Example: "  Width =
    // 640 ; screen" is cut and trimmed to "  Width = 640", and AddVariable then stores the key "
    // Width" and the value "640".
    char* comment = strchr(line, ';');
    if (comment) *comment = 0;
    TrimRight(line);
    // A header must have its bracket in the first column. Text after the closing bracket is
    // dropped, and a line with no closing bracket is still taken whole as the section name.
    if (line[0] == '[') {
        char* close = strchr(line, ']');
        if (close) close[1] = 0;
        AddSection(line);
        return;
    }
    char* equals = strchr(line, '=');
    // Key lines before the first section, lines with no '=' and lines that start with '=' are
    // ignored.
    if (!equals || equals == line || !currentSection_) return;
    *equals = 0;
    AddVariable(line, equals + 1, currentSection_);
}

CxOptionSection* CxOptions::AddSection(const char* name)
{
    // Sections are never merged: a repeated header makes a second section, and FindSection finds
    // only the first.
    auto* section = new CxOptionSection(name);
    sections_.AddTail(section);
    currentSection_ = section;
    return section;
}

void CxOptions::AddVariable(const char* key, const char* value, CxOptionSection* section)
{
    if (!section) section = currentSection_;
    // With no section given and no current section, the variable is dropped.
    if (!section || !key) return;
    CxString trimmedKey(key);
    while (trimmedKey.GetLength() && IsBlank(trimmedKey.LastChar())) trimmedKey.DeleteLast(1);
    // Only the value loses its leading blanks. The key keeps them, so " Width" and "Width" are
    // different keys.
    CxString trimmedValue(SkipBlanks(value ? value : ""));
    while (trimmedValue.GetLength() && IsBlank(trimmedValue.LastChar())) trimmedValue.DeleteLast(1);
    section->variables.AddTail(new CxOptionVariable(trimmedKey, trimmedValue));
}

// ------------------------------------------------------------- lookups
CxOptionSection* CxOptions::FindSection(const char* name)
{
    if (!name) return nullptr;
    char bracketed[256];
    // Names are stored with their brackets, so a bare name is wrapped first. "Engine" and
    // "[engine]" both find a section stored as "[Engine]", since the compare ignores case.
    if (name[0] != '[') {
        snprintf(bracketed, sizeof bracketed, "[%s]", name);
        name = bracketed;
    }
    for (auto* node = sections_.GetHead(); node; node = node->next)
        if (node->value->name.CompareNoCase(name) == 0) return node->value;
    return nullptr;
}

CxOptionVariable* CxOptions::FindVariable(const char* section, const char* key)
{
    // An empty key never matches, even when the file holds a line whose key trimmed down to
    // nothing.
    if (!key || !*key) return nullptr;
    CxOptionSection* found = FindSection(section);
    return found ? found->FindVariable(key) : nullptr;
}

// ------------------------------------------------------------- typed readers
int CxOptions::GetString(const char* section, const char* key, char* result, const char* def, int size)
{
    if (!result || size <= 0) return ERR_INVALID_ARGUMENT;
    CxOptionVariable* variable = FindVariable(section, key);
    // A missing variable gives the default, or an empty string when def is null. A value that is
    // present but empty comes back empty and is not replaced by the default.
    const char* text = variable ? variable->value.Text() : (def ? def : "");
    // In export mode, a read of a missing key stores its default and marks the contents modified,
    // so the next Save writes every setting that was asked for.
    if (!variable && export_) SetString(section, key, text);
    CopyText(result, text, size_t(size));
    return 0;
}

int CxOptions::GetInt(const char* section, const char* key, int32_t* result, int32_t def)
{
    char text[20], defText[24];
    // The default also goes through text, so a missing key parses back to def; a stored value that
    // is not a number gives 0, not def.
    snprintf(defText, sizeof defText, "%ld", long(def));
    GetString(section, key, text, defText, sizeof text);
    if (result) *result = ParseInt(text);
    return 0;
}

int CxOptions::GetFloat(const char* section, const char* key, float* result, float def)
{
    char text[32], defText[64];
    snprintf(defText, sizeof defText, "%f", double(def));
    GetString(section, key, text, defText, sizeof text);
    // atof gives 0 for text that is not a number.
    if (result) *result = float(atof(text));
    return 0;
}

int CxOptions::GetPoint(const char* section, const char* key, CxPoint* result, const CxPoint& def)
{
    char text[32], defText[32];
    snprintf(defText, sizeof defText, "%d,%d", int(def.x), int(def.y));
    GetString(section, key, text, defText, sizeof text);
    if (!result) return 0;
    // Example: "12,34" gives (12, 34), and "12" alone gives (12, 0).
    char* comma = strchr(text, ',');
    if (comma) *comma = 0;
    result->x = ParseInt(text);
    result->y = comma ? ParseInt(comma + 1) : 0;
    return 0;
}

int CxOptions::GetRect(const char* section, const char* key, CxRect* result, const CxRect& def)
{
    char text[32], defText[64];
    snprintf(defText, sizeof defText, "%d, %d, %d, %d", int(def.left), int(def.top), int(def.right), int(def.bottom));
    GetString(section, key, text, defText, sizeof text);
    if (!result) return 0;
    int values[4] = {0, 0, 0, 0};
    // Fields that sscanf cannot read keep 0, so "1, 2" gives {1, 2, 0, 0}. Each space in the
    // format matches any run of blanks, so "1,2,3,4" is read as well.
    sscanf(text, "%d, %d, %d, %d", &values[0], &values[1], &values[2], &values[3]);
    *result = CxRect{values[0], values[1], values[2], values[3]};
    return 0;
}

int CxOptions::GetVector(const char* section, const char* key, CxVector3* result, const CxVector3& def)
{
    char text[128], defText[192];
    snprintf(defText, sizeof defText, "%f,%f,%f", double(def.x), double(def.y), double(def.z));
    GetString(section, key, text, defText, sizeof text);
    if (!result) return 0;
    float parts[3] = {0, 0, 0};
    char* piece = text;
    for (int i = 0; i < 3 && piece; ++i) {
        // The third part takes all the remaining text without a comma search. "1,2" gives (1, 2,
        // 0), and "1,2,3,4" gives (1, 2, 3) because atof stops at the comma.
        char* comma = i < 2 ? strchr(piece, ',') : nullptr;
        if (comma) *comma = 0;
        parts[i] = float(atof(piece));
        piece = comma ? comma + 1 : nullptr;
    }
    *result = CxVector3{parts[0], parts[1], parts[2]};
    return 0;
}

int CxOptions::GetIntList(const char* section, const char* key, CxLinkedList<int32_t>* list)
{
    if (!section || !key || !list) return ERR_INVALID_ARGUMENT;
    // The list is emptied first, so a missing or empty value leaves it empty rather than
    // unchanged.
    list->RemoveAll();
    char text[2048];
    GetString(section, key, text, "", sizeof text);
    if (!text[0]) return 0;
    // Every comma starts a new entry: "3, 4,,5" gives 3, 4, 0, 5, because ParseInt skips the blank
    // and reads an empty piece as 0.
    for (char* piece = text;;) {
        char* comma = strchr(piece, ',');
        if (comma) *comma = 0;
        list->AddTail(ParseInt(piece));
        if (!comma) break;
        piece = comma + 1;
    }
    return 0;
}

int32_t CxOptions::ReadInt(const char* section, const char* key, int32_t def)
{
    int32_t value = def;
    GetInt(section, key, &value, def);
    return value;
}

float CxOptions::ReadFloat(const char* section, const char* key, float def)
{
    float value = def;
    GetFloat(section, key, &value, def);
    return value;
}

CxString CxOptions::ReadString(const char* section, const char* key, const char* def)
{
    char text[2048];
    GetString(section, key, text, def, sizeof text);
    return CxString(text);
}

// ------------------------------------------------------------- changes
int CxOptions::SetString(const char* section, const char* key, const char* value)
{
    if (!section || !key) return ERR_INVALID_ARGUMENT;
    // The contents are marked modified even when the new value equals the old one.
    modified_ = true;
    // Only the first of duplicated keys is changed.
    if (CxOptionVariable* variable = FindVariable(section, key)) {
        variable->value = value ? value : "";
        return 0;
    }
    CxOptionSection* found = FindSection(section);
    // A missing section is appended under the bracketed name, the same form the parser stores.
    if (!found) found = AddSection(CxString::FormatNew("[%s]", section));
    found->variables.AddTail(new CxOptionVariable(key, value ? value : ""));
    return 0;
}

int CxOptions::SetInt(const char* section, const char* key, int32_t value)
{
    char text[24];
    snprintf(text, sizeof text, "%ld", long(value));
    return SetString(section, key, text);
}

int CxOptions::SetIntList(const char* section, const char* key, CxLinkedList<int32_t>* list)
{
    if (!section || !key || !list) return ERR_INVALID_ARGUMENT;
    CxString text;
    for (auto* node = list->GetHead(); node; node = node->next) {
        char piece[24];
        // Each entry after the first gets a comma and a space, so 1, 2, 3 is stored as "1, 2, 3",
        // which GetIntList reads back. An empty list stores an empty value.
        snprintf(piece, sizeof piece, node == list->GetHead() ? "%ld" : ", %ld", long(node->value));
        text.Append(piece);
    }
    return SetString(section, key, text.Text());
}

int CxOptions::AddSetting(const char* section, const char* key, const char* value)
{
    if (!section || !key) return ERR_INVALID_ARGUMENT;
    modified_ = true;
    CxOptionSection* found = FindSection(section);
    if (!found) found = AddSection(CxString::FormatNew("[%s]", section));
    // Always appends, even when the key exists; the earlier variable still wins every lookup.
    found->variables.AddTail(new CxOptionVariable(key, value ? value : ""));
    return 0;
}

int CxOptions::DeleteSetting(const char* section, const char* key)
{
    // Cleared so that it never points at a section DeleteSection frees. Until a header is parsed,
    // AddVariable with no section then adds nothing.
    currentSection_ = nullptr;
    CxOptionSection* found = FindSection(section);
    if (!found || !key || !*key) return 0;
    for (auto* node = found->variables.GetHead(); node; node = node->next)
        if (node->value->key.CompareNoCase(key) == 0) {
            // Only the first matching key is removed, and modified_ changes only when one was
            // found.
            delete found->variables.RemoveAt(node);
            modified_ = true;
            break;
        }
    return 0;
}

int CxOptions::DeleteSection(const char* section)
{
    currentSection_ = nullptr;
    CxOptionSection* found = FindSection(section);
    if (!found) return 0;
    sections_.Remove(found);
    delete found;
    modified_ = true;
    return 0;
}

// ------------------------------------------------------------- writing
// Text mode on disc: every line ends with CR LF.
int CxOptions::Save()
{
    // Nothing is written for unchanged contents or when there is no path; either way the flag ends
    // false.
    if (!modified_ || !path_[0]) {
        modified_ = false;
        return 0;
    }
    // Cleared before writing, so a failed write is reported once and a later Close does not try it
    // again.
    modified_ = false;
    std::string text;
    for (auto* node = sections_.GetHead(); node; node = node->next) {
        // A blank line separates sections: [A] with k=v followed by [B] gives
        // "[A]\r\nk=v\r\n\r\n[B]\r\n".
        if (node != sections_.GetHead()) text += "\r\n";
        text += node->value->name.Text();
        text += "\r\n";
        for (auto* v = node->value->variables.GetHead(); v; v = v->next) {
            text += v->value->key.Text();
            text += '=';
            text += v->value->value.Text();
            text += "\r\n";
        }
    }

    if (keepBackup_) WriteBackup();
    int code = GetCoreFileAccess().replace(path_, text.data(), uint32_t(text.size()));
    if (!code) return 0;
    const char* why = code == ERR_DISK_FULL     ? "the disk is full"
                      : code == ERR_CREATE_FILE ? "its folder cannot be written to"
                                                : "the file could not be written";
    // One report, in words a player can act on.
    if (!subject_.IsEmpty()) Print("%s was not saved to %s\n", subject_.Text(), path_);
    // Error receives the code, and its result is returned to the caller.
    return Error(code, "%s could not be saved: %s.", subject_.IsEmpty() ? path_ : subject_.Text(), why);
}

// The file as it was before this save, whatever it holds: a save that
// cannot be read may still be what the player wants back.  A backup that
// fails is no reason not to save.
void CxOptions::WriteBackup()
{
    const CxCoreFileAccess& files = GetCoreFileAccess();
    // With no old file there is nothing to back up, and a failed read also skips the backup
    // without a report.
    if (!files.exists(path_)) return;
    char* old = nullptr;
    uint32_t size = 0;
    if (files.readAll(path_, &old, &size) != 0) return;
    // The eight spare bytes cover the ".bak" suffix and the terminator for any path that fits
    // path_.
    char backup[sizeof path_ + 8];
    snprintf(backup, sizeof backup, "%s.bak", path_);
    files.replace(backup, old, size);
    QorFree(old);
}
