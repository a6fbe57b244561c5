/*
 * Tests CxLuaEngine: running text and files, and the memory the Lua state takes from the engine
 * allocator within its own bounds. They also cover which libraries scripts can reach, the output
 * format of print and Help, and how Eval and GetGlobal convert values or fall back to defaults.
 * Most tests use the ScriptTest fixture, which provides an initialised engine, its state L, Run
 * returning the text a script printed, and PrintedText. ErrorCapture collects engine error
 * reports, which the tests keep apart from script errors, which are only printed and counted.
 */
#include "ScriptTestSupport.h"
#include "foundation/CxMemory.h"
#include "script/CxScriptApi.h"

#include <ctime>
#include <sstream>
#include <vector>

namespace {
// Splits at newlines; a final newline adds no empty line, so "2\n" gives one line and "" gives
// none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
}  // namespace

// ------------------------------------------------------------- state and running
TEST(LuaEngineState, WithoutAStateEveryRunReportsTheMissingVm)
{
    ErrorCapture capture;
    CxLuaEngine engine;
    // Init was never called, so every run is refused and reported.
    EXPECT_EQ(engine.RunString("x = 1"), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine.RunFile("a.lua"), ERR_INVALID_ARGUMENT);
    ASSERT_EQ(ErrorCapture::Reports().size(), 2u);
    EXPECT_EQ(ErrorCapture::Reports()[0].message, "Lua VM not yet created");
    EXPECT_EQ(ErrorCapture::Reports()[1].message, "Lua VM not yet created");
    // Evaluation and lookup give back their defaults when there is no state.
    EXPECT_EQ(engine.EvalNumber("1", 4.5), 4.5);
    EXPECT_EQ(engine.GetGlobalInt("x", 9), 9);
}

TEST(LuaEngineState, RefusedMemoryLeavesNoStateAndLaterRunsReportIt)
{
    ErrorCapture capture;
    CxLuaEngine engine;
    // Allows only 64 more bytes, too few for Init to create a state.
    QorSetAllocationLimit(QorBytesInUse() + 64);
    int code = engine.Init();
    // Cleared before the checks, so a failing assertion cannot leave the limit in force.
    QorSetAllocationLimit(0);
    EXPECT_NE(code, 0);
    EXPECT_EQ(engine.GetState(), nullptr);
    ASSERT_FALSE(ErrorCapture::Reports().empty());
    EXPECT_EQ(ErrorCapture::Reports()[0].message, "Could not create Lua Engine");
    EXPECT_EQ(engine.RunString("x = 1"), ERR_INVALID_ARGUMENT);
}

// Every byte of the state is counted by the engine allocator, and a script
// that outgrows the limit gets a script error, not a crash.
TEST_F(ScriptTest, StateMemoryComesFromTheEngineAllocatorAndItsLimit)
{
    size_t before = QorBytesInUse();
    Run("big = {} for i = 1, 20000 do big[i] = i end");
    // Each of the 20000 entries takes at least a double, so the count must grow past that if the
    // state's memory goes through the engine allocator.
    EXPECT_GT(QorBytesInUse(), before + 20000 * sizeof(double));
    Run("big = nil collectgarbage()");
    // Once the table is dropped and collected, almost all of its memory is given back.
    EXPECT_LT(QorBytesInUse(), before + 20000);

    QorSetAllocationLimit(QorBytesInUse() + 256 * 1024);
    // Doubling one character 30 times asks for 2^30 bytes, far past the 256 KiB allowed, so the
    // script fails with Lua's memory error.
    int code = engine.RunString("local s = 'x' for i = 1, 30 do s = s .. s end");
    QorSetAllocationLimit(0);
    EXPECT_EQ(code, ERR_SCRIPTING);
    EXPECT_NE(PrintedText().find("not enough memory"), std::string::npos) << PrintedText();
    // The engine stays usable after the memory error.
    EXPECT_EQ(Run("print(1 + 1)"), "2\n");
}

