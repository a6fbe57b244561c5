/*
 * Tests CxEditText, a one-line text field, placed as a child of a recording Container inside an
 * 80×30 display tree. Keys go straight to the edit's OnKeyDown. The edit notifies its parent of
 * each key, and it hands the keys it does not handle to the parent's OnKeyDown; Container records
 * both for the checks. Shift comes from a function pointer the fixture installs, and the caret's
 * blink timer reads a tick source that some tests install, so both are driven by globals the tests
 * set. The fixture's font gives each character a 5-pixel cell, which the pixel arithmetic in the
 * checks relies on.
 */
#include "../core/ErrorCapture.h"
#include "TextTestFont.h"
#include "core/CxTime.h"
#include "display/CxDisplayTree.h"
#include "display/CxEditText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Read by TestShift, which SetUp installs as the edit's shift-state source. Key sets it for a
// single key and clears it afterwards, so Shift never carries over to the next key.
bool gShift = false;
bool TestShift() { return gShift; }
// Fake time handed out by TestClock once a test installs it as the tick source. Tests move it
// forward by hand to drive the caret's blink timer.
uint32_t gNow = 1000;
uint32_t TestClock() { return gNow; }

// One call to Container::OnNotify: a is the notification code, b the sender's control ID (-1
// without a sender), and c the key, which is 0 for SetString.
struct Notice {
    int32_t a, b, c;
};

// A container that records what its edit tells it.
class Container : public CxDisplayObject {
public:
    // Keeps the first three arguments and replaces the sender by its control ID, so checks compare
    // plain numbers; the fourth argument is not recorded.
    void OnNotify(int32_t a, CxDisplayObject* b, int32_t c, int32_t) override
    {
        notices.push_back({a, b ? b->GetControlID() : -1, c});
    }
    // Collects, in arrival order, every key the edit hands on to its parent instead of handling it
    // itself.
    void OnKeyDown(KeyCode key, uint32_t) override { passed.push_back(key); }
    std::vector<Notice> notices;
    std::vector<KeyCode> passed;
};

class Edits : public ::testing::Test {
protected:
    // Builds an edit inside a container so that notifications and passed keys land in Container's
    // vectors. The edit gets control ID 42, which the notice checks expect.
    void SetUp() override
    {
        SetDisplayBufferCount(CxSize{80, 30}, 1);
        CxEditText::SetShiftStateSource(TestShift);
        gShift = false;
        container = new Container;
        container->Create(0, 0, 80, 30, GetRootObject(), 0);
        container->Paint();
        edit = new CxEditText;
        // 60 wide: 52 pixels for text, ten 5-pixel characters visible.
        edit->Create(5, 5, 60, 10, container, 42);
        // The test font's handle is set before the first paint, so all measuring below uses its
        // 5-pixel characters.
        edit->SetFont(font.Handle());
        edit->Paint();
    }
    void TearDown() override
    {
        // The edit is deleted before its parent container, and then the tree is shut down. Both
        // global sources are reset to null so no later test calls into this file's globals.
        delete edit;
        delete container;
        ShutdownDisplayTree();
        CxEditText::SetShiftStateSource(nullptr);
        QorSetTickSource(nullptr);
    }
    void Type(const std::string& keys)
    {
        // Each char is widened through uint8_t to a key code, so letters arrive as their ASCII
        // codes with Shift off.
        for (char c : keys) edit->OnKeyDown(KeyCode(uint8_t(c)), 0);
    }
    void Key(KeyCode key, bool shift = false)
    {
        gShift = shift;
        edit->OnKeyDown(key, 0);
        gShift = false;
    }
    // GetString is the stored text; GetDisplayedText is what the window shows after scrolling or
    // masking.
    std::string Text() const { return edit->GetString(); }
    std::string Shown() const { return edit->GetDisplayedText(); }

    TextTestFont font;
    Container* container = nullptr;
    CxEditText* edit = nullptr;
};
}  // namespace

