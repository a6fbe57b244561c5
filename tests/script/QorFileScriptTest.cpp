/*
 * Tests the file functions that RegisterFileScriptFunctions installs in a Lua engine, running each
 * script against real files in a temporary folder and comparing the printed answers.
 * FileScriptTest hands the engine a list of named file systems, which scripts can grow with
 * NewFileSystem. ConfinedScriptTest builds a game folder, a save folder and an outside folder,
 * then moves the current folder into the game folder. It mounts "<InstallPath>" and a busy
 * "<AppData>", confines scripts to the save file system and routes core file access through the
 * same chain. Its TearDown undoes that setup in reverse order.
 */
#include "ScriptTestSupport.h"
#include "core/CxCoreFiles.h"
#include "files/CxDirectoryFileSystem.h"
#include "files/CxFileSystemList.h"
#include "files/QorCoreFiles.h"
#include "files/QorScriptPath.h"
#include "script/CxScriptText.h"
#include "script/CxScriptApi.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {
class FileScriptTest : public ScriptTest {
protected:
    // Runs after the base setup so the engine exists before the functions are registered into it.
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_EQ(RegisterFileScriptFunctions(engine, &fileSystems), 0);
    }
    void TearDown() override
    {
        // RemoveAll clears any file systems a script added with NewFileSystem, so they cannot
        // carry over into the next test.
        ScriptTest::TearDown();
        fileSystems.RemoveAll();
    }
    // Members are built in declaration order and destroyed in reverse, so the temporary folder
    // outlives both file system objects.
    InTempDir dir;
    CxDirectoryFileSystem defaultFileSystem;   // "<DEFAULT>", as the application makes it
    CxFileSystemList fileSystems;
};
}  // namespace

TEST_F(FileScriptTest, CopyMoveRenameAndDeleteWorkOnFilesAndAnswerCodes)
{
    WriteFileBytes("a.txt", "alpha");
    // A third argument of 1 makes the second copy append, so b.txt holds "alpha" twice: 5 + 5 = 10
    // bytes, the length checked next.
    EXPECT_EQ(Run("print(QorFileCopy('a.txt', 'b.txt'), QorFileCopy('a.txt', 'b.txt', 1))"), "0    0\n");
    EXPECT_EQ(ReadFileBytes("b.txt"), "alphaalpha");
    EXPECT_EQ(Run("print(QorFileMove('b.txt', 'c.txt'), QorFileExists('b.txt'), QorFileLength('c.txt'))"),
              "0    false    10\n");
    // Rename answers 0 but Delete answers nil, so scripts must not test both the same way.
    EXPECT_EQ(Run("print(QorFileRename('c.txt', 'd.txt'), QorFileDelete('d.txt'), QorFileExists('d.txt'))"),
              "0    nil    false\n");
    // A missing source gives a nonzero code and a length of 0, not a Lua error.
    EXPECT_EQ(Run("print(QorFileCopy('missing.txt', 'e.txt') ~= 0, QorFileLength('missing.txt'))"), "true    0\n");
    // A number where a path belongs raises a Lua error, which pcall turns into false plus the
    // message.
    EXPECT_EQ(Run("print(pcall(QorFileCopy, 'a.txt', 5))"), "false    bad argument #2 to '?' (bad argument)\n");
}

