/*
 * Runs the 3D screen: Open creates the GPU device on the platform window and wraps it in
 * CxD3DDevice. MakeSurfaces then builds the memory surface and the render target that copies it to
 * the back buffer. Present copies dirty rectangles, shows the cursor, and watches for a lost
 * device. Reset and Resize then reset the device and reapply the wrapper's cached states. The
 * lost_, redrawAll_, installedCursor_ and lastCursor_ flags are shared across these paths, and
 * MakeSurfaces and Reset clear them so the next present redraws everything and reinstalls the
 * cursor.
 */
#include "graphics/CxD3DScreen.h"
#include "graphics/CxD3DDevice.h"
#include "graphics/CxD3DRenderTarget.h"
#include "graphics/CxPal.h"
#include "platform/window/PlatformCursor.h"
#include "platform/window/PlatformWindow.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kCursorSize = 32;
constexpr int kCursorIdBase = 0x4000;   // apart from the ids the cursor module gives its system cursors
}  // namespace

CxD3DScreen::~CxD3DScreen() { Close(); }

int CxD3DScreen::OpenFailed(int code, const char* reason)
{
    // lastReason is static, so it is shared by every screen; a repeated reason is printed only
    // once. It stays terminated because strncpy writes at most 255 bytes into a zeroed buffer.
    static char lastReason[256];
    if (std::strncmp(lastReason, reason, sizeof lastReason - 1) != 0) {   // the fallback tries again each cycle
        std::strncpy(lastReason, reason, sizeof lastReason - 1);
        Print("The 3D screen could not open: %s\n", reason);
    }
    Close();
    // The code is kept in errorCode_, which GetStatus and a device-less Present report.
    return errorCode_ = code;
}

// ---------------------------------------------------------------- opening
int CxD3DScreen::Open(const CxScreenOpenParams& params)
{
    // Close first, so opening again releases the previous device and surfaces before making new
    // ones.
    Close();
    errorCode_ = 0;
    window_ = params.window;
    windowed_ = params.windowed;
    if (!PlatWindowExists()) return OpenFailed(ERR_DIRECTX, "there is no window");
    if (params.width <= 0 || params.height <= 0) return OpenFailed(ERR_DIRECTX, "the size is empty");
    int32_t desktopW = 0, desktopH = 0, displayDepth = 32;
    PlatDesktopSize(&desktopW, &desktopH, &displayDepth);
    int depth = params.depth < 1 ? displayDepth : params.depth;

    present_ = GpuPresentParams{};
    present_.width = uint32_t(params.width);
    present_.height = uint32_t(params.height);
    present_.windowed = windowed_;
    // Only D24S8 is honoured as asked; any other setting falls back to D16.
    present_.depthStencilFormat = settings_.autoDepthStencilFormat == GPUFMT_D24S8 ? GPUFMT_D24S8 : GPUFMT_D16;
    // The refresh rate is clamped to 0..maxRefreshRate (for example, -5 becomes 0) and is always 0
    // in a window.
    present_.refreshRate = windowed_ ? 0 : uint32_t(std::max(0, std::min(params.refreshRate, settings_.maxRefreshRate)));
    if (!windowed_ && !PlatWindowSetFullScreen(true)) return OpenFailed(ERR_DIRECTX, "full screen was refused");
    device_ = GpuCreateDevice(present_);
    if (!device_) return OpenFailed(ERR_DIRECTX, GpuLastError());

    GpuCaps caps;
    device_->GetCaps(&caps);
    uint32_t samples = uint32_t(std::max(0, settings_.multiSampleType));
    // Multisampling is tried only when allowed, above 1 and within the device's caps. If the reset
    // with it fails, the device is reset again without it.
    if (settings_.allowFullScreenAntiAlias && samples > 1 && samples <= caps.maxSamples) {
        present_.multiSampleType = samples;
        present_.multiSampleQuality = 0;   // one quality level per type here: the clamp leaves 0
        if (device_->Reset(present_) != GPU_OK) {
            present_.multiSampleType = 0;
            device_->Reset(present_);
        }
    }
    d3d_ = new CxD3DDevice(device_);
    // The texture surfaces are given this wrapper. Close takes it back only if they still hold
    // this one.
    SetTextureSurfaceDevice(d3d_);

    surfaceFormat_ = PIXFMT_RGB888;
    // A 16-bit display selects 565 whatever depth is asked, and 16 gets 565 for the surface too.
    // Valid depths of 8 or below get indexed pixels, and anything else, such as 24, becomes 32.
    if (displayDepth == 16) SetDisplay16BitFormat(PIXFMT_565);
    if (depth == 16) {
        surfaceFormat_ = PIXFMT_565;
        SetDisplay16BitFormat(PIXFMT_565);   // pictures loaded from now on match the screen
    } else if (depth <= 8 && IsValidDepth(depth)) {
        surfaceFormat_ = PIXFMT_INDEXED;
    } else {
        depth = 32;                          // 24-bit displays are shown from 32-bit pixels
    }
    surfaceDepth_ = depth;
    if (MakeSurfaces(params.width, params.height) != 0)
        return OpenFailed(ERR_DIRECTX, "the drawing surface could not be made");
    return 0;
}

