/*
 * Wraps one SDL2 window and turns SDL events into a queue of Windows-style PlatMessage records.
 * All state lives in the function-local WindowState that State() returns. PlatPeekMessage polls
 * SDL only while that queue is empty, and passes each event to Translate. Translate hands it to
 * the window, key, text or mouse helpers, which push zero or more messages, and callers then take
 * the oldest one. PlatWindowCreate starts video itself if needed, and messages posted by the game
 * share the same first-in, first-out queue as translated ones.
 */
#include "platform/window/PlatformWindow.h"
#include "platform/window/PlatformCursor.h"

#include <SDL.h>
#include <cctype>
#include <cstring>
#include <deque>

namespace {
// videoStarted guards the calls that need SDL's video and events subsystems; window is null
// whenever no window exists, and each window wrapper below tests it.
struct WindowState {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    std::deque<PlatMessage> queue;      // messages made from SDL events, oldest first
    bool cursorShown = true;
    // SetError copies with SDL_strlcpy, so a longer reason is cut at 255 bytes and stays
    // terminated.
    char lastError[256] = {};
};

WindowState& State()
{
    // Built on first call, so any function can reach it no matter how other units' statics are set
    // up.
    static WindowState state;
    return state;
}

// A null text is stored as the empty string.
void SetError(const char* text) { SDL_strlcpy(State().lastError, text ? text : "", sizeof State().lastError); }

struct KeyPair {
    SDL_Keycode sdl;
    uint32_t vk;
};
// Searched in both directions by a linear scan. Several SDL keys share one virtual key (both
// Shifts, both Enters), so the reverse lookup returns the first listed: PVK_SHIFT gives
// SDLK_LSHIFT. F2 to F11 are offsets from PVK_F1.
const KeyPair kKeys[] = {
    {SDLK_BACKSPACE, PVK_BACK}, {SDLK_TAB, PVK_TAB}, {SDLK_RETURN, PVK_RETURN}, {SDLK_KP_ENTER, PVK_RETURN},
    {SDLK_LSHIFT, PVK_SHIFT}, {SDLK_RSHIFT, PVK_SHIFT}, {SDLK_LCTRL, PVK_CONTROL}, {SDLK_RCTRL, PVK_CONTROL},
    {SDLK_LALT, PVK_MENU}, {SDLK_RALT, PVK_MENU}, {SDLK_PAUSE, PVK_PAUSE}, {SDLK_ESCAPE, PVK_ESCAPE},
    {SDLK_SPACE, PVK_SPACE}, {SDLK_PAGEUP, PVK_PRIOR}, {SDLK_PAGEDOWN, PVK_NEXT}, {SDLK_END, PVK_END},
    {SDLK_HOME, PVK_HOME}, {SDLK_LEFT, PVK_LEFT}, {SDLK_UP, PVK_UP}, {SDLK_RIGHT, PVK_RIGHT},
    {SDLK_DOWN, PVK_DOWN}, {SDLK_INSERT, PVK_INSERT}, {SDLK_DELETE, PVK_DELETE}, {SDLK_SCROLLLOCK, PVK_SCROLL},
    {SDLK_F1, PVK_F1}, {SDLK_F2, PVK_F1 + 1}, {SDLK_F3, PVK_F1 + 2}, {SDLK_F4, PVK_F1 + 3}, {SDLK_F5, PVK_F1 + 4},
    {SDLK_F6, PVK_F1 + 5}, {SDLK_F7, PVK_F1 + 6}, {SDLK_F8, PVK_F1 + 7}, {SDLK_F9, PVK_F1 + 8},
    {SDLK_F10, PVK_F1 + 9}, {SDLK_F11, PVK_F1 + 10}, {SDLK_F12, PVK_F12},
};

// The table wins first. Lower-case letter keycodes are then raised, so 'q' (0x71) gives 0x51.
// Other printable ASCII keycodes pass unchanged, such as '1' giving 0x31, and anything else gives
// 0.
uint32_t VirtualKeyOf(SDL_Keycode key)
{
    for (const KeyPair& pair : kKeys)
        if (pair.sdl == key) return pair.vk;
    if (key >= 'a' && key <= 'z') return uint32_t(key - 'a' + 'A');
    if (key >= 32 && key < 127) return uint32_t(key);
    return 0;
}

// Reverses VirtualKeyOf: table first, then 'A' to 'Z' are lowered; any other number is used as a
// keycode unchanged, so 0x31 gives '1'.
SDL_Keycode KeycodeOf(uint32_t vk)
{
    for (const KeyPair& pair : kKeys)
        if (pair.vk == vk) return pair.sdl;
    if (vk >= 'A' && vk <= 'Z') return SDL_Keycode(vk - 'A' + 'a');
    return SDL_Keycode(vk);
}

// Reads the live mouse and modifier state at translation time, not the state the event was made
// in. Alt has no PMK bit and is not reported.
uint32_t MouseKeyState()
{
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod mods = SDL_GetModState();
    uint32_t state = 0;
    if (buttons & SDL_BUTTON_LMASK) state |= PMK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) state |= PMK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) state |= PMK_MBUTTON;
    if (mods & KMOD_SHIFT) state |= PMK_SHIFT;
    if (mods & KMOD_CTRL) state |= PMK_CONTROL;
    return state;
}

