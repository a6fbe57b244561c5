/*
 * Carries the game's main window from start to shutdown on top of the platform window layer.
 * OpenCycle reads size, place and depth from the options and makes the window. CreateScreen puts
 * an owned screen surface on that window. Step takes at most one platform message per frame and
 * hands it to HandleMessage, which turns it into the virtual On* calls. The screen must always go
 * before the window, so every path that destroys or remakes the window destroys the screen first.
 * Each move or resize of a plain window is written back to "Engine.Window" so the next start
 * reopens it there.
 */
#include "app/CxWindowApp.h"
#include "core/CxPaths.h"
#include "display/CxCursor.h"
#include "graphics/CxPal.h"
#include "graphics/CxScreenSelect.h"
#include "graphics/CxSurf.h"
#include "foundation/Qorstr.h"
#include "platform/window/PlatformWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
CxRect FromPlat(const PlatRect& r) { return CxRect{r.left, r.top, r.right, r.bottom}; }

struct SpecialKey {
    uint32_t virtualKey;
    KeyCode code;
};
// Keys with no character of their own, paired with the engine's codes; function keys are not
// listed because they are worked out as a range.
const SpecialKey kSpecialKeys[] = {
    {PVK_END, KEY_END}, {PVK_HOME, KEY_HOME}, {PVK_LEFT, KEY_LEFT}, {PVK_RIGHT, KEY_RIGHT}, {PVK_UP, KEY_UP},
    {PVK_DOWN, KEY_DOWN}, {PVK_INSERT, KEY_INSERT}, {PVK_DELETE, KEY_DELETE}, {PVK_PRIOR, KEY_PAGE_UP},
    {PVK_NEXT, KEY_PAGE_DOWN}, {PVK_SCROLL, KEY_SCROLL_LOCK}, {PVK_PAUSE, KEY_PAUSE}, {PVK_CONTROL, KEY_CONTROL},
};
}  // namespace

// A table entry overrides the F-key range when both match. For example, the virtual key of F3
// gives KEY_F1 + 2, and with Alt held KEY_F1 + 2 + KEY_ALT; a key found in neither place stays 0
// even with Alt.
KeyCode TranslateSpecialKey(uint32_t virtualKey, bool altHeld)
{
    KeyCode code = 0;
    if (virtualKey >= PVK_F1 && virtualKey <= PVK_F12) code = KEY_F1 + (virtualKey - PVK_F1);
    for (const SpecialKey& key : kSpecialKeys)
        if (key.virtualKey == virtualKey) code = key.code;
    if (code && altHeld) code += KEY_ALT;
    return code;
}

uint32_t VirtualKeyOfSpecialKey(KeyCode code)
{
    // KEY_CONTROL is matched exactly as it stands; any other code has its KEY_ALT bits masked off,
    // so F5 and Alt+F5 give the same virtual key.
    if (code != KEY_CONTROL) code &= ~KeyCode(KEY_ALT);
    if (code >= KEY_F1 && code <= KEY_F12) return PVK_F1 + (code - KEY_F1);
    for (const SpecialKey& key : kSpecialKeys)
        if (key.code == code) return key.virtualKey;
    return 0;
}

KeyCode TranslateCharacter(uint32_t character, bool altHeld, bool controlHeld)
{
    return MakeCharacterKeyCode(character, altHeld, controlHeld);
}

// ------------------------------------------------------------- lifetime
CxWindowApp::CxWindowApp(const CxAppInfo& info)
    : CxApp(info),
      initialRect_{info.x, info.y, info.x + info.width - 1, info.y + info.height - 1},
      depth_(info.depth),
      configFlags_(info.configFlags)
{
    // Until a window is made, the window rect is the requested one, with inclusive edges: x 0 and
    // width 640 give right 639.
    windowRect_ = initialRect_;
}

CxWindowApp::~CxWindowApp()
{
    // The screen goes first because it lives on the window; the owned palette is freed last.
    DestroyScreen();
    DestroyMainWindow();
    delete palette_;
}

bool CxWindowApp::HasWindow() const { return PlatWindowExists(); }