// The state's own bounds: its bytes are counted as Lua counts them, and a
// block or a total over its bound is a memory error for the script that
// asked, whatever the process-wide limit.
TEST_F(ScriptTest, TheStateKeepsWithinItsOwnMemoryBounds)
{
    // The held count matches Lua's own: whole kilobytes times 1024, plus the remaining bytes.
    EXPECT_EQ(engine.GetMemoryHeld(), size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0)));
    const size_t bound = engine.GetMemoryHeld() + 2 * 1024 * 1024;
    // Sets a total bound 2 MiB above current use and a block bound of 64 KiB.
    engine.SetMemoryLimit(bound, 64 * 1024);
    // 60000 bytes fit within the 65536-byte block bound.
    EXPECT_EQ(Run("print(#string.rep('x', 60000))"), "60000\n");
    // 100000 bytes exceed the block bound even though the total has room.
    EXPECT_EQ(engine.RunString("s = string.rep('x', 100000)"), ERR_SCRIPTING);
    // Each string fits in a block, but the growing table passes the total bound.
    EXPECT_EQ(engine.RunString("t = {} for i = 1, 1e6 do t[#t + 1] = ('x'):rep(30000) .. i end"), ERR_SCRIPTING);
    EXPECT_NE(PrintedText().find("not enough memory"), std::string::npos) << PrintedText();
    EXPECT_LE(engine.GetMemoryHeld(), bound);
    // A limit of 0 lifts both bounds.
    engine.SetMemoryLimit(0);
    EXPECT_EQ(Run("t = nil collectgarbage() print(#string.rep('x', 100000))"), "100000\n");
}

