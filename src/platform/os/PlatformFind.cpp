/*
 * Lists folders, reads and sets file attributes and times, makes paths absolute, and finds the
 * on-disk spelling of a path whose letter case may differ. PlatDirOpen reads a whole folder at
 * once into a sorted name list, and PlatDirNext walks that list, calling stat on each entry as it
 * is returned. Attributes map POSIX mode bits and leading dots to PLAT_ATTR flags. Case lookup
 * keeps a process-wide cache of sorted folder listings, keyed by absolute path and checked against
 * each folder's modification time. One mutex guards the cache, and PlatForgetCaseCache drops it
 * whole.
 */
#include "platform/os/PlatformFind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {
bool LessNoCase(const std::string& a, const std::string& b)
{
    // Case is ignored, so "Readme" and "README" compare equal here and callers must break the tie.
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void ToDateTime(const struct timespec& when, PlatDateTime* out)
{
    struct tm parts{};
    time_t seconds = when.tv_sec;
    // gmtime_r gives UTC, so the fields do not shift with the host's time zone or daylight saving.
    gmtime_r(&seconds, &parts);
    out->year = uint16_t(parts.tm_year + 1900);
    out->month = uint16_t(parts.tm_mon + 1);
    // tm_wday counts from 0 for Sunday, and month and year are moved to a 1-based month and a full
    // year.
    out->dayOfWeek = uint16_t(parts.tm_wday);
    out->day = uint16_t(parts.tm_mday);
    out->hour = uint16_t(parts.tm_hour);
    out->minute = uint16_t(parts.tm_min);
    out->second = uint16_t(parts.tm_sec);
    // Nanoseconds are cut down to whole milliseconds, so 999999999 ns gives 999.
    out->milliseconds = uint16_t(when.tv_nsec / 1000000);
}

uint32_t AttributesOf(const char* name, const struct stat& info)
{
    uint32_t bits = 0;
    if (S_ISDIR(info.st_mode)) bits |= PLAT_ATTR_DIRECTORY;
    else bits |= PLAT_ATTR_ARCHIVE;   // what a freshly written file carries on the original platform
    // Only the owner's write bit is checked, so a file writable only by its group still reads as
    // read-only.
    if (!(info.st_mode & S_IWUSR)) bits |= PLAT_ATTR_READONLY;
    // A leading dot marks a name hidden, except for the "." and ".." entries themselves.
    if (name[0] == '.' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0) bits |= PLAT_ATTR_HIDDEN;
    return bits;
}

const char* BaseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    // A trailing slash keeps the whole path, so "a/b/" returns "a/b/", and "/" returns "/".
    return slash && slash[1] ? slash + 1 : path;
}
}  // namespace

// ------------------------------------------------------------- enumeration
struct PlatDir {
    // The folder always ends in '/', so a name can be appended straight on for stat.
    std::string folder;
    // The list is a snapshot taken at open. Files created later are not seen, and files removed
    // since are skipped by PlatDirNext.
    std::vector<std::string> names;
    size_t next = 0;
};

PlatDir* PlatDirOpen(const char* folder)
{
    // A null or empty folder means the current folder.
    std::string path = folder && *folder ? folder : ".";
    DIR* handle = opendir(path.c_str());
    if (!handle) return nullptr;
    auto* dir = new PlatDir;
    dir->folder = path;
    if (dir->folder.back() != '/') dir->folder += '/';
    while (struct dirent* entry = readdir(handle)) dir->names.emplace_back(entry->d_name);
    closedir(handle);
    // The original platform lists in name order; readdir's order is arbitrary.
    std::sort(dir->names.begin(), dir->names.end(), [](const std::string& a, const std::string& b) {
        // "." and ".." sort ahead of every other name.
        bool dotA = a == "." || a == "..", dotB = b == "." || b == "..";
        if (dotA != dotB) return dotA;
        // Names equal apart from case are then ordered by byte value, so "README" comes before
        // "Readme" and the order stays strict.
        return LessNoCase(a, b) || (!LessNoCase(b, a) && a < b);
    });
    return dir;
}

