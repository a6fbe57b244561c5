/*
 * Tests a game console that sits in a display tree and runs typed lines as Lua through the app's
 * script engine. The fixture makes the default font and a 640 by 480 tree, opens the app cycle,
 * loads console settings from in-memory text, and creates the console under the root at 20,10 with
 * size 400 by 300. Tests drive it with dispatched key downs and direct calls. They then read back
 * the output control's lines, the input text, the stored history and Lua globals. TearDown undoes
 * setup in reverse order, deleting the console before the cycle and tree go.
 */
#include "../core/ErrorCapture.h"
#include "AppTestApp.h"
#include "app/CxGameConsole.h"
#include "display/CxDisplayTree.h"
#include "graphics/CxFont.h"
#include "script/CxLuaEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A nonzero return ends the test here, before any console is made.
        ASSERT_EQ(CreateDefaultFont(), 0);
        InitDisplayTree(CxSize{640, 480});
        app.OpenCycle();
        // The limits of 5 output lines and 3 commands, and the aliases q and greet, are the
        // numbers and names the tests below depend on.
        const char text[] = "[Engine.Game.CommandConsole]\nMaxOutputHistory=5\nMaxCommandHistory=3\n"
                            "[Engine.Game.CommandConsole.Aliases]\nq=Quit()\ngreet=greeting = 'hi'\n";
        // Subtracting one leaves out the array's terminating NUL, so only the text's bytes are
        // parsed.
        options.LoadFromMemory(text, sizeof text - 1);
        // The console keeps the address of the fixture's options, which outlive it because
        // TearDown deletes the console first.
        console = new CxGameConsole(&options);
        ASSERT_EQ(console->Create(20, 10, 400, 300, GetRootObject(), 0), 0);
    }
    void TearDown() override
    {
        // Deleted while the cycle and display tree it was created in still exist.
        delete console;
        app.CloseCycle();
        ShutdownDisplayTree();
        DeleteDefaultFont();
    }
    void Type(const char* text)
    {
        // Each byte is sent as its own key code with no modifiers; the cast through uint8_t keeps
        // bytes above 127 from turning negative.
        for (const char* c = text; *c; ++c) DispatchKeyDown(KeyCode(uint8_t(*c)), 0);
    }
    std::vector<std::string> Shown()
    {
        std::vector<std::string> lines;
        // Reads the output control's lines, not the console's stored output state.
        for (int i = 0; i < console->Output().GetCount(); ++i) lines.push_back(console->Output().GetText(i));
        return lines;
    }
    CxLuaEngine& Engine() { return *app.GetScriptEngine(); }

    InTempDir dir;
    ErrorCapture capture;
    ScriptedStepApp app;
    CxOptions options;
    CxGameConsole* console = nullptr;
};
using Lines = std::vector<std::string>;
}  // namespace

TEST_F(Console, LayoutAlongTheEdges)
{
    // Rects are relative to the console and inclusive on right and bottom. The output starts at
    // 5,5 and is 370 by 267. The 16-wide scroll bar ends 6 pixels inside the 400 width, and the
    // 20-high input ends 6 pixels above the 300 height.
    EXPECT_EQ(console->Output().GetRect(), (CxRect{5, 5, 5 + 370 - 1, 5 + 267 - 1}));
    EXPECT_EQ(console->ScrollBar().GetRect(), (CxRect{400 - 6 - 16, 5, 400 - 6 - 1, 5 + 267 - 1}));
    EXPECT_EQ(console->Input().GetRect(), (CxRect{5, 300 - 6 - 20, 5 + 390 - 1, 300 - 6 - 1}));
    EXPECT_EQ(console->State().MaxOutput(), 5);
    EXPECT_EQ(console->State().MaxCommands(), 3);
}

TEST_F(Console, PrintSplitsLinesAndDropsTheOldest)
{
    console->Print("one\ntwo");
    EXPECT_EQ(Shown(), (Lines{"one", "two"}));
    console->Print("three\n");   // a final line break adds no empty line
    EXPECT_EQ(Shown(), (Lines{"one", "two", "three"}));
    // These six lines exceed MaxOutputHistory=5, so "one" is dropped from the front.
    console->Print("4\n5\n6");
    EXPECT_EQ(Shown(), (Lines{"two", "three", "4", "5", "6"}));
}

