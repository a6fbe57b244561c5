/*
 * Wraps POSIX file descriptors in an opaque PlatFile handle and adds path helpers for existence,
 * length, rename, folders and whole-file replacement. Each handle owns one descriptor from
 * PlatFileOpen until PlatFileClose. Failing opens, writes, flushes and renames turn errno into a
 * thread-local failure kind that PlatFileLastFailure reports, so the caller must read it on the
 * same thread before the next failing call. PlatFileReplace chains create, write, flush, close and
 * rename so the target name only points at contents that were fully written and synced.
 */
#include "platform/os/PlatformFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct PlatFile {
    int fd;
};

namespace {
// There is one slot per thread, so a failure on one thread cannot overwrite the reason another
// thread is about to read. It holds the generic kind until something fails.
thread_local PlatFileFailure gLastFailure = PLAT_FILE_FAILED;

// Keeps errno's meaning for PlatFileLastFailure; answers false for chaining.
bool Failed()
{
    // This must run straight after the failing call, before anything else can change errno. ENOSPC
    // and EDQUOT both mean there is no room, and EACCES, EPERM and EROFS all mean writing is
    // refused.
    if (errno == ENOSPC || errno == EDQUOT) gLastFailure = PLAT_FILE_DISK_FULL;
    else if (errno == EACCES || errno == EPERM || errno == EROFS) gLastFailure = PLAT_FILE_DENIED;
    else gLastFailure = PLAT_FILE_FAILED;
    return false;
}

// A rename is only durable once the folder that holds the name is synced.
// Best effort: the new name is in place either way, and some file systems
// cannot sync a folder at all.
void SyncFolderOf(const char* path)
{
    std::string folder(path);
    size_t slash = folder.rfind('/');
    // For example, "saves/slot1" gives "saves", "/slot1" gives "/" rather than an empty string,
    // and "slot1" with no slash gives ".".
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    // O_DIRECTORY makes the open fail unless the path names a folder.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
}  // namespace

PlatFileFailure PlatFileLastFailure() { return gLastFailure; }

PlatFile* PlatFileOpen(const char* path, int mode)
{
    // A null or empty path returns before errno is looked at, so the last failure kind is left as
    // it was.
    if (!path || !*path) return nullptr;
    int flags = O_CLOEXEC;
    // The bits are tested in order: CREATE wins over APPEND, which wins over WRITE, and with none
    // of them the file opens read only. APPEND creates a missing file but keeps existing contents,
    // while CREATE empties it. New files get 0644 before the umask.
    if (mode & PLAT_OPEN_CREATE) flags |= O_RDWR | O_CREAT | O_TRUNC;
    else if (mode & PLAT_OPEN_APPEND) flags |= O_RDWR | O_CREAT;
    else if (mode & PLAT_OPEN_WRITE) flags |= O_RDWR;
    else flags |= O_RDONLY;
    int fd = open(path, flags, 0644);
    if (fd < 0) {
        Failed();
        return nullptr;
    }
    struct stat info{};
    // open can succeed read-only on a folder, so fstat rejects folders here; this path does not
    // set the last failure kind.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) { close(fd); return nullptr; }
    // The descriptor has no O_APPEND, so only the starting position is the end, and a later seek
    // moves where writes go.
    if (mode & PLAT_OPEN_APPEND) lseek(fd, 0, SEEK_END);
    return new PlatFile{fd};
}

void PlatFileClose(PlatFile* file)
{
    if (!file) return;
    close(file->fd);
    delete file;
}

long PlatFileRead(PlatFile* file, void* buffer, size_t count)
{
    if (!file) return -1;
    size_t done = 0;
    // read may return fewer bytes than asked, so this loops until count bytes arrive, end of file
    // (n == 0) stops it, or an error occurs, and EINTR retries. A short count therefore means end
    // of file. An error returns -1 and discards the bytes already read.
    while (done < count) {
        ssize_t n = read(file->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return long(done);
}

long PlatFileWrite(PlatFile* file, const void* buffer, size_t count)
{
    if (!file) return -1;
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(file->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // Treating a zero-byte write as ENOSPC stops the loop from spinning and makes Failed
        // report a full disk.
        if (n == 0) errno = ENOSPC;   // a write that takes nothing has no room
        if (n <= 0) {
            Failed();
            return -1;
        }
        done += size_t(n);
    }
    return long(done);
}

bool PlatFileSeek(PlatFile* file, int64_t offset, int origin)
{
    if (!file) return false;
    // Any origin other than 1 or 2, including negative ones, counts from the start.
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return lseek(file->fd, off_t(offset), whence) >= 0;
}

int64_t PlatFileTell(PlatFile* file) { return file ? int64_t(lseek(file->fd, 0, SEEK_CUR)) : -1; }

int64_t PlatFileHandleLength(PlatFile* file)
{
    struct stat info{};
    if (!file || fstat(file->fd, &info) != 0) return -1;
    return int64_t(info.st_size);
}

bool PlatFileSetHandleLength(PlatFile* file, int64_t length)
{
    // Negative lengths are refused before ftruncate. A longer length extends the file with zero
    // bytes.
    return file && length >= 0 && ftruncate(file->fd, off_t(length)) == 0;
}

// Failed() always returns false, so a failed fsync records its reason and still makes the whole
// expression false.
bool PlatFileFlush(PlatFile* file) { return file && (fsync(file->fd) == 0 || Failed()); }

bool PlatPathExists(const char* path)
{
    struct stat info{};
    return path && *path && stat(path, &info) == 0;
}

bool PlatPathIsDirectory(const char* path)
{
    struct stat info{};
    return path && *path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t PlatPathLength(const char* path)
{
    struct stat info{};
    if (!path || stat(path, &info) != 0 || S_ISDIR(info.st_mode)) return -1;
    return int64_t(info.st_size);
}

bool PlatPathDelete(const char* path) { return path && unlink(path) == 0; }
bool PlatPathRename(const char* from, const char* to)
{
    if (!from || !to) return false;
    // Returning Failed() records the reason and yields false in one step.
    if (rename(from, to) != 0) return Failed();
    // The folder is synced only after a successful rename, which replaces an existing `to` in one
    // step.
    SyncFolderOf(to);
    return true;
}
// An existing path counts as success, even when it is a plain file rather than a folder.
bool PlatMakeDirectory(const char* path) { return path && (mkdir(path, 0755) == 0 || errno == EEXIST); }
bool PlatRemoveDirectory(const char* path) { return path && rmdir(path) == 0; }

bool PlatFileReplace(const char* path, const void* data, size_t size)
{
    if (!path || !*path) return false;
    // For example, "save.dat" in process 1234 is written as "save.dat.tmp-1234" in the same
    // folder, so the rename stays on one file system.
    std::string temp = std::string(path) + ".tmp-" + std::to_string(getpid());
    PlatFile* file = PlatFileOpen(temp.c_str(), PLAT_OPEN_CREATE);
    if (!file) return false;
    // A short write or a failed fsync stops before the rename, so the old file is never touched.
    bool ok = PlatFileWrite(file, data, size) == long(size) && PlatFileFlush(file);
    PlatFileClose(file);
    if (ok) ok = PlatPathRename(temp.c_str(), path);
    if (!ok) {
        PlatFileFailure why = gLastFailure;   // the clean-up must not change the answer
        // The temporary file is removed on every failure, including a failed rename after a good
        // write.
        unlink(temp.c_str());
        gLastFailure = why;
    }
    return ok;
}
