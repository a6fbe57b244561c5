/*
 * These tests cover the application cycle. TestApp logs the name of each phase it overrides and
 * decides from UpdateFrame whether to quit, restart or report. Each test sets a few fields, runs
 * the app, then compares the log and counters. Every test runs in its own temporary folder with
 * reported errors captured, so a test.ini written there is the options file kInfo names. Idle
 * functions and hooks leave their traces in gCalls, which each test that reads it clears first.
 */
#include "../core/ErrorCapture.h"
#include "TestSupport.h"
#include "app/CxApp.h"
#include "core/CxDebugSettings.h"
#include "core/CxMainLoopHook.h"
#include "platform/os/PlatformSignals.h"

#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// The construction test reads back the name "TestApp", 5 as the minor version and 9 as the build
// from this record.
const CxAppInfo kInfo = {"TestApp", "test.ini", "Jan  1 2026 00:00:00", 2, 5, 9, 0, 0, 640, 480, 32, 0};

class TestApp : public CxApp {
public:
    explicit TestApp(const CxAppInfo& info = kInfo) : CxApp(info) {}

    std::vector<std::string> log;
    int frames = 0;
    int quitAfterFrames = 1;
    int restartsLeft = 0;
    bool throwInStart = false;
    bool failInStart = false;
    bool vetoQuit = false;
    bool reportEveryFrame = false;

    // Only open, run and close call into the base class, so the real cycle work happens there. The
    // other phases only log.
    void OpenCycle() override { log.push_back("open"); CxApp::OpenCycle(); }
    void StartCycle() override
    {
        log.push_back("start");
        // The error-code test shows what setting a code here does: "run" is skipped, but ready,
        // end, stop and close still follow.
        if (failInStart) SetErrorCode(ERR_DIRECTX);
        // The thrown text skips ready, run and end. The expected log shows stop and close still
        // run.
        if (throwInStart) throw "DisplayAppError";
    }
    void ReadyCycle() override { log.push_back("ready"); }
    void RunCycle() override { log.push_back("run"); CxApp::RunCycle(); }
    void EndCycle() override { log.push_back("end"); }
    void StopCycle() override { log.push_back("stop"); }
    void CloseCycle() override { log.push_back("close"); CxApp::CloseCycle(); }
    // Clearing the quit flag inside OnQuitRequest is the veto. The vetoed test shows that Quit and
    // Restart then leave both flags at 0.
    void OnQuitRequest() override { if (vetoQuit) SetQuitFlag(0); }
    void UpdateFrame() override
    {
        ++frames;
        if (reportEveryFrame) ReportError(ERR_UNKNOWN, "frame %d", frames);
        // With the default of 1, every frame ends the cycle. Setting it to 1000 leaves the ending
        // to the error limit or a signal. Each ending uses up one restart while restartsLeft is
        // above 0.
        if (frames % quitAfterFrames != 0) return;
        if (restartsLeft > 0) { --restartsLeft; Restart(); }
        else Quit();
    }
};

using Log = std::vector<std::string>;

class Application : public ::testing::Test {
protected:
    InTempDir dir;
    ErrorCapture capture;
};

// Idle functions and hooks are plain function pointers and objects: their
// observations go through these globals.
std::vector<std::string> gCalls;
void IdleA() { gCalls.push_back("A"); }
void IdleB() { gCalls.push_back("B"); }
void IdleRemovesItself()
{
    gCalls.push_back("self");
    // The app is removed from the walk while the walk is running. The trace shows IdleB still runs
    // right after, so no entry is skipped.
    CxApp::GetApp()->RemoveIdleFunction(IdleRemovesItself);
}

// The first hook made adds one idle function, and later hooks share it. OnMainLoop may delete
// another hook or itself, and the walk must carry on past either.
class RecordingHook : public CxMainLoopHook {
public:
    explicit RecordingHook(std::string n) : name(std::move(n)) {}
    void OnMainLoop() override
    {
        gCalls.push_back(name);
        if (victim) { delete victim; victim = nullptr; }
        if (destroySelf) delete this;
    }
    std::string name;
    RecordingHook* victim = nullptr;
    bool destroySelf = false;
};
}  // namespace

// Because quitAfterFrames is 1, the first frame quits and Run returns 0.
TEST_F(Application, CyclePhasesRunInOrder)
{
    TestApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.log, (Log{"open", "start", "ready", "run", "end", "stop", "close"}));
    EXPECT_EQ(app.frames, 1);
}

TEST_F(Application, AThrownErrorTextStillStopsAndClosesTheCycle)
{
    TestApp app;
    app.throwInStart = true;
    app.Run();
    EXPECT_EQ(app.log, (Log{"open", "start", "stop", "close"}));
}

