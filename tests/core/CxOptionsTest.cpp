/*
 * Tests an INI-style options store. They cover parsing with comments, blanks, mixed line endings,
 * duplicates and hostile bytes; typed readers and writers; and writing back only after a change,
 * through a .tmp file that is then renamed, with an optional .bak. They also cover export mode,
 * which stores the defaults asked for, and the errors sent to ErrorCapture. The Value and IntList
 * helpers wrap the C-style readers in std types. Each test runs in its own temp dir.
 */
#include "ErrorCapture.h"
#include "TestSupport.h"
#include "core/CxCoreFiles.h"
#include "core/CxOptions.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {
std::string Value(CxOptions& options, const char* section, const char* key, const char* def = "<none>")
{
    char text[256];
    // At most sizeof text bytes are written into the buffer.
    options.GetString(section, key, text, def, sizeof text);
    return text;
}

std::vector<int> IntList(CxOptions& options, const char* section, const char* key)
{
    CxLinkedList<int32_t> list;
    options.GetIntList(section, key, &list);
    std::vector<int> values;
    for (auto* n = list.GetHead(); n; n = n->next) values.push_back(n->value);
    return values;
}

class OptionsFile : public ::testing::Test {
protected:
    InTempDir dir;
    ErrorCapture capture;
};
}  // namespace

TEST_F(OptionsFile, SyntaxCommentsBlanksAndCase)
{
    // Values lose a trailing "; comment" and surrounding blanks. Section lookup ignores case and
    // accepts brackets, as the reads below show.
    WriteFileBytes("a.ini",
                   "[S]\n"
                   "key = value ; comment\n"
                   "Key2=A\n"
                   "  spaced key  =  v w  \t\n"
                   "noequals\n"
                   "=first\n"
                   "  [T]\n"
                   "[U] trailing words\n"
                   "x=1\n");
    CxOptions options;
    ASSERT_EQ(options.Open("a.ini"), 0);
    EXPECT_EQ(Value(options, "S", "key"), "value");
    EXPECT_EQ(Value(options, "s", "KEY2"), "A");
    EXPECT_EQ(Value(options, "[S]", "  spaced key"), "v w");
    EXPECT_EQ(Value(options, "S", "spaced key"), "<none>");   // leading blanks are part of the key
    // A line that begins with blanks before "[" opens no section, but "[U] trailing words" still
    // does.
    EXPECT_EQ(options.FindSection("T"), nullptr);            // blanks before "[": not a header
    EXPECT_EQ(Value(options, "U", "x"), "1");
    // The "=first" line gives no variable with an empty key.
    EXPECT_EQ(options.FindVariable("S", ""), nullptr);
    // Reading never marks the store modified.
    EXPECT_FALSE(options.IsModified());
}

TEST_F(OptionsFile, LineEndingsOfEveryKind)
{
    // CRLF with no final line break, and bare CR, both split lines.
    WriteFileBytes("crlf.ini", "[A]\r\nx=1\r\n[B]\r\ny=2");
    WriteFileBytes("cr.ini", "[A]\rx=1\r[B]\ry=2\r");
    for (const char* name : {"crlf.ini", "cr.ini"}) {
        CxOptions options;
        ASSERT_EQ(options.Open(name), 0) << name;
        EXPECT_EQ(Value(options, "A", "x"), "1") << name;
        EXPECT_EQ(Value(options, "B", "y"), "2") << name;
    }
}

TEST_F(OptionsFile, DuplicatesAreFoundFirstAndWrittenBackByteExact)
{
    WriteFileBytes("d.ini", "[S]\nk=1\nk=2\n; gone\n[S]\nk=3\n[T]\nz = 9\n");
    {
        CxOptions options;
        ASSERT_EQ(options.Open("d.ini"), 0);
        // Of duplicate keys, the first one is found.
        EXPECT_EQ(Value(options, "S", "k"), "1");
        options.SetString("S", "k", "one");
        options.AddSetting("T", "z", "10");
    }
    // On save every line ends in CRLF, blanks around "=" go and comments vanish. Each section
    // after the first gets a blank line before it, duplicate sections stay apart, and AddSetting
    // appends a second z rather than replacing the first.
    EXPECT_EQ(ReadFileBytes("d.ini"), "[S]\r\nk=one\r\nk=2\r\n\r\n[S]\r\nk=3\r\n\r\n[T]\r\nz=9\r\nz=10\r\n");
    // The temporary file is gone after the rename.
    EXPECT_FALSE(std::filesystem::exists("d.ini.tmp"));
}