TEST_F(ScriptTest, RunStringChecksItsTextAndPrintsScriptErrorsWithoutReportingThem)
{
    // Empty text and null are refused and reported before they reach Lua.
    EXPECT_EQ(engine.RunString(""), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine.RunString(nullptr), ERR_INVALID_ARGUMENT);
    ASSERT_EQ(ErrorCapture::Reports().size(), 2u);
    EXPECT_EQ(ErrorCapture::Reports()[1].message, "Invalid command string");
    EXPECT_EQ(engine.RunFile(""), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ErrorCapture::Reports().back().message, "Lua VM not yet created");

    SetErrorCount(0);
    PrintedText().clear();
    // Syntax and runtime errors both return ERR_SCRIPTING, are printed and counted by the engine,
    // and add no engine error report.
    EXPECT_EQ(engine.RunString("x = = 1"), ERR_SCRIPTING);
    EXPECT_EQ(engine.RunString("error('stop here')"), ERR_SCRIPTING);
    EXPECT_EQ(GetErrorCount(), 0);
    EXPECT_EQ(engine.GetScriptErrorCount(), 2);
    std::vector<std::string> lines = Lines(PrintedText());
    ASSERT_EQ(lines.size(), 2u);
    // The message begins with a chunk name built from the script text and the line number; the
    // rest is Lua's own syntax message.
    EXPECT_EQ(lines[0].rfind("[string \"x = = 1\"]:1:", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "[string \"error('stop here')\"]:1: stop here");
    // An error value that is not a string still ends as a script error.
    EXPECT_EQ(engine.RunString("error({})"), ERR_SCRIPTING);
}

TEST_F(ScriptTest, OnlyTheDesignatedLibrariesAreOpen)
{
    // All three print as nil, joined by print's four blanks.
    EXPECT_EQ(Run("print(io, os, package.loadlib)"), "nil    nil    nil\n");
    EXPECT_EQ(Run("print(type(coroutine.create), type(table.insert), type(string.format), type(math.floor),"
                  " type(debug.traceback), type(require))"),
              "function    function    function    function    function    function\n");
    EXPECT_EQ(Run("print(type(LogInfo), type(DumpMem), type(VerifyMemoryBlocks), type(ValidateObjectList))"),
              "function    function    function    function\n");
    // LogInfo and DumpMem print nothing, and LogInfo returns no value, so print shows only an
    // empty line.
    EXPECT_EQ(Run("LogInfo('x') DumpMem() print(LogInfo())"), "\n");
}

// getupvalue, setmetatable and sethook would undo the host's limits.
TEST_F(ScriptTest, OfTheDebugLibraryOnlyTracebackIsLeft)
{
    // Collects every key of debug and of package.loaded.debug; each holds traceback alone, so the
    // names join as "traceback traceback".
    EXPECT_EQ(Run("local names = {} for k in pairs(debug) do names[#names + 1] = k end"
                  " for k in pairs(package.loaded.debug) do names[#names + 1] = k end"
                  " print(table.concat(names, ' '), debug.traceback('here'):sub(1, 4))"),
              "traceback traceback    here\n");
}

// ------------------------------------------------------------- print and Help
TEST_F(ScriptTest, PrintJoinsWithFourBlanksThroughTheGlobalTostring)
{
    // nil prints as text, and the separator is four blanks rather than a tab.
    EXPECT_EQ(Run("print(1, nil, 'x')"), "1    nil    x\n");
    EXPECT_EQ(Run("_ALERT('a', true)"), "a    true\n");
    EXPECT_EQ(Run("print()"), "\n");
    // The argument is printed as given, with no format directives applied.
    EXPECT_EQ(Run("print('%s %d %n')"), "%s %d %n\n");
    // print calls whatever the global tostring holds at the time of the call.
    EXPECT_EQ(Run("local old = tostring tostring = function(v) return '<' .. old(v) .. '>' end print(1, 2) tostring = old"),
              "<1>    <2>\n");
    // A tostring that returns a table makes print raise the error that pcall catches into message.
    Run("local old = tostring tostring = function() return {} end ok, message = pcall(print, 1) tostring = old");
    EXPECT_EQ(engine.GetGlobalString("message", ""),
              "`tostring' must return a string to `print'");
}

TEST_F(ScriptTest, LongPrintedTextReachesOutputWholeInConsoleSizedPieces)
{
    std::vector<std::string> pieces;
    // A static, so the lambda below can reach the vector without capturing anything.
    static std::vector<std::string>* sink;
    sink = &pieces;
    SetPrintListener([](const char* text) { sink->push_back(text); });
    engine.RunString("print(string.rep('a', 600))");
    // Putting back the fixture's listener keeps PrintedText working for the rest of the run.
    SetPrintListener(RecordPrint);
    // 600 characters plus the newline make 601, at most 255 per piece: 255, 255 and 91.
    ASSERT_EQ(pieces.size(), 3u);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), 255u);
        joined += piece;
    }
    EXPECT_EQ(joined, std::string(600, 'a') + "\n");
}

TEST_F(ScriptTest, HelpPrintsSortedFunctionNamesInColumnsPaddedToTheLongest)
{
    // type and pairs are copied into locals first because the loop deletes every global function
    // not in keep, these two included. The functions left are Help, print, zz, Ab, a, B and
    // longname.
    Run("local type, pairs = type, pairs local keep = { Help = 1, print = 1, zz = 1, Ab = 1, a = 1, B = 1, longname = 1 }"
        " zz = function() end Ab = function() end a = function() end B = function() end longname = print"
        " for k, v in pairs(_G) do if type(v) == 'function' and not keep[k] then _G[k] = nil end end");
    std::vector<std::string> lines = Lines(Run("Help(3)"));
    // Each cell is the name padded to 9 characters, one more than the longest name.
    auto cell = [](std::string name) { return name + std::string(9 - name.size(), ' '); };   // longest is 8
    ASSERT_EQ(lines.size(), 3u);
    // Names sort by byte, so capitals come before lower case: Ab, B, Help, a, longname, print, zz,
    // laid out three to a row.
    EXPECT_EQ(lines[0], cell("Ab") + cell("B") + cell("Help"));
    EXPECT_EQ(lines[1], cell("a") + cell("longname") + cell("print"));
    EXPECT_EQ(lines[2], cell("zz"));
    // With no count, or with 0, one name is printed per line, giving seven lines.
    EXPECT_EQ(Lines(Run("Help()")).size(), 7u);
    EXPECT_EQ(Lines(Run("Help(0)")).size(), 7u);
}