TEST_F(Application, AnErrorCodeSkipsTheMainLoopAndBecomesTheExitCode)
{
    TestApp app;
    app.failInStart = true;
    EXPECT_EQ(app.Run(), ERR_DIRECTX);
    EXPECT_EQ(app.log, (Log{"open", "start", "ready", "end", "stop", "close"}));
}

// The file is rewritten after SetString, yet the value read back is "memory". This shows the
// restarted cycle keeps the options held in memory instead of reloading them, and one restart
// yields two full cycles in the log.
TEST_F(Application, RestartBuildsANewCycleWithTheOptionsInMemory)
{
    WriteFileBytes("test.ini", "[Game]\nvalue=disk\n");
    TestApp app;
    app.restartsLeft = 1;
    app.SetString("Game", "value", "memory");
    WriteFileBytes("test.ini", "[Game]\nvalue=changed on disk\n");
    app.Run();
    EXPECT_EQ(app.log, (Log{"open", "start", "ready", "run", "end", "stop", "close",
                            "open", "start", "ready", "run", "end", "stop", "close"}));
    EXPECT_EQ(app.ReadString("Game", "value", ""), CxString("memory"));
    // written when the last cycle ends, not left to the static application
    // object's destructor, which runs after other statics are gone
    EXPECT_NE(ReadFileBytes("test.ini").find("value=memory"), std::string::npos);
}

// Errors are reported every frame, and the frame limit is far away, so only the error limit ends
// the loop: the frame count equals the limit. The error count outlives the first app, so it is
// reset before the second one runs with a limit of 5.
TEST_F(Application, ReportedErrorsEndTheMainLoopAtTheLimit)
{
    {
        TestApp app;
        app.reportEveryFrame = true;
        app.quitAfterFrames = 1000;
        app.Run();
        EXPECT_EQ(app.frames, 3);   // default MaxErrorCount
    }
    SetErrorCount(0);
    WriteFileBytes("test.ini", "[Engine]\nMaxErrorCount=5\n");
    TestApp app;
    app.reportEveryFrame = true;
    app.quitAfterFrames = 1000;
    app.Run();
    EXPECT_EQ(app.frames, 5);
}

// While vetoed, Restart leaves the restart flag at 0 too. Once the veto is lifted, Restart sets
// both the quit flag and the restart flag.
TEST_F(Application, AVetoedQuitOrRestartKeepsRunning)
{
    TestApp app;
    app.vetoQuit = true;
    app.Quit();
    EXPECT_EQ(app.GetQuitFlag(), 0);
    app.Restart();
    EXPECT_EQ(app.GetQuitFlag(), 0);
    EXPECT_EQ(app.GetRestartFlag(), 0);
    app.vetoQuit = false;
    app.Restart();
    EXPECT_EQ(app.GetQuitFlag(), 1);
    EXPECT_EQ(app.GetRestartFlag(), 1);
}

namespace {
TestApp* gSignalled = nullptr;
int gSignalSteps = 0;
// The test expects 3 frames, so the signal raised on the third step ends the loop before a fourth
// frame.
void RaiseTermOnTheThirdStep()
{
    if (++gSignalSteps == 3) std::raise(SIGTERM);
    if (gSignalSteps > 50) gSignalled->SetQuitFlag(1);   // the signal went unheard: end anyway
}
}  // namespace

// A quit signal is a quit already confirmed: the room's veto is not asked for
// and the cycle ends through its normal phases.
TEST_F(Application, AQuitSignalEndsTheCycleWithoutAskingAndWithoutRestart)
{
    // The watch must be in place before the raise. Otherwise SIGTERM's default action would end
    // the test process.
    PlatWatchQuitSignals();
    TestApp app;
    app.vetoQuit = true;
    app.quitAfterFrames = 1000;
    gSignalled = &app;
    gSignalSteps = 0;
    app.AddIdleFunction(RaiseTermOnTheThirdStep);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.frames, 3);
    EXPECT_EQ(app.log, (Log{"open", "start", "ready", "run", "end", "stop", "close"}));
    EXPECT_EQ(app.GetQuitFlag(), 1);
    EXPECT_EQ(app.GetRestartFlag(), 0);
    gSignalled = nullptr;
}

