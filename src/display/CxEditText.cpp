/*
 * Keeps the whole edited string in edited_ and rebuilds the displayed slice from it after each
 * change. SetString and each key that reaches an enabled edit end in AfterEdit. AfterEdit calls
 * RebuildDisplay to cut the slice from scroll_, or from the start under EDIT_FIT_FROM_START, then
 * moves the caret sprite, drops an empty highlight and notifies the parent. Caret, selection and
 * scroll indices count UTF-8 characters, and Utf8Offset turns them into byte offsets just before
 * the string is cut or joined. Keyboard handlers only change indices and text; mouse handlers set
 * selection and caret themselves and call MoveCaret and Changed directly.
 */
#include "display/CxEditText.h"
#include "display/CxCursor.h"
#include "graphics/CxFont.h"
#include "platform/window/PlatformWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
// Shared by every edit: when set, ShiftHeld asks it instead of the platform.
CxShiftStateSource gShiftSource = nullptr;

// A byte of the form 10xxxxxx continues a multi-byte sequence; every other byte starts a
// character, so counting the others counts characters.
bool IsContinuation(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

// The first `count` characters of UTF-8 text.
CxString Prefix(const char* text, int32_t count)
{
    CxString out;
    // Utf8Offset gives the lead byte of character `count`, or the terminator when count runs past
    // the end, so the prefix never splits a character.
    out.Append(text, Utf8Offset(text, count));
    return out;
}
}  // namespace

int32_t Utf8Length(const char* text)
{
    int32_t n = 0;
    // Null text counts as 0; a two-byte character adds 1 for its lead byte and nothing for its
    // continuation byte.
    for (const char* p = text; p && *p; ++p) n += !IsContinuation(*p);
    return n;
}

int32_t Utf8Offset(const char* text, int32_t index)
{
    if (!text) return 0;
    int32_t offset = 0, seen = 0;
    for (; text[offset]; ++offset) {
        // seen counts lead bytes. For "aéb" and index 2 the lead bytes sit at 0, 1 and 3, so 3 is
        // returned. An index at or past the count, or a negative one, falls through to the
        // terminator's offset.
        if (!IsContinuation(text[offset]) && seen++ == index) return offset;
    }
    return offset;
}

void CxEditText::SetShiftStateSource(CxShiftStateSource source) { gShiftSource = source; }
// Falls back to the platform's key state whenever no source is installed.
bool CxEditText::ShiftHeld() const { return gShiftSource ? gShiftSource() : PlatIsShiftDown(); }

CxEditText::CxEditText()
{
    typeMask_ = 97;
    // Printable ASCII, 32 through 126, starts out allowed; anyText_ separately lets non-ASCII
    // through until SetCharRestriction clears it.
    for (char c = 32; c < 127; ++c) allowed_.Append(c);
}

CxEditText::~CxEditText()
{
    // Both are owned here; SetCaret also deletes the sprite it replaces.
    delete blink_;
    delete caret_;
}

int32_t CxEditText::Length() const { return Utf8Length(edited_.Text()); }

// ======================================================================
// Settings
// ======================================================================

void CxEditText::SetString(const char* text)
{
    edited_ = text ? text : "";
    // TruncateAfter gets the last byte to keep, one before the lead byte of character maxLength_;
    // a negative limit is taken as 0.
    if (Length() > maxLength_) edited_.TruncateAfter(Utf8Offset(edited_.Text(), std::max(maxLength_, 0)) - 1);
    highlightStart_ = TEXT_NO_HIGHLIGHT, highlightEnd_ = -1;
    // The caret goes to the end and scroll keeps it in the last window: 30 characters with 12
    // visible scroll to 18.
    caretIndex_ = Length();
    int32_t visible = EnsureVisibleCount();
    scroll_ = std::max(0, caretIndex_ - visible);
    // Key 0 tells the parent the change came from SetString rather than a key.
    AfterEdit(0);
}