// ------------------------------------------------------------- evaluation and lookup
TEST_F(ScriptTest, EvalReturnsTheValueOfTheWantedTypeOrTheDefault)
{
    EXPECT_TRUE(engine.EvalBool("undefinedGlobal == nil", false));
    EXPECT_FALSE(engine.EvalBool("1 == 2", true));
    // A number is not a boolean, so the default comes back whichever it is.
    EXPECT_TRUE(engine.EvalBool("5", true));
    EXPECT_FALSE(engine.EvalBool("5", false));
    EXPECT_EQ(engine.EvalNumber("\"str\"", 7), 7);
    EXPECT_EQ(engine.EvalNumber("2 ^ 10 + 0.5", 0), 1024.5);
    // Truncated toward zero: 3.9 gives 3 and -3.9 gives -3.
    EXPECT_EQ(engine.EvalInt("3.9", 0), 3);
    EXPECT_EQ(engine.EvalInt("-3.9", 0), -3);
    // A value beyond the int range gives the default.
    EXPECT_EQ(engine.EvalInt("1e300", 11), 11);
    EXPECT_EQ(engine.EvalInt("'12'", 4), 4);   // a convertible string is still a string
    EXPECT_EQ(engine.EvalString("'a' .. 'b'", "d"), "ab");
    // EvalString also wants a real string, so a number gives the default, unlike GetGlobalString
    // below.
    EXPECT_EQ(engine.EvalString("12", "d"), "d");
    EXPECT_EQ(engine.GetScriptErrorCount(), 0);
    EXPECT_TRUE(engine.EvalBool("_tmp == nil", false));   // the scratch global is cleared again
}

TEST_F(ScriptTest, EvalTakesExpressionsOfAnyLength)
{
    std::string sum = "0";
    for (int i = 0; i < 150; ++i) sum += " + 1";   // 600 characters
    // The sum of 150 ones must come back whole, so long expressions are not cut.
    EXPECT_EQ(engine.EvalInt(sum.c_str(), -1), 150);
    std::string text(2000, 'x');
    EXPECT_EQ(std::string(engine.EvalString(("'" + text + "'").c_str(), "d").Text()), text);
    EXPECT_TRUE(engine.EvalBool(("'" + text + "' ~= nil").c_str(), false));
    EXPECT_EQ(engine.GetScriptErrorCount(), 0);
}

TEST_F(ScriptTest, EvalOfABrokenExpressionPrintsTheErrorAndGivesTheDefault)
{
    PrintedText().clear();
    // A syntax error here, and a runtime error from indexing nil on the next line, both give the
    // default.
    EXPECT_EQ(engine.EvalNumber("1 +", 7), 7);
    EXPECT_EQ(engine.EvalString("nothing.field", "none"), "none");
    EXPECT_EQ(engine.GetScriptErrorCount(), 2);
    EXPECT_EQ(Lines(PrintedText()).size(), 2u);
    // Eval errors are counted only as script errors.
    EXPECT_EQ(GetErrorCount(), 0);
}

