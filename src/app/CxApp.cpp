/*
 * Runs the one application object: the constructor records it in gApp, wires the engine, fills its
 * paths and version from the CxAppInfo, starts memory and file systems and loads the options, and
 * QorMain then hands it the command line and calls Run. Run repeats whole cycles while
 * restartFlag_ is set, and RunCycle calls Step until quitFlag_ is set, the error limit is reached
 * or Step returns nonzero. Quit, Restart and TakeQuitSignal share those two flags, so a quit
 * signal also drops a pending restart.
 */
#include "app/CxApp.h"
#include "app/CxAppWiring.h"
#include "core/CxDebugSettings.h"
#include "core/CxPaths.h"
#include "foundation/CxMemory.h"
#include "foundation/Qorstr.h"
#include "platform/os/PlatformSignals.h"
#include "platform/os/PlatformSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
CxApp* gApp = nullptr;
}

CxApp* CxApp::GetApp() { return gApp; }

bool IsMainThread()
{
    // The function-local static is set once, by the first call, so whichever thread calls first
    // becomes the main thread; the early calls in the constructor and QorMain fix it before other
    // threads can.
    static uint64_t mainThread = PlatCurrentThreadId();
    return PlatCurrentThreadId() == mainThread;
}

// ------------------------------------------------------------- lifetime
CxApp::CxApp(const CxAppInfo& info) : info_(info)
{
    // Set first, so GetApp answers from here on, including during the rest of construction.
    gApp = this;
    Install(this);
    WireEngine();
    IsMainThread();
    GetModuleDirectory(exePath_, sizeof exePath_);
    GetStartDirectory(startDir_, sizeof startDir_);
    CopyText(buildDate_, "Oct 19 2006 15:27:44", sizeof buildDate_);

    CopyText(name_, info.name, sizeof name_);
    char optionsPath[256];
    ExpandOptionsPath(info.optionsFile, optionsPath, sizeof optionsPath);
    // The built-in date stays unless the info supplies one.
    if (info.buildDate) CopyText(buildDate_, info.buildDate, sizeof buildDate_);
    versionMajor_ = info.versionMajor;
    // The minor version narrows to eight bits: 300 would be stored as 44.
    versionMinor_ = uint8_t(info.versionMinor);
    build_ = info.build;

    // Memory and file systems come up before the options path is set and loaded, so Load reads
    // through them.
    QorMemStart();
    OpenFileSystems();
    SetPath(optionsPath);
    Load();
    OpenDebugLog(*this, startDir_);

    // A "RandomNumberSeed" option repeats the same random sequence on every run; without it the
    // time in seconds seeds rand.
    int32_t seed = ReadInt("Engine", "RandomNumberSeed", int32_t(PlatTimeSeconds()));
    srand(unsigned(seed));
}

CxApp::~CxApp()
{
    Save();
    idleFunctions_.RemoveAll();
    CloseFileSystems();
    QorMemStop();
    UnwireEngine();
    Uninstall(this);
    if (gApp == this) gApp = nullptr;
}

void CxApp::ExpandOptionsPath(const char* pattern, char* out, size_t size)
{
    char windows[256];
    GetWindowsFolder(windows, sizeof windows);
    CxString path(pattern ? pattern : "");
    path.Replace("$WINDOWS", CxString(windows) + "/");
    path.Replace("$EXEPATH", exePath_);
    CopyText(out, path, size);
}

void CxApp::SetExePath(const char* path) { CopyText(exePath_, path, sizeof exePath_); }

// ------------------------------------------------------------- cycle loop
int CxApp::Run()
{
    // Each pass clears both flags, so only a Restart made during the cycle loops again.
    restartFlag_ = 1;
    while (restartFlag_) {
        restartFlag_ = 0;
        quitFlag_ = 0;
        OpenCycle();
        try {
            StartCycle();
            ReadyCycle();
            // A nonzero error code from StartCycle or ReadyCycle skips the main loop, but EndCycle
            // still runs.
            if (errorCode_ == 0) RunCycle();
            EndCycle();
        } catch (const char*) {
            // The error callback already showed the problem; the cycle ends.
        }
        StopCycle();
        CloseCycle();
    }
    // The options go to disc now: the destructor of the static application
    // object runs when other statics may already be gone.
    Save();
    return errorCode_;
}

