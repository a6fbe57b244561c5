/*
 * Tests a window app that sits on a platform window layer, using SDL's dummy video driver so no
 * real display is needed. TestWindowApp logs each callback as a short string and counts
 * UpdateFrame calls, so a test can post or hand in PlatMessages and compare the log. Some tests
 * run the full OpenCycle, Step, CloseCycle path, which creates a window from window.ini in a temp
 * dir. Others call HandleMessage directly on an app that has no window. TearDown stops video after
 * every test.
 */
#include "../core/ErrorCapture.h"
#include "TestSupport.h"
#include "app/CxWindowApp.h"
#include "platform/window/PlatformWindow.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The options file named here is the window.ini that tests write into the temp dir before
// OpenCycle.
const CxAppInfo kInfo = {"WindowTest", "window.ini", nullptr, 1, 0, 1, 10, 20, 320, 240, 32, 0x040};

class TestWindowApp : public CxWindowApp {
public:
    explicit TestWindowApp(uint32_t config = kInfo.configFlags) : CxWindowApp(Info(config)) {}
    // Copies kInfo and changes only the config flags, so each test app differs only in those.
    static CxAppInfo Info(uint32_t config)
    {
        CxAppInfo info = kInfo;
        info.configFlags = config;
        return info;
    }
    std::vector<std::string> log;
    int frames = 0;
    // Formats an entry as the name followed by "x,y".
    void Record(const std::string& what, CxPoint p) { log.push_back(what + " " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void UpdateFrame() override { ++frames; }
    void OnKeyDown(KeyCode code, int) override { log.push_back("down " + std::to_string(code)); }
    void OnKeyUp(KeyCode code, int) override { log.push_back("up " + std::to_string(code)); }
    void OnLButtonDown(uint32_t, CxPoint p) override { Record("ldown", p); }
    void OnRButtonDown(uint32_t, CxPoint p) override { Record("rdown", p); }
    void OnMouseWheel(uint32_t, CxPoint, int notches) override { log.push_back("wheel " + std::to_string(notches)); }
    // Only the first dropped path is logged.
    void OnDropFiles(CxLinkedList<CxString>& paths) override { log.push_back(std::string("drop ") + paths.GetHead()->value.Text()); }
};

PlatMessage Message(PlatMessageType type)
{
    PlatMessage m;
    m.type = type;
    return m;
}

class WindowApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver is chosen before any video starts, and the flush empties messages left in the
        // queue by earlier tests.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        PlatFlushMessages();
    }
    void TearDown() override { PlatVideoStop(); }
    InTempDir dir;
    ErrorCapture capture;
};
}  // namespace

TEST(KeyTranslation, SpecialKeysAndTheCharacterRule)
{
    EXPECT_EQ(TranslateSpecialKey(PVK_F1, false), KEY_F1);
    EXPECT_EQ(TranslateSpecialKey(PVK_F12, false), KEY_F12);
    // Alt+q below shows that Alt ORs 0x10000000 onto the code, so the code for F4 here is 0x104.
    EXPECT_EQ(TranslateSpecialKey(PVK_F1 + 3, true), 0x10000104u);   // Alt+F4
    EXPECT_EQ(TranslateSpecialKey(PVK_PRIOR, false), KEY_PAGE_UP);
    EXPECT_EQ(TranslateSpecialKey(PVK_PAUSE, false), KEY_PAUSE);
    EXPECT_EQ(TranslateSpecialKey(PVK_CONTROL, false), KEY_CONTROL);
    // Letter keys have no special translation and give 0; they arrive as characters instead.
    EXPECT_EQ(TranslateSpecialKey('A', false), 0u);
    EXPECT_EQ(TranslateCharacter('q', true, false), 0x10000071u);    // Alt+q
    // Control+A arrives as character 1. It becomes 'A' (0x41) with the Control bit 0x20000000 set.
    EXPECT_EQ(TranslateCharacter(1, false, true), 0x20000041u);      // Control+A arrives as 1
    EXPECT_EQ(TranslateCharacter('x', false, false), uint32_t('x'));
}

TEST_F(WindowApp, TheCycleOpensTheWindowFromTheOptions)
{
    WriteFileBytes("window.ini", "[Engine.Window]\nPosition=5,6\nSize=200,100\nDepth=0\n");
    TestWindowApp app;
    app.OpenCycle();
    ASSERT_TRUE(app.HasWindow());
    EXPECT_EQ(app.GetClientWidth(), 200);
    EXPECT_EQ(app.GetClientHeight(), 100);
    // A Depth below 1 in the options means the desktop's depth.
    EXPECT_EQ(app.GetDepth(), app.GetScreenDepth());   // below 1: the desktop's
    app.CloseCycle();
    EXPECT_FALSE(app.HasWindow());
}

// A hand-edited options file with a size or depth no display has used to end
// the game with a box per failure; it now opens in what the display can show.
TEST_F(WindowApp, AnImpossibleSizeOrDepthFallsBackToWhatTheDisplayShows)
{
    // The window still opens, clamped to the screen at the screen's depth, and no error is
    // reported.
    WriteFileBytes("window.ini", "[Engine.Window]\nSize=99999,99999\nDepth=7\n");
    TestWindowApp app;
    app.OpenCycle();
    ASSERT_TRUE(app.HasWindow());
    EXPECT_GT(app.GetClientWidth(), 0);
    EXPECT_LE(app.GetClientWidth(), app.GetScreenWidth());
    EXPECT_LE(app.GetClientHeight(), app.GetScreenHeight());
    EXPECT_EQ(app.GetDepth(), app.GetScreenDepth());
    EXPECT_TRUE(capture.Reports().empty());
    app.CloseCycle();
}