void CxEditText::SetPixelLimit(int32_t width)
{
    maxPixelWidth_ = width;
    // 9999 counts as already measured, so RebuildDisplay takes up to 9999 characters from the
    // scroll offset; -1 makes EnsureVisibleCount measure again.
    visible_ = width > 0 ? 9999 : -1;
}

void CxEditText::SetCaretPos(int32_t index)
{
    // Clamped to 0..Length(); the sprite moves only when both a caret and a font exist.
    caretIndex_ = std::clamp(index, 0, Length());
    if (caret_ && ResolveFont()) MoveCaret();
}

void CxEditText::SetEditFlag(uint32_t flag, bool on)
{
    editFlags_ = on ? (editFlags_ | flag) : (editFlags_ & ~flag);
    // Password and fit-from-start change what is shown, so the slice is rebuilt before Changed.
    RebuildDisplay();
    Changed();
}

void CxEditText::SetEditState(bool on)
{
    // Only the enabled bit changes; nothing is rebuilt, and the caret is painted or erased at
    // once.
    editFlags_ = on ? (editFlags_ | EDIT_ENABLED) : (editFlags_ & ~uint32_t(EDIT_ENABLED));
    if (!caret_) return;
    if (on) caret_->Paint();
    else caret_->Erase();
}

int32_t CxEditText::EnsureVisibleCount()
{
    // -1 means not yet measured; any other value, SetPixelLimit's 9999 included, is returned as
    // cached.
    if (visible_ != -1) return visible_;
    CxFont* font = ResolveFont();
    int32_t glyph = font ? font->GlyphWidth('W', GetPointSize()) : 0;
    // Counts how many 'W' glyphs fit the text rectangle, at least 1: 120 pixels with 9-pixel
    // glyphs gives 13. With no font or a zero-width glyph it is 10.
    visible_ = glyph > 0 ? std::max(1, TextRect().Width() / glyph) : 10;
    return visible_;
}

// ======================================================================
// The caret
// ======================================================================

int CxEditText::CreateCaret(int32_t height, CxPixel colour)
{
    if (height <= 0) return Error(ERR_INVALID_ARGUMENT, "A caret needs a height above 0");
    CxDrawSurface* surface = NewSurface();
    if (!surface || surface->Create(4, height, 8) != 0) {
        delete surface;
        return Error(ERR_OUT_OF_MEMORY, "Could not allocate a new CxDrawSurface for cursor caret");
    }
    // The colour is 0xRRGGBB, given to palette entry 1 so it shows at any depth.
    uint8_t palette[CX_PALETTE_BYTES] = {};
    palette[3] = uint8_t(colour >> 16), palette[4] = uint8_t(colour >> 8), palette[5] = uint8_t(colour);
    surface->SetPalette(palette);
    // The bar takes palette entry 1 and the gap the mask key, which SetMaskColor makes
    // transparent.
    CxRect bar{0, 0, 1, height - 1}, gap{2, 0, 3, height - 1};
    surface->FillRect(&bar, 1);
    surface->FillRect(&gap, EDIT_CARET_KEY);
    CxSprite* sprite = nullptr;
    // new throws on failure, so the surface still held here is freed on that path.
    try {
        sprite = new CxSprite;
    } catch (const std::bad_alloc&) {
        delete surface;
        return Error(ERR_OUT_OF_MEMORY, "Could not allocate a new CxSprite for cursor caret");
    }
    sprite->SetSurface(surface, 2);
    sprite->SetMaskColor(EDIT_CARET_KEY);
    // SetCaret takes the sprite and starts the blink timer; the result is whatever errorCode_
    // holds afterwards.
    SetCaret(sprite);
    return errorCode_;
}

void CxEditText::SetCaret(CxSprite* caret)
{
    // The new sprite inherits the old one's position, or with none, the position computed for the
    // current caret index.
    CxPoint at = caret_ ? caret_->GetPosition() : CaretPosition(caretIndex_);
    delete caret_;
    caret_ = caret;
    // Null removes the caret and stops blinking by deleting the timer.
    if (!caret) {
        delete blink_;
        blink_ = nullptr;
        return;
    }
    caret->SetPosition(at);
    caret->Link(this);
    // The timer is created once and restarted for each new sprite.
    if (!blink_) blink_ = new CxTimerCallBack(this, EDIT_BLINK_MS);
    blink_->Start(0);
    // Painted only when enabled in an active window; otherwise OnActivate paints it later.
    if (GetEditFlag(EDIT_ENABLED) && IsActiveWindow()) caret->Paint();
}