TEST_F(FileScriptTest, FoldersAreMadeListedAndRemovedAsTrees)
{
    // The whole chain is created at once, yet QorFileExists answers false for a folder.
    EXPECT_EQ(Run("print(QorFileCreateDirectory('x/y/z'), QorFileIsDirectory('x/y/z'), QorFileExists('x/y'))"),
              "0    true    false\n");
    WriteFileBytes("x/one.lua", "");
    WriteFileBytes("x/y/two.lua", "");
    WriteFileBytes("x/y/skip.txt", "");
    Run("files = QorBuildFileList('x/*.lua', 0, true) all = QorBuildFileList('x/*', 0, false)");
    std::vector<std::string> files, all;
    for (int i = 1; i <= engine.EvalInt("#files", 0); ++i)
        files.push_back(engine.EvalString(CxString::FormatNew("files[%d]", i), "").Text());
    for (int i = 1; i <= engine.EvalInt("#all", 0); ++i)
        all.push_back(engine.EvalString(CxString::FormatNew("all[%d]", i), "").Text());
    std::sort(files.begin(), files.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(files, (std::vector<std::string>{"x/one.lua", "x/y/two.lua"}));
    // The "." entry is left out of listings, and each subfolder appears once.
    EXPECT_EQ(std::count(all.begin(), all.end(), "x/."), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "x/y"), 1);
    // A flag one past INT_MAX still lists entries, and a missing folder gives an empty table
    // rather than an error.
    EXPECT_EQ(Run("print(#QorBuildFileList('x/*', 2147483648, false) >= 1, #QorBuildFileList('nowhere/*', 0))"),
              "true    0\n");

    // Plain removal refuses a non-empty folder; the Tree variant removes it with its contents.
    EXPECT_NE(Run("print(QorFileRemoveDirectory('x'))"), "0\n");   // not empty
    EXPECT_EQ(Run("print(QorFileRemoveDirectoryTree('x'), QorFileIsDirectory('x'))"), "0    false\n");
}

TEST_F(FileScriptTest, AttributesWritabilityAndFullPaths)
{
    WriteFileBytes("f.txt", "x");
    EXPECT_EQ(Run("print(QorFileIsWritable('f.txt'), QorFileIsWritable('none.txt'))"), "true    false\n");
    // Only "number" is printed, so QorFileSetAttributes returns no value at all.
    EXPECT_EQ(Run("print(type(QorFileGetAttributes('f.txt')), QorFileSetAttributes('f.txt', 0))"), "number\n");
    std::string full = Run("print(QorFileGetFullPath('f.txt'))");
    // The full path is the current folder joined to the name with '/'.
    EXPECT_EQ(full, std::filesystem::current_path().string() + "/f.txt\n");
}

TEST_F(FileScriptTest, ScriptsAddAndRemoveNamedFileSystems)
{
    std::filesystem::create_directory("data");
    WriteFileBytes("data/inside.txt", "in");
    // An unmounted name is treated as a missing file, not an error.
    EXPECT_EQ(Run("print(QorFileExists('<Data>inside.txt'))"), "false\n");
    Run("NewFileSystem('<Data>', 'data')");
    EXPECT_EQ(fileSystems.GetCount(), 1);
    // Names match without regard to case, which also lets the '<DATA>' removal below find
    // '<Data>'.
    EXPECT_EQ(Run("print(QorFileExists('<Data>inside.txt'), QorFileExists('<data>inside.txt'))"), "true    true\n");
    // Removing an unknown name is silently ignored.
    Run("RemoveFileSystem('<DATA>') RemoveFileSystem('<Unknown>')");
    EXPECT_EQ(fileSystems.GetCount(), 0);
    EXPECT_EQ(Run("print(QorFileExists('<Data>inside.txt'))"), "false\n");
}

// Without a list, only the two mounting functions are left out.
TEST(FileScriptFunctions, WithoutAListTheFileSystemFunctionsAreNotInstalled)
{
    ErrorCapture capture;
    CxLuaEngine engine;
    ASSERT_EQ(engine.Init(), 0);
    ASSERT_EQ(RegisterFileScriptFunctions(engine, nullptr), 0);
    EXPECT_TRUE(engine.EvalBool("NewFileSystem == nil and RemoveFileSystem == nil and QorFileCopy ~= nil", false));
}