bool PlatDirNext(PlatDir* dir, PlatDirEntry* entry)
{
    if (!dir || !entry) return false;
    while (dir->next < dir->names.size()) {
        const std::string& name = dir->names[dir->next++];
        // A name is skipped, not cut short, when its terminating zero would not fit in
        // entry->name.
        if (name.size() >= sizeof entry->name) continue;   // the engine cannot address it
        struct stat info{};
        // stat follows links, so a link reports its target's type, size and time.
        if (stat((dir->folder + name).c_str(), &info) != 0) continue;   // vanished or a dangling link
        // The entry is cleared first so unused name bytes and any padding are zero.
        memset(entry, 0, sizeof *entry);
        memcpy(entry->name, name.c_str(), name.size() + 1);
        entry->attributes = AttributesOf(entry->name, info);
        // Folders always report size 0.
        entry->size = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
        ToDateTime(info.st_mtim, &entry->modified);
        return true;
    }
    return false;
}

void PlatDirClose(PlatDir* dir) { delete dir; }

// ------------------------------------------------------------- attributes
uint32_t PlatGetAttributes(const char* path)
{
    struct stat info{}, link{};
    // lstat comes first so a link is seen as a link and not followed.
    if (!path || !*path || lstat(path, &link) != 0) return PLAT_ATTR_MISSING;
    if (!S_ISLNK(link.st_mode)) return AttributesOf(BaseName(path), link);
    uint32_t linkBit = PLAT_ATTR_LINK;
    // A link whose target is gone is reported as LINK | ARCHIVE rather than as missing.
    if (stat(path, &info) != 0) return linkBit | PLAT_ATTR_ARCHIVE;   // dangling: only the link is there
    // A live link joins the link bit to its target's attributes, but the hidden test still uses
    // the link's own name.
    return linkBit | AttributesOf(BaseName(path), info);
}