// ------------------------------------------------------------- cycle
void CxWindowApp::OpenCycle()
{
    // Desktop metrics must be known before FittingWindowSize below compares against them.
    QueryScreenMetrics();
    CxApp::OpenCycle();
    // The options entry wins over the built-in flag, and the flag supplies the default when the
    // entry is absent.
    bool custom = ReadInt("Engine", "UseCustomCursor", (configFlags_ & WINCFG_CUSTOM_CURSOR) ? 1 : 0) != 0;
    configFlags_ = custom ? (configFlags_ | WINCFG_CUSTOM_CURSOR) : (configFlags_ & ~uint32_t(WINCFG_CUSTOM_CURSOR));

    CxRect rect;
    // Rect sets the defaults, and Position and Size each override their half. For example,
    // Position 10, 20 with Size 800, 600 gives {10, 20, 809, 619}.
    GetRect("Engine.Window", "Rect", &rect, initialRect_);
    CxPoint position;
    GetPoint("Engine.Window", "Position", &position, CxPoint{rect.left, rect.top});
    CxPoint size;
    GetPoint("Engine.Window", "Size", &size, CxPoint{rect.Width(), rect.Height()});
    size = FittingWindowSize(size);
    rect = CxRect{position.x, position.y, position.x + size.x - 1, position.y + size.y - 1};
    depth_ = ReadInt("Engine.Window", "Depth", GetInfo().depth);
    // A depth of 0 or less means the desktop's own depth; any other value outside 8/16/24/32, such
    // as 15, is reported and replaced by it.
    if (depth_ < 1) depth_ = screenDepth_;
    if (depth_ != 8 && depth_ != 16 && depth_ != 24 && depth_ != 32) {
        Print("The window depth %d in %s is not one a screen has: the display's %d is used\n", int(depth_),
              GetInfo().optionsFile, int(screenDepth_));
        depth_ = screenDepth_;
    }

    // The window is shown only when it was made (0) and the hidden flag is off.
    if (CreateMainWindow(rect) == 0 && !(configFlags_ & WINCFG_HIDDEN)) ShowMainWindow();
    // Restores the desktop full screen chosen by ToggleFullScreen, but only when the exclusive
    // full-screen flag is not set.
    if (HasWindow() && !(configFlags_ & WINCFG_FULL_SCREEN) && ReadInt("Engine.Window", "FullScreen", 0) != 0)
        PlatWindowSetFullScreen(true);
}

// The cursor system starts with the screen's depth when one is open.
void CxWindowApp::StartCycle()
{
    // With no screen open yet, the configured window depth is used.
    CxDrawSurface* surface = screen_ ? screen_->GetSurface() : nullptr;
    int depth = surface ? surface->GetDepth() : depth_;
    InitCursors((configFlags_ & WINCFG_CUSTOM_CURSOR) != 0, depth, GetDisplay16BitFormat());   // selects cursor 0
}

void CxWindowApp::RunCycle() { CxApp::RunCycle(); }
void CxWindowApp::StopCycle() { ShutdownCursors(); }

void CxWindowApp::CloseCycle()
{
    DestroyScreen();
    DestroyMainWindow();
    // Nulled so that the destructor's later delete does nothing.
    delete palette_;
    palette_ = nullptr;
    CxApp::CloseCycle();
}

int CxWindowApp::Step()
{
    // Returns 1 to end the main loop and 0 to go on. A pending quit signal ends it before any
    // message is read.
    if (TakeQuitSignal()) return 1;
    PlatMessage message;
    if (PlatPeekMessage(&message)) {
        if (message.type == PMSG_QUIT) return 1;
        HandleMessage(message);
    }
    // While minimised, the message is still handled but the idle step is skipped.
    if (!(stateFlags_ & WINSTATE_MINIMISED)) RunIdleStep();
    return 0;
}

void CxWindowApp::RepostQuitMessage() { PlatPostQuit(); }

// A quit request from the system ends a modal loop; it goes back into the
// queue so that the main loop ends too, instead of the game running on after
// the dialog answered for nobody.
int CxWindowApp::RunModalFrame()
{
    int code = CxApp::RunModalFrame();
    if (code) RepostQuitMessage();
    return code;
}