TEST_F(Console, EngineAndScriptPrintsReachTheConsole)
{
    // The engine's printf-style Print and Lua's print both land as lines in the console, without
    // the trailing line break.
    Print("engine says %d\n", 42);
    Engine().RunString("print('script says hi')");
    EXPECT_EQ(Shown(), (Lines{"engine says 42", "script says hi"}));
    delete console;   // the listener goes with the console
    console = nullptr;
    // The console is gone, so this line must not reach it.
    Print("nobody listens\n");
}

TEST_F(Console, ShowGivesTheInputTheFocusAndHideGivesItBack)
{
    // The room is active before Show, so the test can check that hiding gives activity back to it.
    CxSprite room;
    room.Create(0, 0, 640, 480, GetRootObject(), 0);
    room.SetActive();
    console->Show();
    EXPECT_TRUE(console->IsVisible());
    EXPECT_EQ(GetActiveObject(), &console->Input());
    DispatchKeyDown(KEY_ESCAPE, 0);
    EXPECT_FALSE(console->IsVisible());
    EXPECT_EQ(GetActiveObject(), &room);
}

TEST_F(Console, EnterRunsTheTypedCommandAndEchoesIt)
{
    console->Show();
    Type("x = 6 * 7");
    EXPECT_STREQ(console->Input().GetString(), "x = 6 * 7");
    // 13 is Enter. It runs the line as Lua, empties the input and echoes the command into the
    // output.
    DispatchKeyDown(13, 0);
    EXPECT_EQ(Engine().EvalInt("x", 0), 42);
    EXPECT_STREQ(console->Input().GetString(), "");
    EXPECT_EQ(Shown(), (Lines{"x = 6 * 7"}));
    DispatchKeyDown(13, 0);   // an empty line runs nothing
    EXPECT_EQ(console->State().History().GetCount(), 1);
}

// An alias's value is run in place of the typed word: greet sets a Lua global, and q calls Quit,
// which sets the app's quit flag.
TEST_F(Console, AliasesRunTheirValue)
{
    console->Show();
    Type("greet");
    DispatchKeyDown(13, 0);
    EXPECT_EQ(std::string(Engine().EvalString("greeting", "").Text()), "hi");
    Type("q");
    DispatchKeyDown(13, 0);
    EXPECT_EQ(app.GetQuitFlag(), 1);
}

TEST_F(Console, UpAndDownWalkTheHistoryWrapping)
{
    console->Show();
    // Four commands against MaxCommandHistory=3, so "a = 1" is lost.
    for (const char* c : {"a = 1", "b = 2", "c = 3", "d = 4"}) {
        Type(c);
        DispatchKeyDown(13, 0);
    }
    ASSERT_EQ(console->State().History().GetCount(), 3);   // the oldest went
    DispatchKeyDown(KEY_UP, 0);
    EXPECT_STREQ(console->Input().GetString(), "d = 4");
    DispatchKeyDown(KEY_UP, 0);
    EXPECT_STREQ(console->Input().GetString(), "c = 3");
    // From "c = 3", one Down reaches "d = 4" and the next wraps round to the oldest kept entry, "b
    // = 2".
    DispatchKeyDown(KEY_DOWN, 0);
    DispatchKeyDown(KEY_DOWN, 0);
    EXPECT_STREQ(console->Input().GetString(), "b = 2");   // wrapped past the newest
}

TEST_F(Console, ControlCClearsTheOutputInEitherCase)
{
    console->Show();
    console->Print("x\ny");
    // Both the lower and upper case letter, offset by 64 and with KEY_CONTROL set, count as
    // Control+C.
    DispatchKeyDown(('c' + 64) | KEY_CONTROL, 0);
    EXPECT_EQ(console->Output().GetCount(), 0);
    console->Print("z");
    DispatchKeyDown(('C' + 64) | KEY_CONTROL, 0);
    EXPECT_EQ(console->Output().GetCount(), 0);
    // The clear reaches the stored output as well, not just the list on screen.
    EXPECT_EQ(console->State().Output().GetCount(), 0);
}