TEST_F(Edits, StartWithTheDesignedState)
{
    EXPECT_EQ(edit->GetType(), 97u);
    EXPECT_EQ(edit->GetLengthLimit(), 32767);
    EXPECT_EQ(std::string(edit->GetCharRestriction()).size(), 95u);
    // The caret is drawn 3 pixels in and 3 down from the edit's corner, and no caret sprite exists
    // until MakeCaret is called.
    EXPECT_EQ(edit->GetCaretOffset(), (CxPoint{3, 3}));
    EXPECT_TRUE(edit->GetEditFlag(EDIT_ENABLED));
    EXPECT_FALSE(edit->GetEditFlag(EDIT_ACCEPT_CR));
    EXPECT_EQ(edit->GetCaret(), nullptr);
}

TEST_F(Edits, TypingInsertsAtTheCaretAndNotifiesEachKey)
{
    Type("abc");
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(edit->GetCaretPos(), 3);
    Key(KEY_LEFT);
    Key(KEY_LEFT);
    Type("X");
    EXPECT_EQ(Text(), "aXbc");
    EXPECT_EQ(edit->GetCaretPos(), 2);
    // Six notices: three for "abc", two for the lefts and one for 'X', so index 3 is the first
    // KEY_LEFT. None of these keys reach the container's OnKeyDown.
    ASSERT_EQ(container->notices.size(), 6u);
    EXPECT_EQ(container->notices[0].a, NOTIFY_EDIT);
    EXPECT_EQ(container->notices[0].b, 42);
    EXPECT_EQ(container->notices[0].c, 'a');
    EXPECT_EQ(container->notices[3].c, int32_t(KEY_LEFT));
    EXPECT_TRUE(container->passed.empty());
}

TEST_F(Edits, BackspaceDeleteHomeAndEnd)
{
    Type("hello");
    // Key 8 acts as backspace and removes the character before the caret.
    Key(8);
    EXPECT_EQ(Text(), "hell");
    Key(KEY_HOME);
    EXPECT_EQ(edit->GetCaretPos(), 0);
    Key(8);   // at the start: nothing, but the container still hears of it
    EXPECT_EQ(Text(), "hell");
    EXPECT_EQ(container->notices.back().c, 8);
    Key(KEY_DELETE);
    EXPECT_EQ(Text(), "ell");
    Key(KEY_END);
    EXPECT_EQ(edit->GetCaretPos(), 3);
    Key(KEY_DELETE);   // nothing after the caret
    Key(KEY_RIGHT);    // nor to move onto
    EXPECT_EQ(Text(), "ell");
    EXPECT_EQ(edit->GetCaretPos(), 3);
    // From the end of "ell", three backspaces remove the letters and the fourth finds nothing,
    // leaving an empty string with the caret at 0.
    Key(8), Key(8), Key(8), Key(8);
    EXPECT_EQ(Text(), "");
    Key(KEY_DELETE);
    EXPECT_EQ(edit->GetCaretPos(), 0);
}

TEST_F(Edits, LimitsRestrictionsAndCase)
{
    edit->SetLengthLimit(3);
    Type("abcd");
    EXPECT_EQ(Text(), "abc");
    // Shift+Home from caret 3 selects indices 0 to 3.
    Key(KEY_HOME, true);   // select everything before the caret
    Type("z");             // a selection is replaced even at the limit
    EXPECT_EQ(Text(), "z");
    edit->SetLengthLimit(100);
    edit->SetCharRestriction("0123456789");
    size_t heard = container->notices.size();
    Type("a1b2");
    EXPECT_EQ(Text(), "z12");
    EXPECT_EQ(container->notices.size(), heard + 4);   // refused characters are still notified
    edit->SetCharRestriction("abcdefghijklmnopqrstuvwxyz");
    // Turning on EDIT_UPPER also upper-cases the text already stored ('z' becomes 'Z'), while the
    // new restriction leaves the earlier digits in place.
    edit->SetEditFlag(EDIT_UPPER, true);
    Type("q");
    EXPECT_EQ(Text(), "Z12Q");
}