// ------------------------------------------------------------- the window
// A size the display cannot show (a hand-edited options file, a monitor
// changed since) gives way to the largest display mode that fits, with one
// line saying so, instead of a window that cannot be made.
CxPoint CxWindowApp::FittingWindowSize(CxPoint wanted) const
{
    // The screen counts as known only when both desktop sides are positive.
    bool known = screenWidth_ > 0 && screenHeight_ > 0;
    // A positive size is kept as asked when it fits the desktop, or when the desktop size is
    // unknown.
    if (wanted.x > 0 && wanted.y > 0 && (!known || (wanted.x <= screenWidth_ && wanted.y <= screenHeight_)))
        return wanted;
    constexpr int kModes = 64;
    int32_t widths[kModes], heights[kModes], depths[kModes];
    int count = PlatDisplayModes(widths, heights, depths, kModes);
    // The starting candidate is the application's built-in size clipped to the desktop, or
    // unclipped when the desktop is unknown.
    CxPoint best{std::min(GetInfo().width, screenWidth_), std::min(GetInfo().height, screenHeight_)};
    if (!known) best = CxPoint{GetInfo().width, GetInfo().height};
    // The loop runs over at most kModes entries, and not at all when the count is 0 or less.
    for (int i = 0; i < std::min(count, kModes); ++i) {
        bool fits = widths[i] <= screenWidth_ && heights[i] <= screenHeight_;
        // Keeps the fitting mode with the largest area, with areas multiplied in 64 bits. For
        // example, on a 1366x768 desktop with a built-in 1024x768, a listed 1280x720 mode (921600)
        // beats 786432.
        if (fits && int64_t(widths[i]) * heights[i] > int64_t(best.x) * best.y) best = CxPoint{widths[i], heights[i]};
    }
    Print("The window size %dx%d in %s does not fit the display: %dx%d is used\n", int(wanted.x), int(wanted.y),
          GetInfo().optionsFile, int(best.x), int(best.y));
    return best;
}

int CxWindowApp::QueryScreenMetrics()
{
    PlatDesktopSize(&screenWidth_, &screenHeight_, &screenDepth_);
    return 0;
}

int CxWindowApp::CreateMainWindow(const CxRect& requested)
{
    // The old window, and with it the screen, is destroyed before a new one is made.
    DestroyMainWindow();
    CxRect rect = requested;
    windowRect_ = rect;
    // The palette is made once and then kept across window re-creations.
    if (!palette_) palette_ = new CxOSPalette;

    bool directDraw = ReadInt("Engine", "UseDirectDraw", (configFlags_ & WINCFG_DIRECTDRAW) ? 1 : 0) != 0;
    configFlags_ = directDraw ? (configFlags_ | WINCFG_DIRECTDRAW) : (configFlags_ & ~uint32_t(WINCFG_DIRECTDRAW));
    if (directDraw) {
        CxString required = ReadString("Engine.DirectX", "RequiredVersion", "");
        char installed[32];
        QueryMachineInfo(MACHINE_DIRECTX_VERSION, installed);
        // The check runs only when the options name a required version; an empty entry skips it.
        if (!required.IsEmpty() && IsDirectXTooOld(installed, required)) {
            configFlags_ &= ~uint32_t(WINCFG_DIRECTDRAW);
            Error(ERR_DIRECTX, "The version of DirectX installed on your machine is too old.  This game requires "
                               "DirectX v7.0a or higher.  The game will now quit.");
            Quit();
        }
    }
    bool full = ReadInt("Engine", "FullScreen", (configFlags_ & WINCFG_FULL_SCREEN) ? 1 : 0) != 0;
    configFlags_ = full ? (configFlags_ | WINCFG_FULL_SCREEN) : (configFlags_ & ~uint32_t(WINCFG_FULL_SCREEN));
    // Full screen ignores the requested rect and covers the whole desktop: 1920x1080 gives {0, 0,
    // 1919, 1079}.
    if (full) rect = CxRect{0, 0, screenWidth_ - 1, screenHeight_ - 1};

    // A caption needs the caption flag, no full screen, and a window narrower and shorter than the
    // desktop. Resizing and dropped files both also need the caption.
    bool smaller = rect.Width() < screenWidth_ && rect.Height() < screenHeight_;
    bool caption = (configFlags_ & WINCFG_CAPTION) && smaller && !full;
    PlatWindowDesc desc;
    desc.title = GetName();
    desc.x = rect.left;
    desc.y = rect.top;
    desc.width = rect.Width();
    desc.height = rect.Height();
    desc.fullScreen = full;
    desc.decorated = caption;
    desc.resizable = caption && (configFlags_ & WINCFG_RESIZABLE);
    desc.acceptDrops = caption && (configFlags_ & WINCFG_DROP_FILES);
    desc.centred = (configFlags_ & WINCFG_CENTRED) != 0;
    desc.hidden = true;   // shown by ShowMainWindow, as the cycle decides
    char title[256];
    // The title is converted to system text in a 256-byte buffer, and that replaces the plain name
    // set above.
    ToSystemText(title, GetName(), sizeof title);
    desc.title = title;
    // On failure, windowRect_ keeps the requested rect.
    if (!PlatWindowCreate(desc)) {
        Error(ERR_UNKNOWN, "Unable to CreateWindow(%s)", GetName());
        return ERR_UNKNOWN;
    }
    // The stored rects come from the window as actually made, which may differ from the request.
    RecordRectangles();
    return 0;
}