void CxApp::RunCycle()
{
    // Read once per cycle; with the default the loop ends when GetErrorCount reaches 3.
    int32_t maxErrors = ReadInt("Engine", "MaxErrorCount", 3);
    while (!quitFlag_) {
        if (GetErrorCount() >= maxErrors) break;
        if (Step()) break;
    }
}

int CxApp::Step()
{
    if (TakeQuitSignal()) return 1;
    RunIdleStep();
    return 0;
}

void CxApp::RunIdleStep()
{
    for (CxDynamicArrayIterator<CxIdleFunction> it(idleFunctions_); it.Valid(); it.Next()) {
        CxIdleFunction function = it.Value();
        if (function) function();
    }
    UpdateFrame();
}

void CxApp::OpenCycle()
{
    QueryMachineInfo(MACHINE_OS_VERSION, nullptr);
    OpenScriptEngine();
}

int  CxApp::CanStart() { return 1; }
// Ignores the arguments and returns the current error code; QorMain does not look at the result.
int  CxApp::ParseCommandLine(CxLinkedList<CxString>&) { return errorCode_; }
void CxApp::OnQuitRequest() {}
void CxApp::UpdateFrame() {}
void CxApp::StartCycle() {}
void CxApp::ReadyCycle() {}
void CxApp::EndCycle() {}
void CxApp::StopCycle() {}
void CxApp::CloseCycle() { CloseScriptEngine(); }

void CxApp::ShowBanner()
{
    char banner[200];
    // Name "Game", version 1 and 5, build 42 print as "Game 1.05 build 42 (...)".
    snprintf(banner, sizeof banner, "%s %d.%02d build %d (%s)", name_, versionMajor_, versionMinor_, build_, buildDate_);
    Print("%s\n", banner);
}

// ------------------------------------------------------------- idle functions
void CxApp::AddIdleFunction(CxIdleFunction function)
{
    // A function already registered is not added twice, so each runs at most once per step.
    if (idleFunctions_.IndexOf(function) < 0) idleFunctions_.Add(function);
}

void CxApp::RemoveIdleFunction(CxIdleFunction function) { idleFunctions_.Remove(function); }

// ------------------------------------------------------------- quitting
void CxApp::Quit()
{
    quitFlag_ = 1;
    // An override can clear quitFlag_ with SetQuitFlag to keep the application running.
    OnQuitRequest();
}

bool CxApp::TakeQuitSignal()
{
    if (!PlatTakeQuitSignal()) return false;
    quitFlag_ = 1;
    quitBySignal_ = true;
    // A pending restart is dropped, so Run ends after this cycle.
    restartFlag_ = 0;
    return true;
}

// A restart that the current room vetoed must not linger and turn a later
// plain quit into a restart, so the restart is only armed when the quit stood.
void CxApp::Restart()
{
    quitFlag_ = 1;
    OnQuitRequest();
    if (quitFlag_) restartFlag_ = 1;
}

// ------------------------------------------------------------- entry point
int QorMain(int argc, char** argv)
{
    IsMainThread();
    CxApp* app = CxApp::GetApp();
    // Without an application object the exit code is -1.
    if (!app) return -1;
    if (!app->CanStart()) return app->GetErrorCode();
    app->SetInstanceHandle(nullptr);

    char moduleDir[256];
    GetModuleDirectory(moduleDir, sizeof moduleDir);
    // Replaces the directory found in the constructor; the options path was already expanded with
    // that earlier value.
    app->SetExePath(moduleDir);

    CxLinkedList<CxString> arguments;
    for (int i = 0; i < argc; ++i) arguments.AddTail(CxString(argv[i]));
    app->ShowBanner();
    app->ParseCommandLine(arguments);
    arguments.RemoveAll();

    // Quit signals are watched only from here; each Step then collects them through
    // TakeQuitSignal.
    PlatWatchQuitSignals();

    app->Run();
    return app->GetErrorCode();
}