// A name like "Zoë" keeps its letters: characters past ASCII arrive as
// their code points (past Latin-1 with KEY_UNICODE) and are kept as UTF-8,
// one character each for the caret; a restriction names them in UTF-8.
TEST_F(Edits, LettersBeyondAsciiAreTypedAsWholeCharacters)
{
    Type("Zo");
    // "Zo" plus two code points puts the caret at 4 even though the string holds 7 bytes. One
    // backspace then removes all 3 bytes of the last character.
    Key(MakeCharacterKeyCode(0xEB, false, false));
    Key(MakeCharacterKeyCode(0x20AC, false, false));
    EXPECT_EQ(Text(), "Zo\xc3\xab\xe2\x82\xac");
    EXPECT_EQ(edit->GetCaretPos(), 4);
    Key(8);
    EXPECT_EQ(Text(), "Zo\xc3\xab");
    EXPECT_TRUE(container->passed.empty()) << "typed characters are not keys for the container";
    // Neither a function key nor the Latin-1 control code adds text.
    Key(KEY_F1 + 7);
    Key(MakeCharacterKeyCode(0x96, false, false));   // a control character of Latin-1
    EXPECT_EQ(Text(), "Zo\xc3\xab");
    // The restriction holds 'a', 'b' and one two-byte character. That character is accepted again,
    // while code point 0xE9 is refused.
    edit->SetCharRestriction("ab\xc3\xab");
    Key(MakeCharacterKeyCode(0xEB, false, false));
    Key(MakeCharacterKeyCode(0xE9, false, false));
    EXPECT_EQ(Text(), "Zo\xc3\xab\xc3\xab");
}

TEST_F(Edits, PixelLimitRefusesTextThatWouldReachIt)
{
    edit->SetPixelLimit(20);
    EXPECT_EQ(edit->GetVisibleCount(), 9999);
    Type("abcd");
    // Three 5-pixel characters measure 15 and four would measure exactly 20, so text whose width
    // would equal the limit is refused.
    EXPECT_EQ(Text(), "abc");   // four characters would measure 20
    edit->SetPixelLimit(0);
    EXPECT_EQ(edit->GetVisibleCount(), -1);
}

TEST_F(Edits, ShiftSelectsAndEditingReplacesTheSelection)
{
    Type("hello");
    Key(KEY_LEFT, true);
    Key(KEY_LEFT, true);
    // The caret started at 5, so two Shift+Lefts anchor the selection at 5 and move its other end
    // to 3.
    EXPECT_EQ(edit->GetSelectionStart(), 3);
    EXPECT_EQ(edit->GetSelectionEnd(), 5);
    Key(KEY_RIGHT, true);   // shrinks from the caret's end
    EXPECT_EQ(edit->GetSelectionStart(), 4);
    Key(8);
    EXPECT_EQ(Text(), "hell");
    // Backspace with a selection deletes only the selected 'o' and leaves the caret where the
    // selection began.
    EXPECT_EQ(edit->GetCaretPos(), 4);
    EXPECT_EQ(edit->GetSelectionEnd(), -1);
    Key(KEY_HOME);
    Key(KEY_END, true);
    Key(KEY_DELETE);
    EXPECT_EQ(Text(), "");
    Type("ab");
    Key(KEY_LEFT, true);
    Key(KEY_RIGHT, true);   // back to an empty selection, which is dropped
    EXPECT_EQ(edit->GetSelectionStart(), TEXT_NO_HIGHLIGHT);
    Key(KEY_LEFT, true);
    Key(KEY_LEFT);           // moving without Shift drops it
    EXPECT_EQ(edit->GetSelectionEnd(), -1);
}

TEST_F(Edits, TheWindowScrollsWithTheCaret)
{
    Type("abcdefghijkl");   // twelve characters, ten visible
    // Twelve characters with ten visible: a caret at 12 needs the window to start at 2.
    EXPECT_EQ(edit->GetScrollOffset(), 2);
    EXPECT_EQ(Shown(), "cdefghijkl");
    Key(KEY_HOME);
    EXPECT_EQ(Shown(), "abcdefghij");
    // Nine rights leave the caret at 9, inside the window [0, 10), so nothing scrolls.
    for (int i = 0; i < 9; ++i) Key(KEY_RIGHT);
    EXPECT_EQ(edit->GetScrollOffset(), 0);
    Key(KEY_RIGHT);   // onto the window's right edge
    // Caret 10 lies on the right edge, so the window moves to start at 1 and shows indices 1 to
    // 10.
    EXPECT_EQ(edit->GetScrollOffset(), 1);
    Key(KEY_END);
    EXPECT_EQ(edit->GetScrollOffset(), 2);
    Key(KEY_LEFT);
    for (int i = 0; i < 10; ++i) Key(KEY_LEFT);
    // From the end, eleven lefts bring the caret to 1. The window scrolls left only once the caret
    // passes its left edge at 2, so it ends at offset 1 with the caret on it.
    EXPECT_EQ(edit->GetScrollOffset(), 1);
    EXPECT_EQ(edit->GetCaretPos(), 1);
}