// The screen lives on the window: it goes first, never left pointing at a
// window that is gone (SetWindowRect makes a new window under a live screen).
void CxWindowApp::DestroyMainWindow()
{
    DestroyScreen();
    // Without a window, only the screen teardown above applies.
    if (!PlatWindowExists()) return;
    // Mouse capture is released and its state bit cleared before the window goes, so no stale
    // capture stays recorded.
    PlatCaptureMouse(false);
    SetStateBit(WINSTATE_CAPTURED, false);
    PlatWindowDestroy();
}

void CxWindowApp::RecordRectangles()
{
    windowRect_ = FromPlat(PlatWindowRect());
    clientRect_ = FromPlat(PlatClientRect());
}

// ------------------------------------------------------------- placement
// The window opens where and as large as the player left it: each move and
// resize of a plain window is kept in "Engine.Window" (Position, Size), which
// OpenCycle reads.  A maximised or full-screen window keeps the size it
// goes back to.  The shipped exclusive full screen ("Engine" / "FullScreen")
// is another thing: it opens the screen in a display mode of its own.
void CxWindowApp::RememberPlacement()
{
    // Full-screen, maximised and minimised states are not recorded, so the stored values stay
    // those of the plain window to return to.
    if (!HasWindow() || (configFlags_ & WINCFG_FULL_SCREEN) || PlatWindowIsFullScreen() || PlatWindowIsMaximized() ||
        PlatWindowIsMinimized())
        return;
    int32_t x = 0, y = 0;
    PlatWindowPosition(&x, &y);
    KeepPair("Position", x, y);
    // The size stored is the client size, and only when it is positive.
    if (clientRect_.Width() > 0 && clientRect_.Height() > 0) KeepPair("Size", clientRect_.Width(), clientRect_.Height());
}

// Written only when it changed, so that an unmoved window leaves the
// options as they were.
void CxWindowApp::KeepPair(const char* key, int32_t a, int32_t b)
{
    CxPoint now;
    // The default is one off in x, so a missing entry can never match and is always written. For
    // example, the window at 100, 50 with no entry compares 99, 50 and writes "100, 50".
    if (GetPoint("Engine.Window", key, &now, CxPoint{a - 1, b}) == 0 && now.x == a && now.y == b) return;
    char text[32];
    snprintf(text, sizeof text, "%d, %d", int(a), int(b));
    SetString("Engine.Window", key, text);
}

void CxWindowApp::ToggleFullScreen()
{
    if (!HasWindow() || (configFlags_ & WINCFG_FULL_SCREEN)) return;   // an exclusive screen has no window to go back to
    bool on = !PlatWindowIsFullScreen();
    // The client size is saved before going full, so it can be restored afterwards.
    if (on) windowedSize_ = CxSize{clientRect_.Width(), clientRect_.Height()};
    // If the platform refuses the change, nothing is resized or stored.
    if (!PlatWindowSetFullScreen(on)) return;
    // Not every video driver gives the window its old size back by itself.
    if (!on && windowedSize_.width > 0 && windowedSize_.height > 0)
        PlatWindowSetSize(windowedSize_.width, windowedSize_.height);
    SetInt("Engine.Window", "FullScreen", on ? 1 : 0);
}

int CxWindowApp::ShowMainWindow()
{
    // Like the four calls below, this does nothing and returns the stored error code while one is
    // set.
    if (errorCode_) return errorCode_;
    PlatWindowShow();
    return 0;
}

int CxWindowApp::HideMainWindow()
{
    if (errorCode_) return errorCode_;
    PlatWindowHide();
    return 0;
}

int CxWindowApp::MinimizeMainWindow()
{
    if (errorCode_) return errorCode_;
    PlatWindowMinimize();
    return 0;
}

int CxWindowApp::MaximizeMainWindow()
{
    if (errorCode_) return errorCode_;
    PlatWindowMaximize();
    return 0;
}

int CxWindowApp::RestoreMainWindow()
{
    if (errorCode_) return errorCode_;
    PlatWindowRestore();
    return 0;
}

void CxWindowApp::CenterMainWindow()
{
    // Centres using the client size, not the outer window size: on a 1920-wide desktop with an
    // 800-wide client, x is 560.
    MoveMainWindow((screenWidth_ - GetClientWidth()) / 2, (screenHeight_ - GetClientHeight()) / 2);
}

