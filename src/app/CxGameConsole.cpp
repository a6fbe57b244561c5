/*
 * A drop-down command console: a dialog holding an output list, a scroll bar and an input line,
 * with its command history and stored output kept in state_, which is built on a CxOptions. Create
 * lays out the three parts and makes the console the print listener, so printed text reaches
 * Print, which splits it into lines and trims the list to state_.MaxOutput. Enter runs the input
 * line through state_.Execute with RunCommand, which hands the text to the application's script
 * engine. CreateGameConsole builds one from the "Engine.Game" options, and ToggleGameConsole shows
 * or hides it.
 */
#include "app/CxGameConsole.h"
#include "app/CxApp.h"
#include "core/CxOptions.h"
#include "display/CxDisplayTree.h"
#include "script/CxLuaEngine.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int32_t kMargin = 5;
constexpr int32_t kBarWidth = 16;
constexpr int32_t kInputHeight = 20;
constexpr KeyCode kControlC = ('C' + 64) | KEY_CONTROL;
constexpr KeyCode kControlLowerC = ('c' + 64) | KEY_CONTROL;
constexpr KeyCode kEnter = 13;

// One pointer only: the console whose Create finished last receives prints, and the destructor
// clears it only while it still points at that console.
CxGameConsole* gConsole = nullptr;

void PrintToConsole(const char* text)
{
    if (gConsole) gConsole->Print(text);
}

int RunCommand(const char* text)
{
    CxApp* app = CxApp::GetApp();
    CxLuaEngine* engine = app ? app->GetScriptEngine() : nullptr;
    // Without an application or script engine the command fails with ERR_SCRIPTING.
    return engine ? engine->RunString(text) : ERR_SCRIPTING;
}

// A null options pointer falls back to the application, which is itself a CxOptions.
CxOptions* OptionsOrApp(CxOptions* options) { return options ? options : CxApp::GetApp(); }
}  // namespace

CxGameConsole::CxGameConsole(CxOptions* options) : state_(OptionsOrApp(options))
{
    state_.SetEcho(false);   // the console echoes into its own list
}

CxGameConsole::~CxGameConsole()
{
    if (gConsole == this) {
        gConsole = nullptr;
        SetPrintListener(nullptr);
    }
}

int CxGameConsole::Create(int32_t x, int32_t y, int32_t w, int32_t h, CxDisplayObject* parent, int32_t controlId)
{
    CxCommonDialog::Create(x, y, w, h, parent, controlId);
    // If the dialog failed, the parts are not made and the console never becomes the print
    // listener.
    if (errorCode_) return errorCode_;
    // For w=640, h=200: output at (5,5) sized 610x167, bar at x=618 and 16 wide, input at (5,174)
    // sized 630x20.
    output_.Create(kMargin, kMargin, w - 30, h - 33, this, 1);
    output_.Paint();
    bar_.Create(w - 6 - kBarWidth, kMargin, kBarWidth, h - 33, this, 2);
    bar_.Paint();
    input_.Create(kMargin, h - 6 - kInputHeight, w - 10, kInputHeight, this, 3);
    input_.CreateCaret(kInputHeight - 6, 0);
    input_.Paint();
    SyncScrollBar();
    gConsole = this;
    SetPrintListener(PrintToConsole);
    return errorCode_;
}

// ------------------------------------------------------------- showing
int CxGameConsole::Show()
{
    CxDisplayObject* active = GetActiveObject();
    // The input line itself is never saved as the focus to return to, so a second Show does not
    // lose the earlier one.
    if (active != &input_) previousFocus_ = active;
    input_.SetActive();
    return CxCommonDialog::Show();
}

int CxGameConsole::Hide()
{
    // Focus is handed back only when it is still on the input line; if it moved elsewhere it stays
    // there.
    if (GetActiveObject() == &input_) {
        // The saved object may have left the tree while the console was open; then nothing is made
        // active.
        if (IsInDisplayTree(previousFocus_)) previousFocus_->SetActive();
        else displaytree::SetActive(nullptr);
    }
    previousFocus_ = nullptr;
    return CxCommonDialog::Hide();
}

// ------------------------------------------------------------- output
void CxGameConsole::Print(const char* text)
{
    if (!text || printing_) return;   // a print caused by printing would recurse
    printing_ = true;
    size_t length = std::strlen(text);
    // Only one trailing newline is dropped, so "a\nb\n" gives two lines, not a third empty one.
    if (length > 0 && text[length - 1] == '\n') --length;
    CxString whole;
    whole.Append(text, int(length));
    // The state gets the whole text once, before it is split into display lines.
    state_.Print(whole.Text());
    for (const char* start = whole.Text();;) {
        const char* end = std::strchr(start, '\n');
        CxString line;
        line.Append(start, int(end ? end - start : int(std::strlen(start))));
        output_.AddTextLast(line.Text());
        if (!end) break;
        start = end + 1;
    }
    while (output_.GetCount() > state_.MaxOutput()) output_.RemoveItem(0);
    output_.ScrollToBottom();
    SyncScrollBar();
    printing_ = false;
}