TEST_F(Console, KeysTheInputDoesNotTakeClimbPastTheConsole)
{
    CxSprite room;
    room.Create(0, 0, 640, 480, GetRootObject(), 0);
    // Linking the console under the room gives unhandled keys a parent to climb to. F5 passes the
    // input and the console, and the input must stay active.
    console->Link(&room);
    console->Show();
    DispatchKeyDown(KEY_F5, 0);   // neither the input nor the console takes it: no endless hand-back
    EXPECT_EQ(GetActiveObject(), &console->Input());
}

TEST_F(Console, WheelAndScrollBarMoveTheOutput)
{
    CxOptions roomy;
    // A separate options object allows 100 lines, so all 30 lines printed below are kept.
    const char text[] = "[Engine.Game.CommandConsole]\nMaxOutputHistory=100\n";
    roomy.LoadFromMemory(text, sizeof text - 1);
    CxGameConsole big(&roomy);
    big.Create(0, 0, 300, 100, GetRootObject(), 0);
    for (int i = 0; i < 30; ++i) big.Print(std::to_string(i).c_str());
    int visible = big.Output().GetVisibleCount();
    ASSERT_GT(visible, 0);
    // Printing leaves the last line at the bottom: with, say, 5 lines visible, the top index is
    // 25.
    EXPECT_EQ(big.Output().GetTopIndex(), 30 - visible);   // printing scrolls to the end
    EXPECT_EQ(big.ScrollBar().GetScrollPosition(), 30 - visible);
    // Three wheel notches move the top index three lines toward the start, and the scroll bar
    // follows.
    big.OnMouseWheel(0, CxPoint{10, 10}, 3);
    EXPECT_EQ(big.Output().GetTopIndex(), 30 - visible - 3);
    EXPECT_EQ(big.ScrollBar().GetScrollPosition(), 30 - visible - 3);
    // The link works both ways: moving the scroll bar moves the output.
    big.ScrollBar().SetScrollPosition(0);
    EXPECT_EQ(big.Output().GetTopIndex(), 0);
}

TEST_F(Console, ApplicationConsoleOnlyWhenAllowed)
{
    CxOptions off;
    // Options without AllowCommandConsole give no console, and a null console takes no key.
    EXPECT_EQ(CreateGameConsole(off, 640), nullptr);
    EXPECT_FALSE(ToggleGameConsole(nullptr, '`'));   // the key goes on to the display tree

    CxOptions on;
    // With width 640 and this height of 150, the expected rect is 0,0 to 639,149.
    const char text[] = "[Engine.Game]\nAllowCommandConsole=1\nCommandConsoleHeight=150\n";
    on.LoadFromMemory(text, sizeof text - 1);
    CxGameConsole* made = CreateGameConsole(on, 640);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRect(), (CxRect{0, 0, 639, 149}));
    EXPECT_EQ(made->GetParent(), GetRootObject());
    // The console is the root's last child, which the test treats as being in front.
    EXPECT_EQ(GetRootObject()->GetChildren().GetTail()->value, made);   // in front
    EXPECT_FALSE(made->IsVisible());
    EXPECT_TRUE(ToggleGameConsole(made, '`'));
    EXPECT_TRUE(made->IsVisible());
    // Only '`' and '~' toggle; any other key returns false and leaves visibility unchanged.
    EXPECT_FALSE(ToggleGameConsole(made, 'a'));
    EXPECT_TRUE(ToggleGameConsole(made, '~'));
    EXPECT_FALSE(made->IsVisible());
    delete made;

    const char zero[] = "[Engine.Game]\nAllowCommandConsole=1\nCommandConsoleHeight=0\n";
    // The same options object is reloaded, now with a height of 0.
    on.LoadFromMemory(zero, sizeof zero - 1);
    EXPECT_EQ(CreateGameConsole(on, 640), nullptr);
    EXPECT_EQ(ErrorCapture::Reports().back().code, ERR_INVALID_ARGUMENT);
    EXPECT_NE(ErrorCapture::Reports().back().message.find("\"CommandConsoleHeight\" is 0"), std::string::npos)
        << "the setting to mend, not a lack of memory";
}