void CxWindowApp::MoveMainWindow(int32_t x, int32_t y)
{
    PlatWindowMove(x, y);
    // The stored rects are refreshed from the window after the move.
    RecordRectangles();
}

void CxWindowApp::SetWindowRect(const CxRect& rect, int32_t depth)
{
    // The new depth is stored first. Making the window destroys any open screen, and the return
    // code of CreateMainWindow is ignored here.
    depth_ = depth;
    CreateMainWindow(rect);
    if (!(configFlags_ & WINCFG_HIDDEN)) ShowMainWindow();
}

// ------------------------------------------------------------- screen and palette
int CxWindowApp::CreateScreen(int32_t width, int32_t height, int32_t depth)
{
    DestroyScreen();
    CxScreenSettings settings = ReadScreenSettings(*this, (configFlags_ & WINCFG_DIRECTDRAW) != 0);
    CxScreenOpenParams params;
    params.window = PlatWindowNativeHandle();
    params.width = width;
    params.height = height;
    params.depth = depth;
    // The screen is windowed unless the exclusive full-screen flag is set.
    params.windowed = !(configFlags_ & WINCFG_FULL_SCREEN);
    CxScreenKind kind = SCREEN_NONE;
    screen_ = SelectScreen(settings, params, palette_, DefaultScreenMakers(), &kind);
    // Returns whatever Error gives back for the failure.
    if (!screen_) return Error(ERR_UNKNOWN, "Could not create a screen of %dx%d", int(width), int(height));
    bool exclusive = screen_->IsExclusive();
    // Exactly one of the two screen-kind bits is set while a screen is open; DestroyScreen clears
    // both.
    SetStateBit(WINSTATE_WINDOWED_SCREEN, !exclusive);
    SetStateBit(WINSTATE_EXCLUSIVE_SCREEN, exclusive);
    return 0;
}

void CxWindowApp::DestroyScreen()
{
    if (!screen_) return;
    // The screen is closed before it is deleted, and the pointer is nulled so that a second call
    // does nothing.
    screen_->Close();
    delete screen_;
    screen_ = nullptr;
    SetStateBit(WINSTATE_WINDOWED_SCREEN, false);
    SetStateBit(WINSTATE_EXCLUSIVE_SCREEN, false);
}

// A different palette replaces (and destroys) the old one; the screen shows
// it and the whole window is drawn again.
void CxWindowApp::SetPalette(CxOSPalette* palette)
{
    // Passing the current palette again deletes nothing, and the manager owns the one passed.
    if (palette != palette_) delete palette_;
    palette_ = palette;
    if (screen_) screen_->SetPalette(palette_);
    InvalidateArea(nullptr);
}

void CxWindowApp::FlushPaintMessages() { PlatFlushMessages(); }

void CxWindowApp::InvalidateArea(const CxRect* rect)
{
    PlatMessage paint;
    paint.type = PMSG_PAINT;
    // A null rect means the whole client area. The paint request is queued, and later comes back
    // through HandleMessage to OnPaint if the area is not empty.
    CxRect area = rect ? *rect : clientRect_;
    paint.area = PlatRect{area.left, area.top, area.right, area.bottom};
    PlatPostMessage(paint);
}

void CxWindowApp::EnableMouseInput(bool on) { SetStateBit(WINSTATE_MOUSE_INPUT, on); }