void Push(PlatMessage message) { State().queue.push_back(message); }

PlatMessage Make(PlatMessageType type)
{
    PlatMessage message;
    message.type = type;
    return message;
}

// Restore, show and maximize carry no size of their own, so every size message except minimize and
// hide reads the window's current size. Minimize and hide send a size message with minimized set
// and x, y left at 0.
void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    PlatMessage m;
    switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
        m = Make(PMSG_MOVE);
        m.x = e.data1, m.y = e.data2;
        return Push(m);
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED: {
        m = Make(PMSG_SIZE);
        SDL_GetWindowSize(State().window, &m.x, &m.y);
        return Push(m);
    }
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        m = Make(PMSG_SIZE);
        m.minimized = true;
        return Push(m);
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        bool active = e.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        m = Make(PMSG_ACTIVATEAPP);
        m.active = active;
        // ACTIVATEAPP is pushed before ACTIVATE, so readers see the application change first.
        Push(m);
        m = Make(PMSG_ACTIVATE);
        m.active = active;
        // Hidden counts as minimized here too, through PlatWindowIsMinimized.
        m.minimized = PlatWindowIsMinimized();
        return Push(m);
    }
    case SDL_WINDOWEVENT_EXPOSED:
        m = Make(PMSG_PAINT);
        // An exposure always asks for the whole client area to be drawn.
        m.area = PlatClientRect();
        return Push(m);
    case SDL_WINDOWEVENT_CLOSE:
        // Only asks; the window stays until PlatWindowDestroy.
        return Push(Make(PMSG_CLOSE));
    default:
        return;
    }
}