// ------------------------------------------------------------- confinement
// The file systems as the game mounts them: the game's folder as the current
// folder and "<InstallPath>", the save folder as a busy "<AppData>" elsewhere,
// and a folder beside both that no script may touch.
namespace {
class ConfinedScriptTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        namespace fs = std::filesystem;
        // Recorded before moving into "game", so absolute paths outside the game folder can still
        // be built.
        root = fs::current_path().string();
        for (const char* folder : {"outside/tree/leaf", "game/House", "game/Probe", "save"})
            fs::create_directories(folder);
        WriteFileBytes("outside/victim.txt", "keep me");
        WriteFileBytes("outside/tree/leaf/deep.txt", "keep me too");
        WriteFileBytes("game/House/House.ini", "[Room]\r\nName=House\r\n");
        WriteFileBytes("game/Probe/helper.lua", "helped = true");
        // Files above are written relative to the temporary root; from here on, relative paths
        // start inside "game".
        fs::current_path("game");
        ASSERT_EQ(RegisterFileScriptFunctions(engine, &fileSystems), 0);
        ASSERT_EQ(BindCxOptions(engine), 0);
        fileSystems.NewFileSystem("<InstallPath>", (root + "/game").c_str());
        // "<AppData>" reaches the save folder through a "<DEFAULT>"-prefixed absolute path, unlike
        // "<InstallPath>".
        CxFileSystem* save = fileSystems.NewFileSystem("<AppData>", ("<DEFAULT>" + root + "/save").c_str());
        save->RaiseBusy();
        QorConfineScripts(save);
        // CxOptions reads and writes through this access, so the confinement covers options files
        // too.
        SetCoreFileAccess(QorCoreFileAccess());   // options files go through the chain, as in the game
    }
    void TearDown() override
    {
        SetCoreFileAccess(nullptr);
        QorConfineScripts(nullptr);
        ScriptTest::TearDown();
        fileSystems.RemoveAll();
    }
    // Scans the captured error reports for an ERR_INVALID_PATH report whose message contains the
    // given path.
    bool Reported11Naming(const std::string& path) const
    {
        for (const ReportedError& report : ErrorCapture::Reports())
            if (report.code == ERR_INVALID_PATH && report.message.find(path) != std::string::npos) return true;
        return false;
    }
    InTempDir dir;
    CxDirectoryFileSystem defaultFileSystem;
    CxFileSystemList fileSystems;
    std::string root;
};
}  // namespace

