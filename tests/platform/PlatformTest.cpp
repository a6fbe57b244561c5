/*
 * Tests the platform layer on a POSIX system: named mutexes kept as lock files, atomic file
 * replacement and disk-full reporting. They also cover handle-based reads, writes, seeks and
 * truncation, code page 1252 conversion and the millisecond tick counter. The lock file's folder
 * and name come from environment variables. The test that changes them puts them back before it
 * ends, because later tests in the same process read the same variables.
 */
#include "TestSupport.h"
#include "platform/os/PlatformFile.h"
#include "platform/os/PlatformMutex.h"
#include "platform/os/PlatformSystem.h"
#include "platform/os/PlatformText.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>

TEST(PlatformMutex, ANamedMutexExcludesOtherHolders)
{
    PlatMutex* a = PlatMutexCreate("VornTestMutex");
    // A second handle on the same name stands for another holder, so it is refused while a holds
    // the lock.
    PlatMutex* b = PlatMutexCreate("VornTestMutex");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(PlatMutexTryLock(a));
    EXPECT_FALSE(PlatMutexTryLock(b));
    PlatMutexUnlock(a);
    EXPECT_TRUE(PlatMutexTryLock(b));
    PlatMutexDestroy(b);          // destroying releases
    EXPECT_TRUE(PlatMutexTryLock(a));
    PlatMutexDestroy(a);
    // A null handle is accepted and has no effect.
    PlatMutexDestroy(nullptr);
}

TEST(PlatformMutex, LocksArePerUserAndPerNamespace)
{
    TempDir dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string savedRuntime = runtime ? runtime : "";
    // With no runtime folder, the lock file goes into TMPDIR and its name carries the user id.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", dir.Path().c_str(), 1);
    setenv("VORN_LOCK_NAMESPACE", "one", 1);
    PlatMutex* first = PlatMutexCreate("Game");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(PlatMutexTryLock(first));
    // The lock file is named from the user id, the namespace and the mutex name.
    EXPECT_TRUE(std::filesystem::exists(dir.File("vorn-" + std::to_string(getuid()) + "-mutex-one-Game")));

    // The namespace is read when a mutex is created, so changing it between creates gives separate
    // locks.
    setenv("VORN_LOCK_NAMESPACE", "two", 1);
    PlatMutex* other = PlatMutexCreate("Game");
    EXPECT_TRUE(PlatMutexTryLock(other));   // another namespace: another lock
    setenv("VORN_LOCK_NAMESPACE", "one", 1);
    PlatMutex* same = PlatMutexCreate("Game");
    // Same namespace and name as first, which still holds the lock.
    EXPECT_FALSE(PlatMutexTryLock(same));

    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    PlatMutex* runtimeLock = PlatMutexCreate("Game");
    EXPECT_TRUE(PlatMutexTryLock(runtimeLock));
    // In the runtime folder the user id is left out of the name.
    EXPECT_TRUE(std::filesystem::exists(dir.File("vorn-mutex-one-Game")));

    for (PlatMutex* m : {first, other, same, runtimeLock}) PlatMutexDestroy(m);
    unsetenv("TMPDIR");
    unsetenv("VORN_LOCK_NAMESPACE");
    // Puts back the caller's runtime folder, or removes the variable if there was none, so later
    // tests see the original environment.
    if (savedRuntime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

TEST(PlatformFile, ReplaceIsAllOrNothing)
{
    TempDir dir;
    std::string path = dir.File("opts.ini");
    // The length is given explicitly, and the file then holds exactly those bytes.
    ASSERT_TRUE(PlatFileReplace(path.c_str(), "one", 3));
    EXPECT_EQ(ReadFileBytes(path), "one");
    ASSERT_TRUE(PlatFileReplace(path.c_str(), "second", 6));
    EXPECT_EQ(ReadFileBytes(path), "second");

    std::string blocked = dir.File("sub");
    std::filesystem::create_directory(blocked);   // renaming a file over a folder fails
    EXPECT_FALSE(PlatFileReplace(blocked.c_str(), "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // Only opts.ini and sub remain, so the failed replace left no temporary file of its own.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);   // no temporary left
}

// A save that fails must be able to tell the player why.
TEST(PlatformFile, AFullDiskIsToldApartFromOtherFailures)
{
    PlatFile* full = PlatFileOpen("/dev/full", PLAT_OPEN_WRITE);
    // Every write to /dev/full fails for lack of space, which makes a disk-full error easy to
    // produce.
    if (!full) GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(PlatFileWrite(full, "x", 1), -1);
    EXPECT_EQ(PlatFileLastFailure(), PLAT_FILE_DISK_FULL);
    PlatFileClose(full);
    // A missing folder is a failure, but not a full disk.
    EXPECT_EQ(PlatFileOpen("/nonexistent-folder/f", PLAT_OPEN_CREATE), nullptr);
    EXPECT_EQ(PlatFileLastFailure(), PLAT_FILE_FAILED);
}

TEST(PlatformFile, HandlesReadWriteSeekAndTruncate)
{
    TempDir dir;
    std::string path = dir.File("f.bin");
    PlatFile* file = PlatFileOpen(path.c_str(), PLAT_OPEN_CREATE);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PlatFileWrite(file, "abcdef", 6), 6);
    // Origin 0 seeks from the start here, as the read that follows returns the bytes from offset
    // 2.
    EXPECT_TRUE(PlatFileSeek(file, 2, 0));
    char buffer[8] = {};
    // Asking for 8 bytes at offset 2 of a 6-byte file returns only the 4 that are left; the zeroed
    // buffer ends the string.
    EXPECT_EQ(PlatFileRead(file, buffer, 8), 4);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_TRUE(PlatFileSetHandleLength(file, 3));
    EXPECT_EQ(PlatFileHandleLength(file), 3);
    PlatFileClose(file);
    // The length is read by path after closing, which confirms that the truncation reached the
    // file.
    EXPECT_EQ(PlatPathLength(path.c_str()), 3);
    EXPECT_EQ(PlatFileOpen(dir.Path().c_str(), PLAT_OPEN_READ), nullptr);   // folders are no files
    EXPECT_EQ(PlatFileOpen(dir.File("missing").c_str(), PLAT_OPEN_READ), nullptr);
}

TEST(PlatformText, Cp1252RoundTrip)
{
    char cp[16], utf8[32];
    // The last character has no code page 1252 equivalent and comes out as '?', as the expected
    // text shows.
    PlatUtf8ToCp1252(cp, "\xe2\x82\xac" "5 caf\xc3\xa9 \xe4\xb8\xad", sizeof cp);
    EXPECT_STREQ(cp, "\x80" "5 caf\xe9 ?");
    PlatCp1252ToUtf8(utf8, "\x80" "5 caf\xe9", sizeof utf8);
    EXPECT_STREQ(utf8, "\xe2\x82\xac" "5 caf\xc3\xa9");
    PlatCp1252ToUtf8(utf8, "\x81", sizeof utf8);   // a hole in the page
    EXPECT_STREQ(utf8, "\xef\xbf\xbd");
}

TEST(PlatformSystem, TicksAdvanceAndWrapAsUnsigned)
{
    uint32_t before = PlatTickCount();
    PlatSleep(20);
    uint32_t elapsed = PlatTickCount() - before;   // correct across the 32-bit wrap too
    // 19 rather than 20 allows for the tick counter's rounding; the upper bound only catches a
    // clock that jumps.
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 5000u);
}