TEST_F(WindowApp, OneMessagePerStepAndNoIdleWhileMinimised)
{
    TestWindowApp app;
    app.OpenCycle();
    // Drops the messages that opening the window produced, so only the ones posted below are
    // handled.
    PlatFlushMessages();
    PlatMessage minimise = Message(PMSG_SIZE);
    minimise.minimized = true;
    PlatPostMessage(minimise);
    PlatMessage a = Message(PMSG_CHAR);
    a.character = 'a';
    PlatPostMessage(a);
    // Each Step handles at most one message. After the minimise, no frame runs in this step.
    app.Step();
    EXPECT_TRUE(app.GetStateFlags() & WINSTATE_MINIMISED);
    EXPECT_EQ(app.frames, 0);
    EXPECT_TRUE(app.log.empty());            // the second message waits for the next step
    app.Step();
    // 97 is the 'a' posted above, handled on the second step while still minimised, so frames
    // stays 0.
    EXPECT_EQ(app.log, (std::vector<std::string>{"down 97"}));
    PlatMessage restore = Message(PMSG_SIZE);
    // A size message without the minimised mark restores the window, and the frame runs again on
    // this step.
    restore.x = 320, restore.y = 240;
    PlatPostMessage(restore);
    app.Step();
    EXPECT_EQ(app.frames, 1);
    app.Step();                              // nothing pending: the frame still runs
    EXPECT_EQ(app.frames, 2);

    PlatPostQuit();
    // Step returns 1 once it takes the quit.
    EXPECT_EQ(app.Step(), 1);
    app.CloseCycle();
}

TEST_F(WindowApp, MouseRoutingAndTheRightButtonAsLeft)
{
    // No OpenCycle is needed, because HandleMessage is called directly. WINCFG_RIGHT_IS_LEFT sends
    // the right button to the left-button handler.
    TestWindowApp app(0x040 | WINCFG_RIGHT_IS_LEFT);
    PlatMessage right = Message(PMSG_RBUTTONDOWN);
    right.x = 3, right.y = 4;
    app.HandleMessage(right);
    EXPECT_EQ(app.log, (std::vector<std::string>{"ldown 3,4"}));

    TestWindowApp plain;
    plain.HandleMessage(right);
    PlatMessage wheel = Message(PMSG_MOUSEWHEEL);
    // -240 is logged as -2 notches, so each notch is 120.
    wheel.wheelDelta = -240;
    plain.HandleMessage(wheel);
    EXPECT_EQ(plain.log, (std::vector<std::string>{"rdown 3,4", "wheel -2"}));

    plain.log.clear();
    // Turning mouse input off drops the right click. The Home key still gives a key down, with
    // code 271.
    plain.EnableMouseInput(false);
    plain.HandleMessage(right);
    PlatMessage key = Message(PMSG_KEYDOWN);
    key.virtualKey = PVK_HOME;
    plain.HandleMessage(key);
    EXPECT_EQ(plain.log, (std::vector<std::string>{"down 271"}));   // keys still arrive
}

TEST_F(WindowApp, KeyMessagesBecomeKeyCodes)
{
    TestWindowApp app;
    PlatMessage f4 = Message(PMSG_SYSKEYDOWN);
    f4.virtualKey = PVK_F1 + 3;
    f4.altHeld = true;
    app.HandleMessage(f4);
    // A key down of 'Q' logs nothing, but its key up logs the virtual key, 81, unchanged.
    PlatMessage letter = Message(PMSG_KEYDOWN);   // letters come as characters, not key downs
    letter.virtualKey = 'Q';
    app.HandleMessage(letter);
    PlatMessage up = Message(PMSG_KEYUP);
    up.virtualKey = 'Q';
    app.HandleMessage(up);
    PlatMessage altQ = Message(PMSG_SYSCHAR);
    altQ.character = 'q';
    altQ.altHeld = true;
    app.HandleMessage(altQ);
    // 268435716 is 0x10000104 (Alt+F4) and 268435569 is 0x10000071 (Alt+q).
    EXPECT_EQ(app.log, (std::vector<std::string>{"down 268435716", "up 81", "down 268435569"}));
}

TEST_F(WindowApp, CloseQuitsAndLeavesTheWindow)
{
    TestWindowApp app;
    app.OpenCycle();
    // Close sets the quit flag but leaves the window, which CloseCycle removes.
    app.HandleMessage(Message(PMSG_CLOSE));
    EXPECT_EQ(app.GetQuitFlag(), 1);
    EXPECT_TRUE(app.HasWindow());
    PlatMessage drop = Message(PMSG_DROPFILES);
    std::strcpy(drop.droppedPath, "/tmp/pet.sav");
    app.HandleMessage(drop);
    EXPECT_EQ(app.log.back(), "drop /tmp/pet.sav");
    app.CloseCycle();
}

TEST_F(WindowApp, ATooOldDirectXSwitchesTheFastScreensOffAndQuits)
{
    // Set only around OpenCycle and removed right after, so later tests don't see it.
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    WriteFileBytes("window.ini", "[Engine.DirectX]\nRequiredVersion=4.09.00.0904\n");
    // The version in the options counts as unmet. The app clears WINCFG_DIRECTDRAW, sets the quit
    // flag and makes exactly one ERR_DIRECTX report.
    TestWindowApp app(0x041);
    app.OpenCycle();
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(app.GetConfigFlags() & WINCFG_DIRECTDRAW);
    EXPECT_EQ(app.GetQuitFlag(), 1);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].code, ERR_DIRECTX);
    app.CloseCycle();
}
