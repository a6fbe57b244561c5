/*
 * Shows the credits as a modal dialog driven by the "Credits" settings. The dialog takes its size
 * from a background picture, or else from the current room or the root object. It renders the text
 * file into one tall sprite, with each line in its own band, and places up to two logos on that
 * sprite. Up to two masks sit in front of it. ShowModal starts a timer that raises the sprite a
 * few pixels each interval. The dialog ends once the sprite has passed the top, or on a listed key
 * or a left click.
 */
#include "framework/CKelCreditsDialog.h"
#include "display/CxDisplayTree.h"
#include "display/CxTextLayout.h"
#include "files/QorFile.h"
#include "foundation/CxMemory.h"
#include "framework/CKelDescribe.h"
#include "app/CxGamePath.h"
#include "app/CxGameWindow.h"
#include "app/CxRoomManager.h"
#include "framework/CxRoomScript.h"
#include "graphics/CxBltEffects.h"
#include "graphics/CxFont.h"

#include <algorithm>
#include <cstdio>

namespace {
// A line is cut when it reaches this length, so 600 characters without a newline become lines of
// 253, 253 and 94.
constexpr size_t kLineMax = 253;
// Added to the scroll surface: the widest line plus 10 pixels across, and every band plus 100 rows
// down.
constexpr int kMarginWidth = 10, kMarginHeight = 100;
constexpr KeyCode kEndKeys[] = {13, 27, 32, 0x10000051, 0x10000071, 0x10000104};

// The current room's size, else the root object's, else 0 by 0, which leaves SizeDialog without a
// surface.
CxSize DisplaySize()
{
    CxRoomManager* rooms = GetScriptRoomManager();
    if (rooms && rooms->GetCurrentRoom()) return rooms->GetCurrentRoom()->GetSize();
    CxDisplayObject* root = GetRootObject();
    return root ? root->GetSize() : CxSize{0, 0};
}

// Tabs become four spaces only here, after the length cap counted each one as one character, so a
// finished line can be longer than kLineMax.
void FinishLine(std::vector<CxString>& lines, CxString& line)
{
    CxString expanded;
    for (const char* p = line.Text(); *p; ++p) {
        if (*p == '\t') expanded.Append("    ");
        else expanded.Append(*p);
    }
    lines.push_back(expanded);
    line = "";
}
}  // namespace

// Carriage returns are dropped, so CRLF and LF both end a line once. Two newlines in a row keep an
// empty line. Null text or a size of 0 gives no lines.
std::vector<CxString> SplitCreditsText(const char* text, size_t size)
{
    std::vector<CxString> lines;
    CxString line;
    for (size_t i = 0; text && i < size; ++i) {
        char c = text[i];
        if (c == '\r') continue;
        if (c == '\n') {
            FinishLine(lines, line);
            continue;
        }
        if (c == '\0') c = ' ';   // a stray zero byte must not cut the line short
        line.Append(c);
        if (size_t(line.GetLength()) == kLineMax) FinishLine(lines, line);
    }
    // Text after the last newline still counts; a trailing newline adds no empty line.
    if (!line.IsEmpty()) FinishLine(lines, line);
    return lines;
}

// ------------------------------------------------------------- building
CKelCreditsDialog::CKelCreditsDialog(CxOptions& options)
{
    // The view needs the dialog's size, the text is measured with the loaded font, and the logos
    // are placed on the sprite BuildText makes, so these steps keep this order.
    ReadSettings(options);
    SizeDialog(options);
    // The view covers the dialog and clips, so the parts of the tall scroll sprite outside the
    // dialog are not drawn.
    view_ = new CxDisplayObject;
    view_->Create(0, 0, GetWidth(), GetHeight(), this, 0);
    view_->SetClip(true);
    view_->Show();
    LoadFontFrom(options);
    BuildText(options);
    PlaceLogos(options);
    PlaceMasks(options);
}

CKelCreditsDialog::~CKelCreditsDialog()
{
    // The timer goes before the scroll sprite that OnTimer moves.
    delete timer_;
    Hide();
    for (CxSprite* mask : masks_) delete mask;
    delete scroll_;   // its logos go with it, as its children
    for (CxSprite* logo : logos_) delete logo;
    delete view_;
    // Only a font this dialog loaded itself is deleted.
    if (ownFont_) DeleteFont(fontHandle_);
    UnLink();
}

void CKelCreditsDialog::ReadSettings(CxOptions& options)
{
    pixelsPerInterval_ = options.ReadInt("Credits", "ScrollPixelsPerInterval", 3);
    // The interval is at least 1. Spacing is clamped so that a band (spacing_ + kBandHeight) is at
    // least 1, and BuildText divides by that band.
    interval_ = uint32_t(std::max(1, options.ReadInt("Credits", "ScrollTimeInterval", 100)));
    spacing_ = std::clamp(options.ReadInt("Credits", "TextSpacing", 4), 1 - kBandHeight, kMaxTextHeight);
    pointSize_ = options.ReadInt("Credits", "FontPointSize", 0);
}