void CxEditText::OnTimer(CxTimerCallBack*)
{
    // Each tick advances the sprite's frame, which makes the blink; nothing happens while it is
    // hidden or editing is off.
    if (GetEditFlag(EDIT_ENABLED) && caret_ && caret_->IsVisible()) caret_->NextFrame();
}

CxPoint CxEditText::CaretPosition(int32_t index)
{
    // Text index becomes a slice index by subtracting highlightShift_: caret 15 with the slice
    // starting at 10 measures the 5 displayed characters before it.
    int32_t shown = std::max(0, index - highlightShift_);
    CxString before = Prefix(GetDisplayedText(), shown);
    // x is that width plus the caret offset, 3 by default; y is the offset alone.
    return CxPoint{TextLineWidth(before.Text(), ResolveFont(), GetPointSize()) + caretOffset_.x, caretOffset_.y};
}

void CxEditText::MoveCaret()
{
    if (!caret_) return;
    CxPoint at = CaretPosition(caretIndex_);
    // A visible sprite is repainted at the new place; a hidden one only records it.
    if (caret_->IsVisible()) caret_->Paint(at.x, at.y);
    else caret_->SetPosition(at);
}

void CxEditText::OnActivate()
{
    if (caret_ && GetEditFlag(EDIT_ENABLED)) caret_->Paint();
}

void CxEditText::OnDeactivate()
{
    if (caret_) caret_->Erase();
}

void CxEditText::OnPaint(CxRenderTarget* target, const CxRect* rect)
{
    // Until the visible count is measured the slice is stale, so both happen before drawing.
    if (visible_ == -1) {
        EnsureVisibleCount();
        RebuildDisplay();
    }
    CxDrawText::OnPaint(target, rect);
}

// ======================================================================
// The displayed text
// ======================================================================

void CxEditText::RebuildDisplay()
{
    int32_t length = Length();
    CxString source;
    if (GetEditFlag(EDIT_PASSWORD)) {
        // One '*' per character, so slice and caret are measured on asterisks.
        for (int32_t i = 0; i < length; ++i) source.Append('*');
    } else {
        source = edited_;
    }
    // Clamping keeps the byte offset below inside the text.
    scroll_ = std::clamp(scroll_, 0, length);
    // Ignores scroll_ and takes characters from the start while their widths, each plus 1 pixel,
    // stay under the text width. Width 40 with 9-pixel glyphs sums 10, 20, 30, 40; the fourth
    // reaches 40, so 3 show. Without a font nothing shows.
    if (GetEditFlag(EDIT_FIT_FROM_START)) {
        CxFont* font = ResolveFont();
        int32_t width = TextRect().Width(), used = 0, n = 0;
        uint32_t codes[1];
        for (; n < length && font; ++n) {
            // Each character is cut out alone and decoded so the font can give its width.
            CxString one = Prefix(source.Text() + Utf8Offset(source.Text(), n), 1);
            DecodeUtf8(one.Text(), codes, 1);
            used += font->GlyphWidth(codes[0], GetPointSize()) + 1;
            if (used >= width) break;
        }
        highlightShift_ = 0;
        SetDisplayedText(Prefix(source.Text(), n).Text());
        return;
    }
    // Records the first displayed character so CaretPosition and IndexAt can convert between text
    // and slice indices.
    highlightShift_ = scroll_;
    const char* from = source.Text() + Utf8Offset(source.Text(), scroll_);
    // The slice holds at most EnsureVisibleCount characters, counted in characters rather than
    // pixels.
    SetDisplayedText(Prefix(from, EnsureVisibleCount()).Text());
}