TEST_F(Edits, KeysForTheContainerArePassedOn)
{
    Key(KEY_ESCAPE);
    // Key 13 is passed on while EDIT_ACCEPT_CR is off.
    Key(13);
    Key(KEY_F1);
    Key('a' | KEY_CONTROL);
    EXPECT_EQ(container->passed, (std::vector<KeyCode>{KEY_ESCAPE, 13, KEY_F1, 'a' | KEY_CONTROL}));
    EXPECT_EQ(Text(), "");
    edit->SetEditFlag(EDIT_ACCEPT_CR, true);
    Type("a");
    Key(13);
    EXPECT_EQ(Text(), "a\r");
    container->passed.clear();
    edit->SetEditFlag(EDIT_PASS_ALL_KEYS, true);
    Key(KEY_ESCAPE);
    Type("b");
    // With EDIT_PASS_ALL_KEYS the container gets every key, yet 'b' is still typed into the text
    // and Escape is passed only once.
    EXPECT_EQ(container->passed, (std::vector<KeyCode>{KEY_ESCAPE, 'b'}));   // each once
    EXPECT_EQ(Text(), "a\rb");
    container->passed.clear();
    edit->SetEditState(false);   // not editing: every key goes to the container untouched
    Type("c");
    EXPECT_EQ(Text(), "a\rb");
    EXPECT_EQ(container->passed, (std::vector<KeyCode>{'c'}));
}

TEST_F(Edits, PasswordsShowAsterisksOnly)
{
    edit->SetEditFlag(EDIT_PASSWORD, true);
    Type("secret");
    EXPECT_EQ(Text(), "secret");
    // Only the display is masked, with one asterisk per character; GetString still returns the
    // real text.
    EXPECT_EQ(Shown(), "******");
}

TEST_F(Edits, SetStringNotifiesWithKeyZeroAndKeepsCharactersWhole)
{
    edit->SetString("\xC3\xA9t\xC3\xA9");
    // SetString notifies the parent with key 0 instead of a typed key.
    EXPECT_EQ(container->notices.back().c, 0);
    // Length counts characters: two 2-byte characters and 't' make 3 from 5 bytes.
    EXPECT_EQ(edit->Length(), 3);
    EXPECT_EQ(edit->GetCaretPos(), 3);
    Key(8);
    EXPECT_EQ(Text(), "\xC3\xA9t");
    Key(KEY_HOME);
    Key(KEY_DELETE);
    EXPECT_EQ(Text(), "t");
    edit->SetLengthLimit(2);
    edit->SetString("\xC3\xA9\xC3\xA9\xC3\xA9");
    // The limit of 2 counts characters: of six bytes, the first four (two whole characters) are
    // kept.
    EXPECT_EQ(Text(), "\xC3\xA9\xC3\xA9");   // cut to the limit between characters
    edit->Clear();
    EXPECT_EQ(Text(), "");
}

TEST_F(Edits, TheCaretFollowsTheIndexAndBlinks)
{
    QorSetTickSource(TestClock);
    // 8 is the caret's height. The result is a two-frame, 2-pixel-wide sprite that becomes a child
    // of the edit.
    ASSERT_EQ(edit->MakeCaret(8, 0xFF0000), 0);
    CxSprite* caret = edit->GetCaret();
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->GetNumFrames(), 2);
    EXPECT_EQ(caret->GetSize(), (CxSize{2, 8}));
    EXPECT_EQ(caret->GetParent(), edit);
    Type("abc");
    // Three 5-pixel characters put the caret at x 15, plus the caret offset (3, 3).
    EXPECT_EQ(caret->GetPosition(), (CxPoint{15 + 3, 3}));
    edit->SetCaretPos(1);
    EXPECT_EQ(caret->GetPosition(), (CxPoint{5 + 3, 3}));
    // A position past the end is clamped to the text length.
    edit->SetCaretPos(99);
    EXPECT_EQ(edit->GetCaretPos(), 3);

    edit->SetActive();
    EXPECT_TRUE(caret->IsVisible());
    ASSERT_NE(CxTimerManager::Get(), nullptr);
    // Each 260 ms step flips the caret to its other frame.
    gNow += 260;
    CxTimerManager::Get()->OnMainLoop();
    EXPECT_EQ(caret->GetCurFrame(), 1);
    gNow += 260;
    CxTimerManager::Get()->OnMainLoop();
    EXPECT_EQ(caret->GetCurFrame(), 0);
    edit->SetEditState(false);
    EXPECT_FALSE(caret->IsVisible());
    // Dropping the caret removes the blink timer too. It was the only timer, so the timer manager
    // itself is gone.
    edit->SetCaret(nullptr);
    EXPECT_EQ(edit->GetCaret(), nullptr);
    EXPECT_EQ(CxTimerManager::Get(), nullptr);   // the blink timer went with it
    // A zero height is refused.
    EXPECT_EQ(edit->MakeCaret(0, 0), ERR_INVALID_ARGUMENT);
}