// Trace: step one runs A, self and B; step two runs A and B. A is not run twice, so the second add
// is ignored. The frame count of 2 shows each idle step also runs one frame.
TEST_F(Application, IdleFunctionsRunInOrderAndMayRemoveThemselves)
{
    TestApp app;
    gCalls.clear();
    app.AddIdleFunction(IdleA);
    app.AddIdleFunction(IdleRemovesItself);
    app.AddIdleFunction(IdleB);
    app.AddIdleFunction(IdleA);   // already there
    app.RunIdleStep();
    app.RunIdleStep();
    EXPECT_EQ(gCalls, (Log{"A", "self", "B", "A", "B"}));
    EXPECT_EQ(app.frames, 2);
    app.RemoveIdleFunction(IdleA);
    app.RemoveIdleFunction(IdleB);
    EXPECT_EQ(app.IdleFunctionCount(), 0);
}

// Trace of the first step: hook 1 runs, hook 2 deletes itself, and hook 3 deletes hook 4, so hook
// 4 never runs and two hooks remain. The second step visits only hooks 1 and 3. Deleting those two
// last hooks also removes the shared idle function.
TEST_F(Application, HooksShareOneIdleFunctionAndMayDestroyThemselves)
{
    TestApp app;
    gCalls.clear();
    auto* first = new RecordingHook("1");
    EXPECT_EQ(app.IdleFunctionCount(), 1);
    auto* second = new RecordingHook("2");
    auto* third = new RecordingHook("3");
    auto* fourth = new RecordingHook("4");
    EXPECT_EQ(app.IdleFunctionCount(), 1);

    second->destroySelf = true;
    third->victim = fourth;       // destroys the hook the walk would visit next
    app.RunIdleStep();
    EXPECT_EQ(gCalls, (Log{"1", "2", "3"}));
    EXPECT_EQ(CxMainLoopHook::HookCount(), 2);

    gCalls.clear();
    app.RunIdleStep();
    EXPECT_EQ(gCalls, (Log{"1", "3"}));

    delete first;
    delete third;
    EXPECT_EQ(CxMainLoopHook::HookCount(), 0);
    EXPECT_EQ(app.IdleFunctionCount(), 0);
}

// The "$EXEPATH" prefix becomes the executable's folder, ending in '/'. The start folder is the
// current folder at construction, which is the test's temporary folder.
TEST_F(Application, ConstructionExpandsTheOptionsPathAndRecordsFolders)
{
    CxAppInfo info = kInfo;
    info.optionsFile = "$EXEPATHsettings.ini";
    TestApp app(info);
    std::string exe = app.GetExePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
    EXPECT_EQ(std::string(app.GetPath()), exe + "settings.ini");
    EXPECT_EQ(std::string(app.GetStartDir()), std::filesystem::current_path().string());
    EXPECT_STREQ(app.GetName(), "TestApp");
    EXPECT_EQ(app.GetVersionMinor(), 5);
    EXPECT_EQ(app.GetBuild(), 9);
    EXPECT_EQ(CxApp::GetApp(), &app);
}

// With no application, QorMain returns -1. Refusing is made after that call, and when CanStart
// answers 0, QorMain returns the code it set without opening a cycle.
TEST_F(Application, EntryPointWithoutAnApplicationOrRefusedStart)
{
    EXPECT_EQ(CxApp::GetApp(), nullptr);
    char name[] = "vorn";
    char* argv[] = {name};
    EXPECT_EQ(QorMain(1, argv), -1);

    struct Refusing : TestApp {
        int CanStart() override { SetErrorCode(ERR_UNKNOWN); return 0; }
    } app;
    EXPECT_EQ(QorMain(1, argv), ERR_UNKNOWN);
    EXPECT_TRUE(app.log.empty());   // no cycle was opened
}

TEST_F(Application, EntryPointRunsTheCycleAndReturnsTheErrorCode)
{
    TestApp app;
    char name[] = "vorn";
    char* argv[] = {name};
    EXPECT_EQ(QorMain(1, argv), 0);
    EXPECT_EQ(app.frames, 1);
}

TEST_F(Application, DebugSettingsNameAndClearTheLogFile)
{
    WriteFileBytes("DEBUG.LOG", "old");
    WriteFileBytes("test.ini", "[Engine.Debug]\nClearLogFile=1\n");
    {
        TestApp app;
        EXPECT_FALSE(std::filesystem::exists("DEBUG.LOG"));
        EXPECT_EQ(std::string(GetDebugSettings().logFileName), std::string(app.GetStartDir()) + "/DEBUG.LOG");
        EXPECT_EQ(GetDebugSettings().debugLevel, 4);
    }
    WriteFileBytes("test.ini", "[Engine.Debug]\nLogFileName=logs\\run.log\nClearMemory=0\n");
    TestApp app;
    EXPECT_STREQ(GetDebugSettings().logFileName, "logs/run.log");
    EXPECT_EQ(GetDebugSettings().useDebugClear, 0);   // follows ClearMemory
}