// ======================================================================
// Editing
// ======================================================================

namespace {
void EraseIn(CxString& text, int32_t start, int32_t count)
{
    // Both ends become byte offsets; a count past the end stops at the terminator.
    int32_t from = Utf8Offset(text.Text(), start), to = Utf8Offset(text.Text(), start + count);
    text.Delete(from, to - from);
}

void InsertIn(CxString& text, int32_t index, const char* part)
{
    // Rebuilds the string with `part` placed before character `index`, or at the end.
    int32_t at = Utf8Offset(text.Text(), index);
    CxString result = text.Left(at);
    result.Append(part);
    result.Append(text.Text() + at);
    text = result;
}
}  // namespace

void CxEditText::RemoveChars(int32_t start, int32_t count) { EraseIn(edited_, start, count); }
void CxEditText::InsertChars(int32_t index, const char* text) { InsertIn(edited_, index, text); }

// A zero-width highlight, such as a plain click leaves, is no selection.
bool CxEditText::HasSelection() const { return HasHighlight() && highlightStart_ != highlightEnd_; }

// The selection as an ordered, clamped range; false when there is none.
bool CxEditText::SelectionRange(int32_t& start, int32_t& end) const
{
    if (!HasSelection()) return false;
    int32_t length = Length();
    // Either end may be larger, and both are clamped because the text may have shrunk since the
    // highlight was set.
    start = std::clamp(std::min(highlightStart_, highlightEnd_), 0, length);
    end = std::clamp(std::max(highlightStart_, highlightEnd_), 0, length);
    return true;
}

void CxEditText::DeleteSelection()
{
    int32_t start = 0, end = 0;
    if (!SelectionRange(start, end)) return;
    RemoveChars(start, end - start);
    caretIndex_ = start;
    // Scroll never stays past the new caret, so the caret remains shown.
    scroll_ = std::min(scroll_, start);
    highlightStart_ = TEXT_NO_HIGHLIGHT, highlightEnd_ = -1;
}

void CxEditText::Backspace()
{
    if (Length() == 0) return;
    // With a selection, backspace deletes it instead of the character before the caret.
    if (HasSelection()) return DeleteSelection();
    if (caretIndex_ <= 0) return;
    RemoveChars(caretIndex_ - 1, 1);
    // At the slice's left edge the slice scrolls back one so the caret stays shown.
    if (scroll_ == caretIndex_) --scroll_;
    --caretIndex_;
}

void CxEditText::DeleteForward()
{
    if (Length() == 0) return;
    if (HasSelection()) return DeleteSelection();
    // Caret and scroll stay put.
    if (caretIndex_ < Length()) RemoveChars(caretIndex_, 1);
}

void CxEditText::TypeCharacter(KeyCode key)
{
    char typed[5] = {};
    // Keys below 128 are their own characters; others are translated, and 0 means none.
    uint32_t code = key < 128 ? key : TypedCharacter(key);
    if (code == 0 || EncodeUtf8(code, typed, 4) <= 0) return;
    // ASCII must appear in allowed_ as a byte; a multi-byte character passes with no restriction
    // set or when its whole UTF-8 sequence appears in allowed_.
    bool allowed = code < 128 ? strchr(allowed_.Text(), typed[0]) != nullptr
                              : anyText_ || strstr(allowed_.Text(), typed) != nullptr;
    if (!allowed) return;
    int32_t start = caretIndex_, end = caretIndex_;
    bool selection = SelectionRange(start, end);
    // At the length limit, typing only replaces a selection.
    if (Length() >= maxLength_ && !selection) return;
    if (maxPixelWidth_ > 0) {   // the text as it would become, measured before anything changes
        CxString candidate = edited_;
        EraseIn(candidate, start, end - start);
        InsertIn(candidate, start, typed);
        CxFont* font = ResolveFont();
        // Reaching the pixel limit refuses the character; with no font the limit is not checked.
        if (font && font->MeasureString(candidate.Text(), GetPointSize()) >= maxPixelWidth_) return;
    }
    // The selection goes first so the caret stands at its start when the character is inserted.
    DeleteSelection();
    InsertChars(caretIndex_, typed);
    if (GetEditFlag(EDIT_UPPER)) {
        // Uppercases every ASCII byte in the whole text; bytes of 128 and up stay, so multi-byte
        // sequences remain intact.
        char* text = edited_.GetBuffer();
        for (char* p = text; p && *p; ++p)
            if (uint8_t(*p) < 128) *p = char(toupper(uint8_t(*p)));
    }
    // A caret just past the last visible character scrolls one: scroll 0, 10 visible, caret 10.
    if (caretIndex_ == scroll_ + EnsureVisibleCount()) ++scroll_;
    ++caretIndex_;
}