void CxGameConsole::ClearOutput()
{
    state_.ClearOutput();
    output_.RemoveAll();
    output_.Layout();
    SyncScrollBar();
}

void CxGameConsole::SyncScrollBar()
{
    // With 50 lines and 10 visible the range is 0 to 40; fewer lines than visible give 0 to 0.
    bar_.SetRange(0, std::max(0, output_.GetCount() - std::max(0, output_.GetVisibleCount())));
    bar_.SetScrollPosition(output_.GetTopIndex());
}

// ------------------------------------------------------------- commands
void CxGameConsole::Execute(const char* command)
{
    if (!command || !*command) return;
    CxString text(command);   // the input line is cleared while it runs
    if (echo_) Print(text.Text());
    state_.Execute(text.Text(), RunCommand);
}

void CxGameConsole::ShowCommand(const CxString& command)
{
    input_.SetString(command.Text());
    input_.SetCaretPos(command.GetLength());
}

void CxGameConsole::OnKeyDown(KeyCode key, uint32_t flags)
{
    switch (key) {
    case kEnter: {
        CxString command(input_.GetString());
        // Cleared before the command runs, which is why Execute works on its own copy.
        input_.Clear();
        Execute(command.Text());
        return;
    }
    case KEY_ESCAPE: Hide(); return;
    // The history entry replaces the input line, with the caret placed at its end.
    case KEY_UP: ShowCommand(state_.Navigate(-1)); return;
    case KEY_DOWN: ShowCommand(state_.Navigate(1)); return;
    case kControlC:
    case kControlLowerC: ClearOutput(); return;
    default: break;
    }
    // The input line hands back the keys it does not take: those climb on.
    if (forwarding_) return CxCommonDialog::OnKeyDown(key, flags);
    // When the input line hands an unused key back to this console, this method is entered again
    // with forwarding_ set, so the key goes on to the dialog instead of back to the input line,
    // which would loop.
    forwarding_ = true;
    input_.OnKeyDown(key, flags);
    forwarding_ = false;
}

CxDisplayObject* CxGameConsole::OnMouseWheel(uint32_t, CxPoint, int notches)
{
    // A positive count scrolls up by that many lines, a negative one down.
    if (notches > 0) output_.ScrollUpBy(notches);
    else if (notches < 0) output_.ScrollDownBy(-notches);
    SyncScrollBar();
    // Returning the console marks the wheel event as taken.
    return this;
}

void CxGameConsole::OnNotify(int32_t kind, CxDisplayObject* sender, int32_t code, int32_t extra)
{
    // The bar's new position becomes the output's top line.
    if (sender == &bar_ && kind == NOTIFY_SCROLL) return output_.SetTop(code);
    // Other notices from the console's own parts are swallowed rather than passed to the dialog.
    if (sender == &output_ || sender == &input_ || sender == &bar_) return;   // the console's own parts
    CxCommonDialog::OnNotify(kind, sender, code, extra);
}

// ------------------------------------------------------------- the application's console
CxGameConsole* CreateGameConsole(CxOptions& options, int32_t width)
{
    // Missing option reads as 0, so the console is off unless enabled.
    if (options.ReadInt("Engine.Game", "AllowCommandConsole", 0) == 0) return nullptr;
    int32_t height = options.ReadInt("Engine.Game", "CommandConsoleHeight", 200);
    CxDisplayObject* root = GetRootObject();
    // Without a root the height only has to be positive.
    int32_t tallest = root ? root->GetHeight() : height;
    // A height of 250 under a root 240 tall is refused with "not between 1 and 240".
    if (width <= 0 || height <= 0 || height > tallest) {   // a setting to mend, not a lack of memory
        ReportError(ERR_INVALID_ARGUMENT, "Could not create the Command Console: \"CommandConsoleHeight\" is %d, "
                    "not between 1 and %d", int(height), int(tallest));
        return nullptr;
    }
    auto* console = new CxGameConsole(&options);
    console->SetZOrder(Z_FRONT);
    // A failed Create deletes the console and is reported as out of memory.
    if (console->Create(0, 0, width, height, root, 0) != 0) {
        delete console;
        ReportError(ERR_OUT_OF_MEMORY, "Could not create the Command Console");
        return nullptr;
    }
    return console;
}

bool ToggleGameConsole(CxGameConsole* console, KeyCode key)
{
    // Only the backquote and tilde keys toggle; false tells the caller the key is still unhandled.
    if (!console || (key != '`' && key != '~')) return false;
    if (console->IsVisible()) console->Hide();
    else console->Show();
    return true;
}