TEST_F(ScriptTest, GlobalPathsWalkTablesAndFallBackToTheDefault)
{
    Run("A = { B = 3, S = 'txt', N = '12', T = true, F = 2.5, D = { E = { F = 'deep' } } }"
        " PetAI = { tThinkFunc = 250 }");
    // B holds a number, so the walk cannot go into C and the default comes back.
    EXPECT_EQ(engine.GetGlobalInt("A.B.C", 5), 5);
    EXPECT_EQ(engine.GetGlobalInt("A.B", 5), 3);
    EXPECT_EQ(engine.GetGlobalInt("PetAI.tThinkFunc", 0), 250);
    // A numeric string is converted here, where EvalInt refused '12'.
    EXPECT_EQ(engine.GetGlobalInt("A.N", 0), 12);          // a string convertible to a number
    EXPECT_EQ(engine.GetGlobalInt("A.S", 6), 6);
    EXPECT_EQ(engine.GetGlobalFloat("A.F", 0), 2.5f);
    EXPECT_EQ(engine.GetGlobalString("A.D.E.F", ""), "deep");
    EXPECT_EQ(engine.GetGlobalString("A.B", ""), "3");     // numbers read as text
    // A boolean is not converted to text.
    EXPECT_EQ(engine.GetGlobalString("A.T", "no"), "no");
    EXPECT_TRUE(engine.GetGlobalBool("A.T", false));
    EXPECT_TRUE(engine.GetGlobalBool("A.B", true));        // not a boolean: the default
    EXPECT_EQ(engine.GetGlobalInt("Missing.X", -1), -1);
    // A trailing dot names an empty key, which gives the default.
    EXPECT_EQ(engine.GetGlobalInt("A.", -1), -1);
    std::string longPath(600, 'q');
    // A path of 600 characters still gives the default.
    EXPECT_EQ(engine.GetGlobalInt(longPath.c_str(), 8), 8);
    Run("setmetatable(A, { __index = function() error('no') end })");
    // The error raised by __index is caught inside the lookup, which returns the default.
    EXPECT_EQ(engine.GetGlobalInt("A.Z", 4), 4);
}

// Engine code may read values from inside a script function it was called
// from; the reads must leave that function's stack alone.
namespace {
// A C function gets no engine pointer, so the engine is kept in this global.
CxLuaEngine* gNested = nullptr;
int ReadDuringCall(lua_State* L)
{
    int top = lua_gettop(L);
    int32_t value = gNested->GetGlobalInt("depth", 0) + gNested->EvalInt("depth * 10", 0);
    // Any change in the stack top means a read left values behind or removed the caller's
    // arguments.
    if (lua_gettop(L) != top) return luaL_error(L, "stack changed");
    lua_pushnumber(L, value);
    // Returns the value and echoes the first argument, which must still be at index 1.
    lua_pushvalue(L, 1);
    return 2;
}
}  // namespace

TEST_F(ScriptTest, ReadsFromInsideAScriptCallLeaveItsStackAlone)
{
    gNested = &engine;
    ASSERT_EQ(engine.RegisterFunction("ReadDuringCall", ReadDuringCall), 0);
    // depth 2 gives 2 from GetGlobalInt plus 20 from EvalInt, 22, printed beside the echoed
    // argument.
    EXPECT_EQ(Run("depth = 2 print(ReadDuringCall('kept'))"), "22    kept\n");
    EXPECT_EQ(engine.RegisterFunction(nullptr, ReadDuringCall), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine.RegisterFunction("x", nullptr), ERR_INVALID_ARGUMENT);
}

// ------------------------------------------------------------- date
TEST_F(ScriptTest, DateGivesTheLocalTimeWithOneBasedMonthAndWeekday)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    Run("d = date()");
    // The table date returns holds the full year, while tm_year counts from 1900.
    EXPECT_EQ(engine.GetGlobalInt("d.year", 0), local.tm_year + 1900);
    EXPECT_EQ(engine.GetGlobalInt("d.month", 0), local.tm_mon + 1);
    EXPECT_EQ(engine.GetGlobalInt("d.day", 0), local.tm_mday);
    // Months, weekdays and days of the year are one-based in the table but zero-based in struct
    // tm.
    EXPECT_EQ(engine.GetGlobalInt("d.wday", 0), local.tm_wday + 1);
    EXPECT_EQ(engine.GetGlobalInt("d.yday", 0), local.tm_yday + 1);
    // Only types and ranges are checked for the fields that could differ between the two readings
    // of the clock.
    EXPECT_TRUE(engine.EvalBool("type(d.isdst) == 'boolean' and type(d.sec) == 'number'", false));
    EXPECT_TRUE(engine.EvalBool("d.hour >= 0 and d.hour < 24 and d.min < 60", false));
}