// ======================================================================
// Caret movement and the selection
// ======================================================================

// Moves the caret to `index`; with `extend` the selection grows or shrinks
// at the caret's end, otherwise it is dropped.
void CxEditText::SelectTo(int32_t index, bool extend)
{
    if (extend) {
        // A new selection starts empty at the caret; the end equal to the caret moves, then the
        // ends are reordered.
        if (!HasHighlight()) highlightStart_ = highlightEnd_ = caretIndex_;
        if (highlightStart_ == caretIndex_) highlightStart_ = index;
        else highlightEnd_ = index;
        if (highlightStart_ > highlightEnd_) std::swap(highlightStart_, highlightEnd_);
    } else {
        highlightStart_ = TEXT_NO_HIGHLIGHT, highlightEnd_ = -1;
    }
    caretIndex_ = index;
}

void CxEditText::MoveLeft()
{
    if (caretIndex_ <= 0) return;
    // Leaving the first displayed character scrolls back one.
    if (caretIndex_ == scroll_) --scroll_;
    SelectTo(caretIndex_ - 1, ShiftHeld());
}

void CxEditText::MoveRight()
{
    if (caretIndex_ >= Length()) return;
    // Stepping onto the last visible position scrolls forward: scroll 0, 10 visible, caret 9
    // scrolls to 1.
    if (scroll_ + EnsureVisibleCount() == caretIndex_ + 1) ++scroll_;
    SelectTo(caretIndex_ + 1, ShiftHeld());
}

void CxEditText::MoveHome()
{
    // With Shift the selection spans 0 to the old caret; otherwise it is dropped.
    if (ShiftHeld()) highlightStart_ = 0, highlightEnd_ = caretIndex_;
    else highlightStart_ = TEXT_NO_HIGHLIGHT, highlightEnd_ = -1;
    caretIndex_ = 0;
    scroll_ = 0;
}

void CxEditText::MoveEnd()
{
    int32_t length = Length();
    if (ShiftHeld()) highlightStart_ = caretIndex_, highlightEnd_ = length;
    else highlightStart_ = TEXT_NO_HIGHLIGHT, highlightEnd_ = -1;
    caretIndex_ = length;
    // Scrolls so the end sits in the last visible window.
    scroll_ = std::max(0, length - EnsureVisibleCount());
}

// ======================================================================
// Keys
// ======================================================================

void CxEditText::PassKey(KeyCode key, uint32_t flags) { CxDisplayObject::OnKeyDown(key, flags); }

void CxEditText::HandleKey(KeyCode key, uint32_t flags)
{
    // Under EDIT_PASS_ALL_KEYS OnKeyDown passes every key afterwards, so keys are not passed here
    // as well.
    bool passAll = GetEditFlag(EDIT_PASS_ALL_KEYS);
    switch (key) {
    // 8 is the backspace character.
    case 8: Backspace(); break;
    // Carriage return inserts "\r" only with EDIT_ACCEPT_CR and room under the length limit;
    // otherwise it goes to the base class.
    case 13:
        if (!GetEditFlag(EDIT_ACCEPT_CR)) {
            if (!passAll) PassKey(key, flags);
        } else if (Length() < maxLength_) {
            InsertChars(caretIndex_++, "\r");
        }
        break;
    case KEY_END: MoveEnd(); break;
    case KEY_HOME: MoveHome(); break;
    case KEY_LEFT: MoveLeft(); break;
    case KEY_RIGHT: MoveRight(); break;
    case KEY_DELETE: DeleteForward(); break;
    default:
        // Escape and keys from 128 up that give no character go to the base class; every other key
        // is typed, subject to TypeCharacter's checks.
        if (key == KEY_ESCAPE || (key >= 128 && !TypedCharacter(key))) {
            if (!passAll) PassKey(key, flags);
        } else {
            TypeCharacter(key);
        }
    }
}