// ------------------------------------------------------------- messages
int CxWindowApp::HandleMessage(const PlatMessage& m)
{
    switch (m.type) {
    case PMSG_MOVE:
        OnMove(CxPoint{m.x, m.y});
        RecordRectangles();
        // The rects are refreshed before the placement is saved, because RememberPlacement reads
        // clientRect_.
        RememberPlacement();
        break;
    case PMSG_SIZE:
        // The minimised bit comes from each size message; it gates the idle step in Step.
        SetStateBit(WINSTATE_MINIMISED, m.minimized);
        if (!m.minimized) {
            RecordRectangles();
            RememberPlacement();
            // OnSize fires only for a windowed screen and a positive size.
            if ((stateFlags_ & WINSTATE_WINDOWED_SCREEN) && m.x > 0 && m.y > 0) OnSize(CxSize{m.x, m.y});
        }
        break;
    case PMSG_ACTIVATE:
        SetStateBit(WINSTATE_MINIMISED, m.minimized);
        if (m.active) OnActivate();
        else OnDeactivate();
        break;
    case PMSG_PAINT: {
        CxRect area{m.area.left, m.area.top, m.area.right, m.area.bottom};
        if (!area.IsEmpty()) OnPaint(area);
        break;
    }
    case PMSG_CLOSE:
        Quit();
        break;
    case PMSG_ACTIVATEAPP:
        OnActivateApp(m.active);
        break;
    case PMSG_KEYDOWN:
    case PMSG_SYSKEYDOWN:
        // Key down reports special keys only; printable keys arrive through the character messages
        // below.
        if (KeyCode code = TranslateSpecialKey(m.virtualKey, m.altHeld)) OnKeyDown(code, int(m.repeatCount));
        break;
    case PMSG_KEYUP:
    case PMSG_SYSKEYUP: {
        KeyCode code = TranslateSpecialKey(m.virtualKey, m.altHeld);
        // On key up, virtual keys 32 to 126 that are not special are translated as characters, so
        // a release can pair with the character's press.
        if (!code && m.virtualKey >= 32 && m.virtualKey <= 126)
            code = TranslateCharacter(m.virtualKey, m.altHeld, m.controlHeld);
        if (code) OnKeyUp(code, int(m.repeatCount));
        break;
    }
    case PMSG_CHAR:
    case PMSG_SYSCHAR:
        OnKeyDown(TranslateCharacter(m.character, m.altHeld, m.controlHeld), int(m.repeatCount));
        break;
    case PMSG_TIMER:
        // A timer that carries a callback goes to the callback, not to OnTimer.
        if (m.timerCallback) m.timerCallback(m.timerId);
        else OnTimer(m.timerId);
        break;
    case PMSG_DROPFILES: {
        CxLinkedList<CxString> paths;
        char converted[1024];
        // One path per message, converted into a 1024-byte buffer; an empty result calls nothing.
        FromSystemText(converted, m.droppedPath, sizeof converted);
        if (converted[0]) paths.AddTail(CxString(converted));
        if (!paths.IsEmpty()) OnDropFiles(paths);
        break;
    }
    case PMSG_USER:
        OnUserMessage(m.userValue);
        break;
    default:
        // Every other message type goes to the mouse dispatcher, which ignores types it does not
        // know.
        DispatchMouse(m);
    }
    return 0;
}

void CxWindowApp::DispatchMouse(const PlatMessage& m)
{
    // While mouse input is switched off, mouse messages are dropped.
    if (!(stateFlags_ & WINSTATE_MOUSE_INPUT)) return;
    CxPoint point{m.x, m.y};
    bool rightIsLeft = (configFlags_ & WINCFG_RIGHT_IS_LEFT) != 0;
    switch (m.type) {
    case PMSG_MOUSEMOVE:
        // If the system cursor was shown, the next move hides it again and clears the flag.
        if (cursorShownForFrame_) {
            PlatShowSystemCursor(false);
            cursorShownForFrame_ = false;
        }
        OnMouseMove(m.keyState, point);
        break;
    case PMSG_LBUTTONDOWN: OnLButtonDown(m.keyState, point); break;
    case PMSG_LBUTTONUP: OnLButtonUp(m.keyState, point); break;
    case PMSG_LBUTTONDBLCLK: OnLButtonDblClk(m.keyState, point); break;
    case PMSG_MBUTTONDOWN: OnMButtonDown(m.keyState, point); break;
    case PMSG_MBUTTONUP: OnMButtonUp(m.keyState, point); break;
    case PMSG_MBUTTONDBLCLK: OnMButtonDblClk(m.keyState, point); break;
    // With the swap flag, right-button events become left ones. The middle button and the left
    // button are never remapped.
    case PMSG_RBUTTONDOWN:
        if (rightIsLeft) OnLButtonDown(m.keyState, point);
        else OnRButtonDown(m.keyState, point);
        break;
    case PMSG_RBUTTONUP:
        if (rightIsLeft) OnLButtonUp(m.keyState, point);
        else OnRButtonUp(m.keyState, point);
        break;
    case PMSG_RBUTTONDBLCLK:
        if (rightIsLeft) OnLButtonDblClk(m.keyState, point);
        else OnRButtonDblClk(m.keyState, point);
        break;
    // The wheel delta is counted in notches of 120 by integer division: 240 gives 2, and 60 gives
    // 0.
    case PMSG_MOUSEWHEEL: OnMouseWheel(m.keyState, point, m.wheelDelta / 120); break;
    default: break;
    }
}