void CKelCreditsDialog::SizeDialog(CxOptions& options)
{
    CxString background = options.ReadString("Credits", "Background", "");
    if (!background.IsEmpty()) {
        // A background picture that loads sets the dialog's size. If it fails to load, the code
        // falls through to the black surface sized like the display.
        if (LoadDescribedImage(*this, background)) return;   // else the room's size
    }
    // Without a picture of its own the text scrolls over black: over nothing,
    // each line would leave its trail on the frame below.
    CxSize size = DisplaySize();
    // If the size is zero or the surface cannot be made, only the size is recorded, and the dialog
    // has no surface.
    if (size.width > 0 && size.height > 0 && CreateSurface(size.width, size.height, 32) == 0 && GetSurface()) {
        GetSurface()->FillRect(nullptr, 0xFF000000u);
        return;
    }
    SetSizeValue(size);
}

void CKelCreditsDialog::LoadFontFrom(CxOptions& options)
{
    CxString font = options.ReadString("Credits", "Font", "");
    if (font.IsEmpty()) return;
    int32_t handle = -1;
    // On failure fontHandle_ stays as it was and ownFont_ stays false.
    if (LoadFont(BuildGamePath(font), &handle) == 0) {
        fontHandle_ = handle;
        ownFont_ = true;
    }
}

void CKelCreditsDialog::BuildText(CxOptions& options)
{
    CxString file = options.ReadString("Credits", "TextFile", "");
    if (file.IsEmpty()) return;
    char* bytes = nullptr;
    uint32_t size = 0;
    // An unreadable file is reported and scroll_ stays null, so nothing scrolls and only input
    // ends the dialog.
    if (QorFileReadAll(BuildGamePath(file), &bytes, &size) != 0) {
        Error(ERR_FILE_NOT_FOUND, "Could not read the credits text %s", file.Text());
        return;
    }
    std::vector<CxString> lines = SplitCreditsText(bytes, size);
    QorFree(bytes);
    const int band = spacing_ + kBandHeight;
    // The product is taken in 64 bits. Lines are kept up to kMaxTextHeight / band, so with a band
    // of 20 a cap of 4000 keeps 200 lines.
    if (int64_t(lines.size()) * band > kMaxTextHeight) {
        Print("Credits text %s cut to %d lines\n", file.Text(), kMaxTextHeight / band);
        lines.resize(size_t(kMaxTextHeight / band));
    }
    lineCount_ = int(lines.size());
    CxFont* font = FindFont(fontHandle_);
    int32_t width = 0;
    for (const CxString& line : lines) width = std::max(width, TextLineWidth(line, font, pointSize_));

    int depth = options.ReadInt("Credits", "Depth", 16);
    scroll_ = new CxSprite;
    // Height is lineCount_ × band + 100. The second logo starts at lineCount_ × band, in those
    // extra rows.
    scroll_->CreateSurface(width + kMarginWidth, lineCount_ * band + kMarginHeight, depth);
    // When the surface is missing or carries an error, there is no sprite, and so no logos and no
    // scrolling.
    if (!scroll_->GetSurface() || scroll_->GetSurface()->GetErrorCode() != 0) {
        delete scroll_;   // too large or a depth no surface has: reported
        scroll_ = nullptr;
        return;
    }
    CxDrawSurface* surface = scroll_->GetSurface();
    // At depth 32 the background stays fully transparent and the sprite blends by alpha. At any
    // other depth the magenta fill is the key colour.
    if (depth == 32) {
        surface->FillRect(nullptr, 0);
        scroll_->SetEffects(BLT_EFFECT_ALPHA);
    } else {
        CxPixel magenta = surface->MakeColor(255, 0, 255);
        surface->FillRect(nullptr, magenta);
        scroll_->SetMaskColor(magenta);
    }
    int red = 255, green = 255, blue = 255;
    CxString colour = options.ReadString("Credits", "FontColor", "255, 255, 255");
    // Fields that do not parse keep 255, so "200, 10" gives 200, 10, 255.
    sscanf(colour.Text(), "%d, %d, %d", &red, &green, &blue);
    CxPixel ink = surface->MakeColor(red, green, blue);
    if (depth == 32) ink |= 0xFF000000u;   // opaque where the text is: the sprite blends by alpha
    RenderLines(surface, lines, ink);
    // The sprite starts just below the dialog's bottom edge and rises into view.
    scroll_->Create(0, GetHeight(), scroll_->GetWidth(), scroll_->GetHeight(), view_, 0);
    scroll_->Show();
}