void CxEditText::OnKeyDown(KeyCode key, uint32_t flags)
{
    // With editing off every key goes to the base class, and nothing is rebuilt or notified.
    if (!GetEditFlag(EDIT_ENABLED)) return PassKey(key, flags);
    HandleKey(key, flags);
    // Runs after every key, even one that changed nothing.
    AfterEdit(key);
    if (GetEditFlag(EDIT_PASS_ALL_KEYS)) PassKey(key, flags);
}

void CxEditText::AfterEdit(KeyCode key)
{
    RebuildDisplay();
    if (GetEditFlag(EDIT_ENABLED)) MoveCaret();
    // An empty highlight left by the edit is cleared.
    if (highlightStart_ == highlightEnd_) highlightStart_ = TEXT_NO_HIGHLIGHT, highlightEnd_ = -1;
    Notify(key);
    Changed();
}

void CxEditText::Notify(KeyCode key)
{
    // With no parent nobody is notified.
    if (parent_) parent_->OnNotify(NOTIFY_EDIT, this, int32_t(key), 0);
}

// ======================================================================
// Mouse
// ======================================================================

// The character index whose left edge lies nearest to x (the first wins).
int32_t CxEditText::IndexAt(CxPoint point)
{
    const char* shown = GetDisplayedText();
    int32_t count = Utf8Length(shown), best = 0;
    // Index 0 is measured at the left margin, caretOffset_.x; each later index at its prefix width
    // plus 3, and ties keep the lower index.
    int32_t bestDistance = std::abs(point.x - caretOffset_.x);
    for (int32_t i = 1; i <= count; ++i) {
        CxString before = Prefix(shown, i);
        int32_t distance = std::abs(point.x - (TextLineWidth(before.Text(), ResolveFont(), GetPointSize()) + 3));
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    // Slice index back to text index, clamped to the length.
    return std::min(best + highlightShift_, Length());
}

void CxEditText::OnLButtonDown(uint32_t keys, CxPoint point)
{
    // Disabled edits leave the click to the base class.
    if (!IsEnabled()) return CxDrawText::OnLButtonDown(keys, point);
    SetActive();
    int32_t index = IndexAt(point);
    // Shift-click extends from the current caret; a plain click sets the anchor and an empty
    // highlight there.
    if (ShiftHeld()) {
        anchor_ = caretIndex_;
        highlightStart_ = std::min(anchor_, index), highlightEnd_ = std::max(anchor_, index);
    } else {
        anchor_ = index;
        highlightStart_ = highlightEnd_ = index;
    }
    caretIndex_ = index;
    MoveCaret();
    Changed();
    // Capture lets OnMouseMove keep dragging the selection until the button is released.
    SetCapture();
}

void CxEditText::OnMouseMove(uint32_t keys, CxPoint point)
{
    if (!IsEnabled()) return CxDrawText::OnMouseMove(keys, point);
    SetCursorId(CURSOR_BEAM);   // text can be typed here
    if (!HasCapture()) return;
    int32_t index = IndexAt(point);
    // The highlight runs anchor to pointer in order, and the caret follows the pointer.
    highlightStart_ = std::min(anchor_, index), highlightEnd_ = std::max(anchor_, index);
    caretIndex_ = index;
    MoveCaret();
    Changed();
}

CxDisplayObject* CxEditText::OnLButtonUp(uint32_t keys, CxPoint point)
{
    ReleaseCapture();
    return CxDrawText::OnLButtonUp(keys, point);
}