// The drawing surface and the blitter that shows it follow the screen's
// size; the device and what was made on it stay.
int CxD3DScreen::MakeSurfaces(int32_t width, int32_t height)
{
    // The blitter and surface go first, since both are sized to the old screen. The new surface is
    // zeroed, and the palette is re-sent for indexed depths.
    delete blitter_;
    blitter_ = nullptr;
    surface_.Destroy();
    if (surface_.Create(width, height, surfaceDepth_, -1, nullptr, surfaceFormat_) != 0) return ERR_DIRECTX;
    std::memset(surface_.GetBits(), 0, size_t(surface_.GetPitch()) * size_t(surface_.GetHeight()));
    if (palette_) SetPalette(palette_);
    blitter_ = new CxD3DRenderTarget(d3d_, width, height, CxSize{width, height}, 32);
    // Clears the back buffer to opaque black with depth 1.0, since presents afterwards only copy
    // rectangles over what the back buffer keeps.
    d3d_->Clear(0, nullptr, GPUCLEAR_TARGET | GPUCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // These resets make the next Present copy the whole surface and install the cursor again.
    redrawAll_ = true;
    lost_ = false;
    installedCursor_ = -1;
    lastCursor_ = CxRect{};
    return 0;
}

// A window resized by the player keeps the device: a new device would take
// every model's buffers and textures with the old one.
int CxD3DScreen::Resize(int32_t width, int32_t height)
{
    if (!device_ || width <= 0 || height <= 0) return ERR_DIRECTX;
    GpuPresentParams wanted = present_;
    wanted.width = uint32_t(width);
    wanted.height = uint32_t(height);
    if (device_->Reset(wanted) != GPU_OK) {
        // Resetting with the old size restores the previous parameters, so present_ only changes
        // once the new size has succeeded.
        device_->Reset(present_);   // the old size still works; the caller makes a new screen
        return ERR_DIRECTX;
    }
    present_ = wanted;
    // States are reapplied before the surfaces are rebuilt, because MakeSurfaces already draws
    // through the wrapper.
    d3d_->ReapplyStates();
    return MakeSurfaces(width, height);
}

void CxD3DScreen::Close()
{
    // The order is blitter, then wrapper, then device, each built on the one after it. Full screen
    // is left only when a device was made.
    delete blitter_;
    blitter_ = nullptr;
    surface_.Destroy();
    if (GetTextureSurfaceDevice() == d3d_) SetTextureSurfaceDevice(nullptr);
    delete d3d_;
    d3d_ = nullptr;
    if (device_) {
        delete device_;
        device_ = nullptr;
        if (!windowed_) PlatWindowSetFullScreen(false);
    }
    lost_ = false;
}

int CxD3DScreen::Reset()
{
    if (!device_) return ERR_DIRECTX;
    if (device_->Reset(present_) != GPU_OK) return ERR_DIRECTX;
    d3d_->ReapplyStates();   // the device is back at its defaults; the cache is not
    lost_ = false;
    redrawAll_ = true;
    installedCursor_ = -1;
    lastCursor_ = CxRect{};
    return 0;
}

void CxD3DScreen::SetPalette(CxOSPalette* palette)
{
    palette_ = palette;
    // The palette pointer is kept even when it cannot apply yet, and MakeSurfaces applies it
    // later. The byte count assumes three bytes per entry.
    if (!palette_ || surface_.GetDepth() > 8 || !surface_.IsCreated()) return;
    surface_.SetPalette(palette_->GetBytes(), palette_->GetEntryCount() * 3);
    redrawAll_ = true;
}

int CxD3DScreen::EnumDisplayModes(CxDisplayModeCallback callback, void* user)
{
    return EnumSystemDisplayModes(callback, user);
}

// ---------------------------------------------------------------- the cursor
void CxD3DScreen::SetCursor(const CxCursorPicture& cursor)
{
    // Any change of id, image or frame clears installedCursor_, which forces the next install.
    bool newPicture = cursor.id != cursor_.id || cursor.image != cursor_.image || !(cursor.frame == cursor_.frame);
    cursor_ = cursor;
    if (newPicture) installedCursor_ = -1;
    if (installedCursor_ != cursor_.id && cursor_.image) systemCursor_ = InstallSystemCursor();
    if (systemCursor_) PlatShowSystemCursor(!cursor_.hidden);
}

// The frame as a 32 × 32 A8R8G8B8 picture, alpha 255 where the image is not
// transparent, installed as the system cursor.
bool CxD3DScreen::InstallSystemCursor()
{
    // The id is recorded before installing, so a failed install is not retried every frame; the
    // cursor is drawn instead until the picture changes.
    installedCursor_ = cursor_.id;
    const CxDrawSurface& image = *cursor_.image;
    uint32_t pixels[kCursorSize * kCursorSize] = {};
    CxPixel transparent = image.GetTransparentColor();
    // The copy is clipped to 32 × 32 and to the image. Skipped pixels stay 0 and are fully
    // transparent. For example, a=255, r=16, g=32, b=48 packs as 0xFF102030.
    for (int y = 0; y < kCursorSize && y < cursor_.frame.Height(); ++y)
        for (int x = 0; x < kCursorSize && x < cursor_.frame.Width(); ++x) {
            int32_t sx = cursor_.frame.left + x, sy = cursor_.frame.top + y;
            if (sx < 0 || sy < 0 || sx >= image.GetWidth() || sy >= image.GetHeight()) continue;
            CxPixel raw = image.GetPixel(sx, sy);
            if (raw == transparent) continue;
            int a, r, g, b;
            image.DecodePixel(raw, a, r, g, b);
            if (image.GetDepth() < 32) a = 255;
            pixels[y * kCursorSize + x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    int id = kCursorIdBase + cursor_.id;
    return PlatCursorDefineImage(id, pixels, kCursorSize, kCursorSize, cursor_.hotSpot.x, cursor_.hotSpot.y) &&
           PlatCursorSetImage(id);
}

// Without a system cursor the picture is drawn into the surface for the
// moment of drawing that rectangle, then the pixels under it are put back;
// the next present draws that rectangle again from the surface.
void CxD3DScreen::ShowCursorPicture()
{
    lastCursor_ = CxRect{};
    if (systemCursor_ || !cursor_.image || cursor_.hidden) return;
    // The picture's corner is the position minus the hot spot: position (100, 50) with hot spot
    // (4, 2) gives (96, 48).
    CxPoint at{cursor_.position.x - cursor_.hotSpot.x, cursor_.position.y - cursor_.hotSpot.y};
    CxRect area{at.x, at.y, at.x + cursor_.frame.Width() - 1, at.y + cursor_.frame.Height() - 1}, shown;
    if (!surface_.ClipToSurface(&area, shown)) return;
    // The pixels under the cursor are saved, the cursor is drawn and sent to the back buffer, and
    // then the saved pixels are put back. The surface itself never keeps the cursor.
    CxDrawSurface* under = surface_.CreateCopy(&shown);
    if (!under) return;
    auto* image = const_cast<CxDrawSurface*>(cursor_.image);
    BltEffects alpha{BLT_EFFECT_ALPHA};
    image->BltAt(&surface_, at.x, at.y, &cursor_.frame, image->GetTransparentColor(),
                 image->GetDepth() == 32 ? &alpha : nullptr);
    surface_.MarkDirty(shown);
    blitter_->DrawSurfaceInto(&surface_, &shown, &shown, CX_NO_COLOR, nullptr);
    under->BltAt(&surface_, shown.left, shown.top, nullptr, CX_NO_COLOR, nullptr);
    delete under;
    // Remembering the shown rectangle makes the next Present copy it from the restored surface,
    // which erases the old cursor from the back buffer.
    lastCursor_ = shown;
}

void CxD3DScreen::UpdateCursor()
{
    if (systemCursor_ || !cursor_.image) return;
    CxLinkedList<CxRect> none;
    // A non-null empty list copies no surface rectangles, so only the old cursor area is redrawn
    // and the cursor is drawn again.
    Present(&none);
}

// ---------------------------------------------------------------- presenting
int CxD3DScreen::Present(const CxLinkedList<CxRect>* rects)
{
    if (!device_) return errorCode_ ? errorCode_ : ERR_DIRECTX;
    // Lost state is tested only here. Not-reset is passed up so the caller resets, and any other
    // non-OK answer skips the frame.
    if (lost_) {
        int level = device_->TestCooperativeLevel();
        if (level == GPU_ERR_DEVICE_NOT_RESET) return ERR_D3D_NOT_RESET;
        if (level != GPU_OK) return 0;   // still lost: show nothing
        lost_ = false;
    }
    CxLinkedList<CxRect> areas;
    CxRect clipped;
    if (surfaceShown_) {
        // A null list or a pending full redraw copies the whole surface once. Otherwise each
        // rectangle is clipped to the surface.
        if (!rects || redrawAll_) areas.AddTail(surface_.GetRect());
        for (auto* node = rects && !redrawAll_ ? rects->GetHead() : nullptr; node; node = node->next)
            if (surface_.ClipToSurface(&node->value, clipped)) areas.AddTail(clipped);
        if (!lastCursor_.IsEmpty() && surface_.ClipToSurface(&lastCursor_, clipped)) areas.AddTail(clipped);
    }
    bool drawnCursor = !systemCursor_ && cursor_.image && !cursor_.hidden;
    // Returns early only when nothing would change. With the surface copy off, the list is empty
    // and every call still presents.
    if (surfaceShown_ && areas.IsEmpty() && !drawnCursor && lastCursor_.IsEmpty()) return 0;
    // Cleared only once drawing actually begins, so an early return keeps a pending full redraw.
    redrawAll_ = false;

    d3d_->BeginScene();
    blitter_->BeginDraw();
    for (auto* node = areas.GetHead(); node; node = node->next) {
        // The rectangle is marked dirty before it is drawn, because the surface leaves marking its
        // dirty parts to the caller.
        surface_.MarkDirty(node->value);
        blitter_->DrawSurfaceInto(&surface_, &node->value, &node->value, CX_NO_COLOR, nullptr);
    }
    ShowCursorPicture();
    blitter_->EndDraw();
    d3d_->EndScene();
    // A lost device is noticed from Present's answer, and the next Present tests whether it can
    // come back.
    if (device_->Present(nullptr) == GPU_ERR_DEVICE_LOST) lost_ = true;
    return 0;
}