TEST_F(OptionsFile, TypedReadersAndTheirDefaults)
{
    WriteFileBytes("t.ini", "[N]\np=5\nr=1, 2, 3, 4\nv=1.5,2,-3\nl=1, 2, 3\ne=\nbad=abc\nf=0.25\n");
    CxOptions options;
    options.Open("t.ini");

    CxPoint point;
    options.GetPoint("N", "p", &point, CxPoint{7, 7});
    // Only one number is given, so y becomes 0 rather than the default 7.
    EXPECT_EQ(point, (CxPoint{5, 0}));
    options.GetPoint("N", "missing", &point, CxPoint{-1, 4});
    EXPECT_EQ(point, (CxPoint{-1, 4}));

    CxRect rect;
    options.GetRect("N", "r", &rect, CxRect{});
    EXPECT_EQ(rect, (CxRect{1, 2, 3, 4}));
    options.GetRect("N", "missing", &rect, CxRect{9, 8, 7, 6});
    EXPECT_EQ(rect, (CxRect{9, 8, 7, 6}));

    CxVector3 v;
    options.GetVector("N", "v", &v, CxVector3{});
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.z, -3.0f);

    EXPECT_EQ(IntList(options, "N", "l"), (std::vector<int>{1, 2, 3}));
    // An empty value and a missing key both give an empty list.
    EXPECT_TRUE(IntList(options, "N", "e").empty());
    EXPECT_TRUE(IntList(options, "N", "missing").empty());

    // A present but non-numeric value reads as 0; the default is used only when the key is
    // missing.
    EXPECT_EQ(options.ReadInt("N", "bad", 42), 0);   // text that is no number reads as 0
    EXPECT_EQ(options.ReadInt("N", "missing", -42), -42);
    EXPECT_FLOAT_EQ(options.ReadFloat("N", "f", 1.0f), 0.25f);
    // A null list is rejected with ERR_INVALID_ARGUMENT.
    EXPECT_EQ(options.GetIntList("N", "l", nullptr), ERR_INVALID_ARGUMENT);
    EXPECT_FALSE(options.IsModified());
}

TEST_F(OptionsFile, WritersFormatTheirValues)
{
    CxOptions options;
    options.Create("w.ini");
    CxLinkedList<int32_t> list;
    list.AddTail(1);
    list.AddTail(-2);
    // The list is written joined by ", ".
    options.SetIntList("L", "list", &list);
    options.SetInt("L", "n", -7);
    EXPECT_EQ(Value(options, "L", "list"), "1, -2");
    EXPECT_EQ(Value(options, "L", "n"), "-7");
    options.DeleteSetting("L", "n");
    // Close writes the file, without the deleted n.
    options.Close();
    EXPECT_EQ(ReadFileBytes("w.ini"), "[L]\r\nlist=1, -2\r\n");
}

// A save killed between Create and its rename must leave the old file: a
// pet's save is made this way.
TEST_F(OptionsFile, OnlyChangesAreWrittenAndCreateKeepsTheOldFileUntilASave)
{
    WriteFileBytes("r.ini", "[A]\nx = 1\n");
    {
        CxOptions options;
        options.Open("r.ini");
        // Reading, even of a missing key, never causes a write.
        Value(options, "A", "x");
        Value(options, "A", "missing");
    }
    EXPECT_EQ(ReadFileBytes("r.ini"), "[A]\nx = 1\n");   // reads only: untouched

    CxOptions created;
    // Create leaves the existing file untouched until Save.
    created.Create("r.ini");
    EXPECT_EQ(ReadFileBytes("r.ini"), "[A]\nx = 1\n");
    EXPECT_FALSE(created.IsModified());
    created.SetKeepBackup(true);
    created.SetString("B", "y", "2");
    EXPECT_EQ(ReadFileBytes("r.ini"), "[A]\nx = 1\n");
    EXPECT_EQ(created.Save(), 0);
    // Created stores start empty, so the saved file holds only B. With the backup on, the old
    // content moves to .bak.
    EXPECT_EQ(ReadFileBytes("r.ini"), "[B]\r\ny=2\r\n");
    EXPECT_EQ(ReadFileBytes("r.ini.bak"), "[A]\nx = 1\n");
    EXPECT_FALSE(std::filesystem::exists("r.ini.tmp"));
    EXPECT_TRUE(capture.Reports().empty());
}

TEST_F(OptionsFile, ExportModeStoresEveryDefaultAskedFor)
{
    // Export=1 in [OptionController] turns on export mode.
    WriteFileBytes("x.ini", "[OptionController]\nExport=1\n");
    {
        CxOptions options;
        options.Open("x.ini");
        EXPECT_TRUE(options.IsExport());
        // ReadInt returns the default and stores it, which marks the store modified. The point is
        // stored as "1,2".
        EXPECT_EQ(options.ReadInt("S", "K", 5), 5);
        EXPECT_TRUE(options.IsModified());
        CxPoint p;
        options.GetPoint("S", "P", &p, CxPoint{1, 2});
    }
    EXPECT_EQ(ReadFileBytes("x.ini"), "[OptionController]\r\nExport=1\r\n\r\n[S]\r\nK=5\r\nP=1,2\r\n");
}