bool PlatSetAttributes(const char* path, uint32_t attributes)
{
    struct stat info{};
    if (!path || !*path || stat(path, &info) != 0) return false;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    mode_t mode = info.st_mode & 07777;
    // Read-only clears the write bits for owner, group and others. Clearing it gives back only the
    // owner's write bit.
    if (attributes & PLAT_ATTR_READONLY) mode &= mode_t(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else mode |= S_IWUSR;
    return chmod(path, mode) == 0;
}

bool PlatGetFileTime(const char* path, PlatDateTime* out)
{
    struct stat info{};
    if (!path || !*path || !out || stat(path, &info) != 0) return false;
    ToDateTime(info.st_mtim, out);
    return true;
}

// ------------------------------------------------------------- full paths
bool PlatFullPath(const char* path, char* out, size_t size)
{
    // The work is purely textual: nothing is checked on disk and links are not followed, so ".."
    // always goes to the textual parent.
    if (!path || !out || size == 0) return false;
    std::string text = path;
    // A relative path gets the current folder in front, and an empty path becomes the current
    // folder.
    if (text.empty() || text[0] != '/') {
        char current[4096];
        if (!getcwd(current, sizeof current)) return false;
        text = std::string(current) + "/" + text;
    }
    // A trailing slash is remembered and put back; a lone "/" is not counted because the root
    // always keeps it.
    bool trailing = text.size() > 1 && text.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // Using <= lets the text after the last slash be handled too. Empty parts and "." are dropped,
    // and ".." removes one part but never goes above the root. For example, "/a/./b//../c/" gives
    // the parts a and c and the result "/a/c/".
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    // With no parts left the result is the root, "/".
    if (result.empty() || trailing) result += '/';
    // The result and its terminator must fit, or out is left untouched and false is returned.
    if (result.size() >= size) return false;
    memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

// ------------------------------------------------------------- letter case
namespace {
struct Listing {
    // The folder's modification time when it was listed. A different time means entries were
    // added, removed or renamed since.
    struct timespec changed{};
    std::vector<std::string> names;
};

std::mutex gCaseMutex;
// Reached through a function so that the static application object, which
// opens its options file before main, finds it constructed; never destroyed,
// so a lookup from another static's destructor still finds it.
std::unordered_map<std::string, Listing>& Listings()
{
    static auto* listings = new std::unordered_map<std::string, Listing>;
    return *listings;
}
constexpr size_t kMaxListings = 512;   // a full cache starts over rather than grow without end

const Listing* ListFolder(const std::string& folder)
{
    struct stat info{};
    // An empty folder string means the current folder.
    if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    std::string key = folder;
    if (key.empty() || key[0] != '/') {   // the current folder moves; the cache must not
        char current[4096];
        if (!getcwd(current, sizeof current)) return nullptr;
        key = std::string(current) + "/" + folder;
    }
    auto& listings = Listings();
    auto found = listings.find(key);
    // The cached listing is used only when both seconds and nanoseconds match; any change rereads
    // the folder.
    if (found != listings.end() && found->second.changed.tv_sec == info.st_mtim.tv_sec &&
        found->second.changed.tv_nsec == info.st_mtim.tv_nsec)
        return &found->second;
    DIR* handle = opendir(folder.empty() ? "." : folder.c_str());
    if (!handle) return nullptr;
    // Clearing drops every listing, which also invalidates pointers handed out earlier.
    // PlatResolveCase holds gCaseMutex while it uses one.
    if (listings.size() >= kMaxListings) listings.clear();
    // operator[] makes a new entry or reuses the old one, and the old names are cleared before
    // refilling.
    Listing& listing = listings[key];
    listing.changed = info.st_mtim;
    listing.names.clear();
    while (struct dirent* entry = readdir(handle))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            listing.names.emplace_back(entry->d_name);
    closedir(handle);
    std::sort(listing.names.begin(), listing.names.end());   // a fixed choice between spellings
    return &listing;
}
}  // namespace

bool PlatResolveCase(const char* path, char* out, size_t size)
{
    if (!path || !out || size == 0) return false;
    size_t length = strlen(path);
    // A path that cannot fit as given is refused before any work is done.
    if (length >= size) return false;
    struct stat info{};
    // lstat is used so that a dangling link's exact spelling still counts as existing.
    if (length == 0 || lstat(path, &info) == 0) {   // the exact spelling wins
        memcpy(out, path, length + 1);
        return true;
    }
    // The lock covers the whole walk because ListFolder returns pointers into the shared cache.
    std::lock_guard<std::mutex> lock(gCaseMutex);
    std::string result = path[0] == '/' ? "/" : "";
    std::string text = path;
    size_t start = path[0] == '/' ? 1 : 0;
    bool matching = true;
    // For example, "Data/MAPS/e1m1" with "data/maps/E1M1" on disk: "Data" misses and the listing
    // of "" gives "data", then "data/MAPS" misses and the listing of "data/" gives "maps", then
    // "e1m1" gives "E1M1".
    while (start < text.size()) {
        size_t end = text.find('/', start);
        bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string part = text.substr(start, end - start);
        std::string folder = result;
        std::string candidate = result + part;
        // Each part is first tried as spelled, and only a miss looks in the cached listing, taking
        // its first case-blind match in byte order. Empty parts, "." and ".." are copied as they
        // are.
        if (matching && !part.empty() && part != "." && part != ".." && lstat(candidate.c_str(), &info) != 0) {
            const Listing* listing = ListFolder(folder);
            const std::string* hit = nullptr;
            if (listing)
                for (const std::string& name : listing->names)
                    if (strcasecmp(name.c_str(), part.c_str()) == 0) { hit = &name; break; }
            if (hit) candidate = folder + *hit;
            else matching = false;   // nothing below a missing folder can exist
        }
        result = candidate;
        if (!last) result += '/';
        start = end + 1;
    }
    // Once matching stops, the remaining parts are copied as given, so the result names the place
    // the file would have.
    if (result.size() >= size) return false;
    memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

void PlatForgetCaseCache()
{
    std::lock_guard<std::mutex> lock(gCaseMutex);
    // Drops every listing, so the next miss rereads its folders even if their modification time
    // has not changed.
    Listings().clear();
}