// Keys that produce a character message of their own on the original
// system, where SDL sends no text.
void PushSynthesisedCharacter(const SDL_KeyboardEvent& e, bool alt, bool control)
{
    SDL_Keycode key = e.keysym.sym;
    // Alt is checked first, so Ctrl+Alt+letter is handled as an Alt character. Traced cases:
    // Alt+Shift+'a' gives SYSCHAR 'A', Ctrl+'c' gives CHAR 3, and Tab gives CHAR 9. Keypad Enter
    // gives 13 with or without Alt. Every other key pushes nothing.
    PlatMessage m = Make(alt ? PMSG_SYSCHAR : PMSG_CHAR);
    m.altHeld = alt;
    m.controlHeld = control;
    if (alt && key >= 32 && key < 127) {
        bool shift = (e.keysym.mod & KMOD_SHIFT) != 0;
        // toupper changes only letters, so Alt+Shift+'1' still gives '1'.
        m.character = uint32_t(shift ? toupper(int(key)) : key);
    } else if (!alt && control && key >= 'a' && key <= 'z') {
        // Control codes: 'a' gives 1 and 'z' gives 26.
        m.character = uint32_t(key - 'a' + 1);
    } else if ((!alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_TAB || key == SDLK_BACKSPACE ||
                         key == SDLK_ESCAPE)) ||
               (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {   // Alt+Enter, the full-screen key
        m.character = key == SDLK_KP_ENTER ? uint32_t(SDLK_RETURN) : uint32_t(key);
    } else {
        return;
    }
    Push(m);
}

// The key message is pushed before any synthesised character, so the character follows its key.
// repeatCount is always 1, wasDown mirrors SDL's repeat flag, and key-ups never make characters.
void TranslateKey(const SDL_KeyboardEvent& e)
{
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    bool control = (e.keysym.mod & KMOD_CTRL) != 0;
    bool down = e.type == SDL_KEYDOWN;
    PlatMessage m = Make(down ? (alt ? PMSG_SYSKEYDOWN : PMSG_KEYDOWN) : (alt ? PMSG_SYSKEYUP : PMSG_KEYUP));
    m.virtualKey = VirtualKeyOf(e.keysym.sym);
    m.altHeld = alt;
    m.controlHeld = control;
    m.wasDown = e.repeat != 0;
    m.repeatCount = 1;
    Push(m);
    if (down) PushSynthesisedCharacter(e, alt, control);
}

// The code point at *at, which moves past it; 0 for a byte that starts no
// well-formed character (then *at moves one byte on).
uint32_t NextCharacter(const char** at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(*at);
    // The lead byte sets the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4; a continuation byte or 0xF8 and above gives 0.
    int length = p[0] < 0x80 ? 1 : (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : (p[0] & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t code = length == 1 ? p[0] : length == 2 ? p[0] & 0x1Fu : length == 3 ? p[0] & 0x0Fu : p[0] & 0x07u;
    for (int k = 1; k < length; ++k) {
        // Each following byte must be 10xxxxxx. The terminating zero fails that test, so a cut
        // sequence never reads past the end.
        if ((p[k] & 0xC0) != 0x80) length = 0;   // also stops at the terminating zero
        if (!length) break;
        code = code << 6 | (p[k] & 0x3Fu);
    }
    // The smallest code point each length may carry, which rejects overlong forms: C0 80 decodes
    // to 0, below 0x80. Example: E2 82 AC builds 0x02, then 0x82, then 0x20AC, which is at least
    // 0x800, so it is accepted and *at moves 3 bytes.
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!length || code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        *at += 1;
        return 0;
    }
    *at += length;
    return code;
}

void TranslateText(const SDL_TextInputEvent& e)
{
    SDL_Keymod mods = SDL_GetModState();
    // The modifiers are read when the event is translated. Each accepted code point becomes one
    // CHAR message without altHeld or controlHeld.
    if (mods & (KMOD_ALT | KMOD_CTRL)) return;   // those come from the key messages
    // SDL hands whole UTF-8 text; a message carries one character of it.
    for (const char* at = e.text; *at;) {
        uint32_t code = NextCharacter(&at);
        if (!code) continue;   // a broken sequence is dropped, byte by byte
        PlatMessage m = Make(PMSG_CHAR);
        m.character = code;
        Push(m);
    }
}

PlatMessageType ButtonMessage(uint8_t button, bool down, int clicks)
{
    // Relies on each button's DOWN, UP and DBLCLK values being consecutive in PlatMessageType. A
    // second left press with clicks 2 gives PMSG_LBUTTONDOWN+2, PMSG_LBUTTONDBLCLK. Releases
    // always give UP.
    int kind = down ? (clicks >= 2 ? 2 : 0) : 1;   // down, up, double click
    switch (button) {
    case SDL_BUTTON_LEFT: return PlatMessageType(PMSG_LBUTTONDOWN + kind);
    case SDL_BUTTON_MIDDLE: return PlatMessageType(PMSG_MBUTTONDOWN + kind);
    case SDL_BUTTON_RIGHT: return PlatMessageType(PMSG_RBUTTONDOWN + kind);
    // Other buttons give PMSG_NONE, which the caller drops.
    default: return PMSG_NONE;
    }
}

void Translate(const SDL_Event& e)
{
    PlatMessage m;
    // Event types not listed produce no message.
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return TranslateWindowEvent(e.window);
    case SDL_QUIT:   // a signal or the session ending: ask like the close box does
        return Push(Make(PMSG_CLOSE));
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return TranslateKey(e.key);
    case SDL_TEXTINPUT:
        return TranslateText(e.text);
    case SDL_MOUSEMOTION:
        m = Make(PMSG_MOUSEMOVE);
        m.x = e.motion.x, m.y = e.motion.y;
        m.keyState = MouseKeyState();
        return Push(m);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        m = Make(ButtonMessage(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.clicks));
        if (m.type == PMSG_NONE) return;
        m.x = e.button.x, m.y = e.button.y;
        m.keyState = MouseKeyState();
        return Push(m);
    case SDL_MOUSEWHEEL:
        m = Make(PMSG_MOUSEWHEEL);
        // The pointer position is read from the current mouse state.
        SDL_GetMouseState(&m.x, &m.y);
        // One notch up (y 1) gives 120 and one notch down gives -120.
        m.wheelDelta = e.wheel.y * 120;
        m.keyState = MouseKeyState();
        return Push(m);
    case SDL_DROPFILE:
        m = Make(PMSG_DROPFILES);
        if (e.drop.file) {
            // A path longer than 1023 bytes is cut. SDL allocated the string, and it is freed here
            // once copied.
            SDL_strlcpy(m.droppedPath, e.drop.file, sizeof m.droppedPath);
            SDL_free(e.drop.file);
        }
        return Push(m);
    default:
        return;
    }
}
}  // namespace