TEST_F(Edits, TheMousePlacesTheCaretAndDragsASelection)
{
    Type("abcdef");
    // x 14 less the 3-pixel offset is 11 pixels, or 2.2 characters, which is nearest to index 2.
    // The press takes capture and makes the edit active.
    edit->OnLButtonDown(0, CxPoint{3 + 10 + 1, 4});   // nearest to the left edge of index 2
    EXPECT_EQ(edit->GetCaretPos(), 2);
    EXPECT_TRUE(edit->HasCapture());
    EXPECT_EQ(GetActiveObject(), edit);
    // x 25 gives 22 pixels, or 4.4 characters, so the caret moves to 4 and the selection runs from
    // the press point 2 to 4.
    edit->OnMouseMove(0, CxPoint{3 + 20 + 2, 4});
    EXPECT_EQ(edit->GetCaretPos(), 4);
    EXPECT_EQ(edit->GetSelectionStart(), 2);
    EXPECT_EQ(edit->GetSelectionEnd(), 4);
    // Dragging left of the text clamps to 0, and the selection flips to 0..2, still anchored at 2.
    edit->OnMouseMove(0, CxPoint{-50, 4});
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    EXPECT_EQ(edit->GetSelectionEnd(), 2);
    edit->OnLButtonUp(0, CxPoint{0, 4});
    EXPECT_FALSE(edit->HasCapture());
    Type("Z");
    EXPECT_EQ(Text(), "Zcdef");
    // A click past the end places the caret at the end, 5.
    edit->OnLButtonDown(0, CxPoint{500, 4});
    EXPECT_EQ(edit->GetCaretPos(), 5);
    gShift = true;
    // A Shift-click extends the selection from the caret at 5 to index 0 instead of moving the
    // anchor.
    edit->OnLButtonDown(0, CxPoint{3, 4});
    gShift = false;
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    EXPECT_EQ(edit->GetSelectionEnd(), 5);
    edit->OnLButtonUp(0, CxPoint{0, 4});
}

TEST_F(Edits, TheSelectionIsDrawnWhereItIsShown)
{
    constexpr CxPixel kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    CxDrawSurface target;
    target.Create(80, 30, 32);
    target.FillRect(nullptr, 0xFF000000);
    edit->SetColor(kRed);
    edit->SetHighlightColor(kBlue);
    edit->SetHighlightBkColor(0xFF000000);
    Type("abcdefghijkl");
    // With the window at offset 2, cells 0..9 show 'c' to 'l', so the selected 'l' is in cell 9.
    Key(KEY_LEFT, true);   // the 'l', shown last since the window scrolled by two
    PaintDirtyRects(&target, nullptr);
    // The edit sits at (5, 5); characters start 4 pixels in, 7 down (centred).
    auto inked = [&](int cell, CxPixel colour) {
        int32_t x = 5 + 4 + 5 * cell, y = 5 + 2;
        // Two sample points per cell must both show the colour, so one stray pixel cannot pass the
        // check.
        return target.GetPixel(x + 1, y + 1) == colour && target.GetPixel(x + 3, y + 4) == colour;
    };
    EXPECT_TRUE(inked(0, kRed));
    EXPECT_TRUE(inked(8, kRed));
    EXPECT_TRUE(inked(9, kBlue));
}