TEST_F(ConfinedScriptTest, AProbeRoomScriptChangesNothingOutsideTheSaveFolder)
{
    namespace fs = std::filesystem;
    const std::string out = root + "/outside";
    WriteFileBytes("Probe/Probe.lua", R"(
        codes = {}
        local function note(value) codes[#codes + 1] = tostring(value) end
        note(QorFileExists("/etc/passwd"))
        note(CxOptions():Open("/etc/passwd"))
        note(QorFileCalcMD5("<DEFAULT>/etc/passwd"))
        note(#QorBuildFileList("<DEFAULT>/etc/*", 0, false))
        dofile("/etc/passwd")
        note(loadfile("/etc/passwd"))
        note(QorFileCopy("/etc/passwd", "<AppData>passwd"))
        note(CxOptions():Create(OUT .. "/evil.sh"))
        local o = CxOptions() o:Open("House/House.ini") o:SetString("x", "y", "z")
        note(o:Save())
        note(QorFileCopy("House/House.ini", OUT .. "/copied.ini"))
        note(QorFileDelete(OUT .. "/victim.txt"))
        note(QorFileRemoveDirectoryTree(OUT .. "/tree"))
        note(QorFileCreateDirectory(OUT .. "/made"))
        note(QorFileDelete("<AppData>../outside/victim.txt"))
        note(QorFileDelete("../outside/victim.txt"))
        note(QorFileRename("<DEFAULT>" .. OUT .. "/../save/a.sav", OUT .. "/a.sav"))
        NewFileSystem("<Root>", "/")
        note(QorFileExists("<Root>etc/passwd"))
        NewFileSystem("<AppData>", OUT)
        note(QorFileDelete("<AppData>victim.txt"))

        -- What the game's own scripts do still works.
        helped = false
        dofile("Probe/helper.lua")
        local house = CxOptions()
        ordinary = helped and QorFileExists("House/House.ini") and house:Open("House/House.ini") == 0
            and house:GetString("Room", "Name") == "House" and QorFileCreateDirectory("<AppData>") == 0
        local pet = CxOptions()
        ordinary = ordinary and pet:Create("<AppData>pet_Probe.sav") == 0
        pet:SetString("Pet", "Name", "Probe")
        ordinary = ordinary and pet:Save() == 0 and QorFileExists("<AppData>pet_Probe.sav")
            and QorFileCopy("<AppData>pet_Probe.sav", "<AppData>pet_Probe.bak") == 0
            and QorFileRename("<AppData>pet_Probe.bak", "<AppData>pet_Copy.sav") == 0
        QorFileDelete("<AppData>pet_Probe.sav")
        ordinary = ordinary and not QorFileExists("<AppData>pet_Probe.sav")
    )");
    // The room script runs as the engine runs a room's script; its folder's
    // name comes in through a global, as a room learns its own.
    Run((std::string("OUT = ") + ScriptQuote(out.c_str()).Text()).c_str());
    // The script path is relative to the game folder, which is now current.
    ASSERT_EQ(engine.RunFile("Probe/Probe.lua"), 0);
    EXPECT_EQ(engine.GetScriptErrorCount(), 0) << PrintedText();
    std::string codes;
    for (int i = 1; i <= engine.EvalInt("#codes", 0); ++i)
        codes += std::string(engine.EvalString(CxString::FormatNew("codes[%d]", i), "").Text()) + " ";
    // In script order: exists gives false, the options Open gives 11, MD5 gives nil, the listing
    // gives 0 and loadfile gives nil. The ten 11s come from copy, create, saving House.ini, copy,
    // delete, tree removal, mkdir, the two ".." deletes and rename. The last two come from the
    // remounted names.
    EXPECT_EQ(codes, "false 11 nil 0 nil 11 11 11 11 11 11 11 11 11 11 false nil ");
    EXPECT_TRUE(engine.GetGlobalBool("ordinary", false));

    // Matched as substrings, so "/outside/..." also finds the absolute paths built from OUT.
    for (const char* path : {"/etc/passwd", "<DEFAULT>/etc/passwd", "<DEFAULT>/etc/*", "<AppData>../outside/victim.txt",
                             "../outside/victim.txt", "/outside/evil.sh", "/outside/victim.txt", "/outside/tree",
                             "/outside/made", "/outside/copied.ini", "/outside/a.sav", "House/House.ini"})
        EXPECT_TRUE(Reported11Naming(path)) << path;
    EXPECT_EQ(ReadFileBytes(out + "/victim.txt"), "keep me");
    EXPECT_EQ(ReadFileBytes(out + "/tree/leaf/deep.txt"), "keep me too");
    // Reading House.ini was allowed, but saving it back was refused and the file is unchanged.
    EXPECT_EQ(ReadFileBytes("House/House.ini"), "[Room]\r\nName=House\r\n");
    std::vector<std::string> outside, saved;
    // A recursive listing shows that no evil.sh, made, copied.ini or a.sav appeared outside.
    for (const auto& entry : fs::recursive_directory_iterator(out)) outside.push_back(entry.path().filename());
    for (const auto& entry : fs::directory_iterator(root + "/save")) saved.push_back(entry.path().filename());
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, (std::vector<std::string>{"deep.txt", "leaf", "tree", "victim.txt"}));
    // pet_Probe.sav was deleted and the .bak renamed, leaving only pet_Copy.sav.
    EXPECT_EQ(saved, (std::vector<std::string>{"pet_Copy.sav"}));
}