// ------------------------------------------------------------- video
bool PlatVideoStart()
{
    // A second call does nothing; there is no count, so one PlatVideoStop undoes any number of
    // starts.
    if (State().videoStarted) return true;
    // Hints are read by SDL_InitSubSystem, so they must be set before it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SIGTERM and SIGINT are the game's own (PlatformSignals): SDL would turn
    // them into a close request, which only asks the player.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SetError(SDL_GetError());
        return false;
    }
    State().videoStarted = true;
    return true;
}

void PlatVideoStop()
{
    // Runs even when video was never started, so a window never outlives the call.
    PlatWindowDestroy();
    if (!State().videoStarted) return;
    PlatCursorRelease();   // SDL frees its cursors with the video; ours must not outlive them
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    State().videoStarted = false;
    // Messages from the stopped session do not reach a later one.
    State().queue.clear();
}

const char* PlatLastError() { return State().lastError; }

// ------------------------------------------------------------- the window
bool PlatWindowCreate(const PlatWindowDesc& desc)
{
    // A second create replaces the first window.
    PlatWindowDestroy();
    if (!PlatVideoStart()) return false;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!desc.decorated) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // centred overrides desc.x and desc.y.
    int x = desc.centred ? int(SDL_WINDOWPOS_CENTERED) : desc.x;
    int y = desc.centred ? int(SDL_WINDOWPOS_CENTERED) : desc.y;
    State().window = SDL_CreateWindow(desc.title ? desc.title : "", x, y, desc.width, desc.height, flags);
    if (!State().window) {
        SetError(SDL_GetError());
        return false;
    }
    // This is SDL's global event filter, so drops stay off until a window is made with
    // acceptDrops.
    SDL_EventState(SDL_DROPFILE, desc.acceptDrops ? SDL_ENABLE : SDL_DISABLE);
    // Needed for SDL_TEXTINPUT events to reach TranslateText.
    SDL_StartTextInput();
    return true;
}

void PlatWindowDestroy()
{
    if (!State().window) return;
    // Any mouse capture is released before the window goes.
    SDL_CaptureMouse(SDL_FALSE);
    SDL_DestroyWindow(State().window);
    State().window = nullptr;
}

bool PlatWindowEnableOpenGL()
{
    // The new window is made before the old one is destroyed, and the title string is read from
    // the old window while it still exists. Maximized and minimized are not in the kept flags, so
    // the new window starts without them.
    SDL_Window* old = State().window;
    // The comma expression records the reason and then returns false.
    if (!old) return SetError("No window"), false;
    Uint32 flags = SDL_GetWindowFlags(old);
    if (flags & SDL_WINDOW_OPENGL) return true;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(old, &x, &y);
    SDL_GetWindowSize(old, &w, &h);
    Uint32 keep = flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_BORDERLESS |
                           SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Window* window = SDL_CreateWindow(SDL_GetWindowTitle(old), x, y, w, h, keep | SDL_WINDOW_OPENGL);
    if (!window) return SetError(SDL_GetError()), false;
    SDL_DestroyWindow(old);
    State().window = window;
    return true;
}