void CKelCreditsDialog::RenderLines(CxDrawSurface* surface, const std::vector<CxString>& lines, CxPixel colour)
{
    CxFont* font = FindFont(fontHandle_);
    const int band = spacing_ + kBandHeight;
    const int32_t right = surface->GetWidth() - 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line i is centred in rows i × band to i × band + kBandHeight − 1. Spacing rows stay
        // background, and negative spacing makes bands overlap.
        int32_t top = int32_t(i) * band;
        CxRect rect{0, top, right, top + kBandHeight - 1};
        DrawString(surface, rect, colour, lines[i], TEXT_CENTER | TEXT_CENTER_VERTICAL, pointSize_, font,
                   CX_FONT_TRANSPARENT, 0, nullptr);
    }
}

CxSprite* CKelCreditsDialog::NewImageSprite(const char* path, CxDisplayObject* parent)
{
    auto* sprite = new CxSprite;
    // A 32-bit picture blends by alpha. Any other depth takes its top-left pixel as the
    // transparent colour.
    if (!LoadDescribedImage(*sprite, path)) {
        delete sprite;   // the loader reported it; the credits go on without the picture
        return nullptr;
    }
    if (sprite->GetSurface()->GetDepth() == 32) sprite->SetEffects(BLT_EFFECT_ALPHA);
    else sprite->SetMaskColor(sprite->GetSurface()->GetPixel(0, 0));
    sprite->Link(parent);
    return sprite;
}

// The first logo heads the text, the second follows its last line.
void CKelCreditsDialog::PlaceLogos(CxOptions& options)
{
    if (!scroll_) return;
    const char* keys[] = {"Logo1", "Logo2"};
    for (int i = 0; i < 2; ++i) {
        CxString path = options.ReadString("Credits", keys[i], "");
        if (path.IsEmpty() || !(logos_[i] = NewImageSprite(path, scroll_))) continue;
        int32_t x = (scroll_->GetWidth() - logos_[i]->GetWidth()) / 2;
        // Logo 1 sits above the first line at a negative y, so it enters view first. Logo 2 sits
        // right under the last band.
        int32_t y = i == 0 ? -logos_[i]->GetHeight() : lineCount_ * (spacing_ + kBandHeight);
        logos_[i]->Paint(x, y);
    }
}

void CKelCreditsDialog::PlaceMasks(CxOptions& options)
{
    const char* keys[][2] = {{"Mask1", "Mask1Position"}, {"Mask2", "Mask2Position"}};
    for (int i = 0; i < 2; ++i) {
        CxString path = options.ReadString("Credits", keys[i][0], "");
        // Masks are the dialog's children, not the sprite's, so they stay in place in front while
        // the text moves beneath them.
        if (path.IsEmpty() || !(masks_[i] = NewImageSprite(path, this))) continue;
        CxPoint at;
        options.GetPoint("Credits", keys[i][1], &at, CxPoint{0, 0});
        masks_[i]->SetZOrder(Z_FRONT);
        masks_[i]->Paint(at.x, at.y);
    }
}

// ------------------------------------------------------------- running
void CKelCreditsDialog::StartScrolling()
{
    // Checking timer_ keeps repeated calls from making a second timer.
    if (!scroll_ || timer_) return;   // without a text only input ends the credits
    timer_ = new CxTimerCallBack(this, interval_);
    timer_->Start(0);
}

void CKelCreditsDialog::OnTimer(CxTimerCallBack*)
{
    // Ticks that arrive after the dialog has ended move nothing.
    if (!scroll_ || IsModalEnded()) return;
    CxPoint at = scroll_->GetPosition();
    scroll_->Paint(at.x, at.y - pixelsPerInterval_);
    // The dialog ends once the sprite's bottom has passed the view's top. A 500-row sprite
    // starting at y = 600 and moving 3 pixels a tick ends after 367 ticks (1100 / 3, rounded up).
    if (scroll_->GetPosition().y <= -scroll_->GetHeight()) EndModal();
}

void CKelCreditsDialog::OnKeyDown(KeyCode key, uint32_t flags)
{
    // Keys outside kEndKeys go to the sprite's own handling.
    for (KeyCode end : kEndKeys)
        if (key == end) {
            EndModal();
            return;
        }
    CxSprite::OnKeyDown(key, flags);
}

void CKelCreditsDialog::OnLButtonDown(uint32_t, CxPoint) { EndModal(); }

int CKelCreditsDialog::ShowModal(CxDisplayObject* parent)
{
    if (parent) Link(parent);
    SetZOrder(Z_FRONT);
    Show();
    StartScrolling();
    int code = DoModal();
    // Clearing timer_ after the run lets a later ShowModal start scrolling again.
    delete timer_;
    timer_ = nullptr;
    Hide();
    return code;
}