TEST_F(OptionsFile, SectionsAreAddedAndDeleted)
{
    CxOptions options;
    options.SetString("A", "k", "v");
    // AddSection makes B the current section for AddVariable. Its key loses trailing blanks only,
    // while its value is trimmed on both sides.
    CxOptionSection* extra = options.AddSection("[B]");
    options.AddVariable("  key \t", " \tval  ", nullptr);
    EXPECT_EQ(extra->variables.GetHead()->value->key.Compare("  key"), 0);
    EXPECT_EQ(Value(options, "B", "  key"), "val");
    // Deletion ignores case and leaves no current section, so the next AddVariable is dropped.
    options.DeleteSection("a");
    EXPECT_EQ(options.FindSection("A"), nullptr);
    options.AddVariable("orphan", "1", nullptr);   // no current section after a deletion
    EXPECT_EQ(options.FindVariable("B", "orphan"), nullptr);
}

TEST_F(OptionsFile, MissingFilesAndUncheckedOpens)
{
    CxOptions options;
    // A missing file returns ERR_FILE_NOT_FOUND without a report, and so does an empty name.
    EXPECT_EQ(options.Open("nothere.ini"), ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(capture.Reports().empty());
    EXPECT_EQ(options.Open(""), ERR_FILE_NOT_FOUND);

    CxOptions unchecked;
    // In unchecked mode a missing file becomes ERR_OPEN_FILE with one report.
    unchecked.SetOpenUnchecked(true);
    EXPECT_EQ(unchecked.Open("nothere.ini"), ERR_OPEN_FILE);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].code, ERR_OPEN_FILE);
}

TEST_F(OptionsFile, AFailedWriteLeavesTheOldFileWhole)
{
    WriteFileBytes("keep.ini", "[A]\nx=old\n");
    // A directory at the .tmp path stops the save before the original is touched. The failure is
    // reported as ERR_CREATE_FILE.
    std::filesystem::create_directory("keep.ini.tmp");   // the temporary file cannot be made
    {
        CxOptions options;
        options.Open("keep.ini");
        options.SetString("A", "x", "new");
        EXPECT_NE(options.Save(), 0);
        EXPECT_FALSE(options.IsModified());
    }
    EXPECT_EQ(ReadFileBytes("keep.ini"), "[A]\nx=old\n");
    ASSERT_FALSE(capture.Reports().empty());
    EXPECT_EQ(capture.Reports()[0].code, ERR_CREATE_FILE);
}

// The disk as a full one answers: the host's own code is seen in the
// platform's tests; here, what the player is told.
TEST_F(OptionsFile, AFullDiskIsSaidOnceInThePlayersWords)
{
    // Every read fails with ERR_OPEN_FILE and every write answers ERR_DISK_FULL.
    static const CxCoreFileAccess kFull = {
        [](const char*) { return false; }, [](const char*) { return false; },
        [](const char*, char**, uint32_t*) { return int(ERR_OPEN_FILE); },
        [](const char*, const void*, uint32_t) { return int(ERR_DISK_FULL); },
    };
    SetCoreFileAccess(&kFull);
    CxOptions options;
    options.Create("pet_Miso.sav");
    // The subject is the name used in the player-facing message below.
    options.SetSubject("Miso");
    options.SetString("Pet", "Name", "Miso");
    EXPECT_EQ(options.Save(), ERR_DISK_FULL);
    // Restored before the assertions, so a failing check cannot leave the full disk in place for
    // later tests.
    SetCoreFileAccess(nullptr);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].code, ERR_DISK_FULL);
    EXPECT_EQ(capture.Reports()[0].message, "Miso could not be saved: the disk is full.");
}

TEST_F(OptionsFile, HostileContentsLoadWhatTheyCan)
{
    std::string garbage;
    // 7919 is odd, so the low byte of i*7919 steps through all 256 values.
    for (int i = 0; i < 4096; ++i) garbage += char((i * 7919) & 0xFF);
    std::string longLine = "[Big]\nkey=" + std::string(10 * 1024 * 1024, 'v') + "\nafter=1\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"garbage.ini", garbage},
        {"nul.ini", std::string("[A]\nk=v\0rest\nafter=2", 20)},
        {"long.ini", longLine},
        {"equals.ini", "=\n==\n=x=y\n[E]\n=\n"},
        {"nonewline.ini", "[A]\nlast=9"},
        {"empty.ini", ""},
    };
    for (const auto& [name, bytes] : files) WriteFileBytes(name, bytes);

    CxOptions options;
    for (const auto& [name, bytes] : files) EXPECT_EQ(options.Open(name.c_str()), 0) << name;

    options.Open("nul.ini");
    EXPECT_EQ(Value(options, "A", "k"), "v");
    // The NUL ends the value, but the line after it is still read.
    EXPECT_EQ(Value(options, "A", "after"), "2");
    options.Open("long.ini");
    // A 10 MiB value is cut to CX_STRING_MAX, and the line after it still loads.
    EXPECT_EQ(options.FindVariable("Big", "key")->value.GetLength(), CX_STRING_MAX);
    EXPECT_EQ(Value(options, "Big", "after"), "1");
    options.Open("equals.ini");
    ASSERT_NE(options.FindSection("E"), nullptr);
    // A line with nothing before "=" adds no variable.
    EXPECT_EQ(options.FindSection("E")->variables.GetCount(), 0);
    options.Open("nonewline.ini");
    EXPECT_EQ(Value(options, "A", "last"), "9");
}