bool  PlatWindowExists() { return State().window != nullptr; }
void* PlatWindowNativeHandle() { return State().window; }
// These wrappers, like those around them, do nothing when no window exists.
void  PlatWindowShow() { if (State().window) SDL_ShowWindow(State().window); }
void  PlatWindowHide() { if (State().window) SDL_HideWindow(State().window); }
void  PlatWindowMinimize() { if (State().window) SDL_MinimizeWindow(State().window); }
void  PlatWindowMaximize() { if (State().window) SDL_MaximizeWindow(State().window); }
void  PlatWindowRestore() { if (State().window) SDL_RestoreWindow(State().window); }
void  PlatWindowMove(int32_t x, int32_t y) { if (State().window) SDL_SetWindowPosition(State().window, x, y); }
void  PlatWindowSetSize(int32_t width, int32_t height)
{
    // Sizes of zero or less are ignored.
    if (State().window && width > 0 && height > 0) SDL_SetWindowSize(State().window, width, height);
}
void  PlatWindowSetTitle(const char* title) { if (State().window) SDL_SetWindowTitle(State().window, title ? title : ""); }
void  PlatWindowFocus() { if (State().window) SDL_RaiseWindow(State().window); }

bool PlatWindowSetFullScreen(bool on)
{
    if (!State().window) return false;
    // SDL returns 0 on success.
    return SDL_SetWindowFullscreen(State().window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool PlatWindowIsFullScreen()
{
    // In SDL2 the FULLSCREEN bit is also part of FULLSCREEN_DESKTOP, so both modes count.
    return State().window && (SDL_GetWindowFlags(State().window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool PlatWindowIsMaximized()
{
    return State().window && (SDL_GetWindowFlags(State().window) & SDL_WINDOW_MAXIMIZED) != 0;
}

// Both outputs are written unconditionally and are 0 without a window, so neither pointer may be
// null.
void PlatWindowPosition(int32_t* x, int32_t* y)
{
    int px = 0, py = 0;
    if (State().window) SDL_GetWindowPosition(State().window, &px, &py);
    *x = px;
    *y = py;
}

PlatRect PlatFitRect(int32_t outerWidth, int32_t outerHeight, int32_t innerWidth, int32_t innerHeight)
{
    PlatRect rect;
    // Any non-positive size returns the default rectangle, which is empty (right -1, bottom -1).
    if (outerWidth <= 0 || outerHeight <= 0 || innerWidth <= 0 || innerHeight <= 0) return rect;
    int64_t w = outerWidth, h = outerHeight;
    // The cross products are compared in 64 bits so large sizes cannot overflow. Example: outer
    // 1920x1080 and inner 640x480 give 921600 > 691200, so w = 1440, left 240, top 0, right 1679,
    // bottom 1079. Division rounds down, so the picture never exceeds the outer area.
    if (w * innerHeight > h * innerWidth) w = h * innerWidth / innerHeight;   // wider: bars at the sides
    else h = w * innerHeight / innerWidth;                                    // taller: bars top and bottom
    rect.left = int32_t((outerWidth - w) / 2);
    rect.top = int32_t((outerHeight - h) / 2);
    rect.right = rect.left + int32_t(w) - 1;
    rect.bottom = rect.top + int32_t(h) - 1;
    return rect;
}

bool PlatWindowIsMinimized()
{
    if (!State().window) return false;
    Uint32 flags = SDL_GetWindowFlags(State().window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// Inclusive and at the origin: a 640x480 client gives 0, 0, 639, 479.
PlatRect PlatClientRect()
{
    PlatRect rect;
    if (!State().window) return rect;
    int w = 0, h = 0;
    SDL_GetWindowSize(State().window, &w, &h);
    rect.right = w - 1;
    rect.bottom = h - 1;
    return rect;
}

PlatRect PlatWindowRect()
{
    PlatRect rect;
    if (!State().window) return rect;
    int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(State().window, &x, &y);
    SDL_GetWindowSize(State().window, &w, &h);
    SDL_GetWindowBordersSize(State().window, &top, &left, &bottom, &right);   // 0s where unknown
    rect.left = x - left;
    rect.top = y - top;
    // Example: a 640x480 client at 100,50 with a top border of 30 and others of 1 gives 99, 20,
    // 740, 530.
    rect.right = x + w + right - 1;
    rect.bottom = y + h + bottom - 1;
    return rect;
}

// ------------------------------------------------------------- messages
bool PlatPeekMessage(PlatMessage* message)
{
    WindowState& state = State();
    if (state.videoStarted) {
        SDL_Event event;
        while (state.queue.empty() && SDL_PollEvent(&event)) Translate(event);
    }
    if (state.queue.empty()) return false;
    // A null message pointer drops the oldest message.
    if (message) *message = state.queue.front();
    state.queue.pop_front();
    return true;
}

// Posted messages join the same queue behind translated ones.
void PlatPostMessage(const PlatMessage& message) { State().queue.push_back(message); }

void PlatPostQuit() { Push(Make(PMSG_QUIT)); }

void PlatFlushMessages()
{
    State().queue.clear();
    // Clears SDL's pending events too, so nothing flushed comes back on the next peek.
    if (State().videoStarted) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

int PlatPendingMessageCount()
{
    if (State().videoStarted) SDL_PumpEvents();
    // Pumping first moves pending system events into SDL's queue. Raw SDL events are counted, not
    // messages: a key-down may become two messages and an unlisted event none. A negative error
    // result counts as 0.
    int sdlPending = State().videoStarted ? SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) : 0;
    return int(State().queue.size()) + (sdlPending > 0 ? sdlPending : 0);
}

// ------------------------------------------------------------- input state
void PlatCaptureMouse(bool on)
{
    if (State().videoStarted) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool PlatIsKeyDown(uint32_t virtualKey)
{
    if (!State().videoStarted) return false;
    // Modifiers come from the mod state, so the left or the right key counts.
    if (virtualKey == PVK_SHIFT) return PlatIsShiftDown();
    if (virtualKey == PVK_CONTROL) return PlatIsControlDown();
    if (virtualKey == PVK_MENU) return PlatIsAltDown();
    SDL_Scancode scancode = SDL_GetScancodeFromKey(KeycodeOf(virtualKey));
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // Scancode 0 is SDL's unknown key and reads as up; the index is checked against the array's
    // length.
    return scancode > 0 && int(scancode) < count && keys[scancode];
}

bool PlatIsAltDown() { return State().videoStarted && (SDL_GetModState() & KMOD_ALT); }
bool PlatIsControlDown() { return State().videoStarted && (SDL_GetModState() & KMOD_CTRL); }
bool PlatIsShiftDown() { return State().videoStarted && (SDL_GetModState() & KMOD_SHIFT); }

void PlatShowSystemCursor(bool show)
{
    // Recorded even before video starts, and this is what PlatIsSystemCursorShown returns.
    State().cursorShown = show;
    if (State().videoStarted) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool PlatIsSystemCursorShown() { return State().cursorShown; }

void PlatDesktopSize(int32_t* width, int32_t* height, int32_t* depth)
{
    SDL_DisplayMode mode{};
    // Starts video as a side effect. When that or the query fails, the results are 1024x768 at 32
    // bits; null outputs are skipped.
    bool known = PlatVideoStart() && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (width) *width = known ? mode.w : 1024;
    if (height) *height = known ? mode.h : 768;
    if (depth) *depth = known ? int32_t(SDL_BITSPERPIXEL(mode.format)) : 32;
}

int PlatDisplayModes(int32_t* widths, int32_t* heights, int32_t* depths, int capacity)
{
    if (!PlatVideoStart()) return 0;
    // Reads the first display in SDL's order. A mode that fails to read takes no slot, a capacity
    // of 0 or less returns 0, and each array must hold capacity entries.
    int count = SDL_GetNumDisplayModes(0), filled = 0;
    for (int i = 0; i < count && filled < capacity; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        widths[filled] = mode.w;
        heights[filled] = mode.h;
        depths[filled] = int32_t(SDL_BITSPERPIXEL(mode.format));
        ++filled;
    }
    return filled;
}
