/*
 * Shows frames from a caller-owned pixel buffer in the SDL window, either through an SDL renderer
 * with a streaming texture or by copying onto the window's surface; the screen kind chosen at open
 * decides which. PlatScreenPresent wraps the buffer in a temporary SDL surface, may first widen
 * 16-bit pixels to 32 bits in a buffer the screen keeps, clips the dirty rectangles, and passes
 * them in batches of up to 64 to the matching present path. When the window size differs from the
 * frame, the frame is scaled to fit with black bars around it.
 */
#include "platform/window/PlatformScreen.h"
#include "platform/window/PlatformPixels.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <vector>

struct PlatScreen {
    // The kind is fixed at open and picks the renderer path or the window-surface path on every
    // call.
    PlatScreenKind kind;
    // The frame size in pixels. Presented buffers are read at this size and read-back buffers must
    // match it.
    int32_t width, height;
    SDL_Renderer* renderer = nullptr;
    // The texture is made at the first present and made again whenever the pixel format changes.
    SDL_Texture* texture = nullptr;
    Uint32 textureFormat = 0;
    std::vector<uint32_t> widened;   // a 16-bit frame as X8R8G8B8, for a 32-bit window
};

namespace {
// The window is fetched on every call; PlatScreenOpen and PlatScreenPresent refuse to work when it
// is null.
SDL_Window* Window() { return static_cast<SDL_Window*>(PlatWindowNativeHandle()); }

Uint32 SdlFormat(PlatPixelLayout layout)
{
    switch (layout) {
    case PLAT_PIXELS_R5G6B5: return SDL_PIXELFORMAT_RGB565;
    case PLAT_PIXELS_X1R5G5B5: return SDL_PIXELFORMAT_RGB555;
    // Every other layout, X8R8G8B8 included, maps to 32-bit RGB888.
    default: return SDL_PIXELFORMAT_RGB888;
    }
}

int BytesPerPixel(PlatPixelLayout layout) { return layout == PLAT_PIXELS_X8R8G8B8 ? 4 : 2; }

// The rectangle clipped to the screen, as SDL's exclusive form; false when empty.
bool Clip(const PlatScreen* screen, const PlatRect& r, SDL_Rect* out)
{
    int left = std::max(0, r.left), top = std::max(0, r.top);
    // PlatRect is inclusive. For example, on a screen 320 wide, left -5 and right 400 give x 0 and
    // w 320.
    int right = std::min(screen->width - 1, r.right), bottom = std::min(screen->height - 1, r.bottom);
    if (right < left || bottom < top) return false;
    *out = SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    return true;
}

// True when a 16-bit frame is best widened by us before SDL sees it: the
// window takes 32-bit pixels (SDL's own per-pixel conversion would be the
// slowest step of the frame) and our widening gives SDL's exact colours.
bool WidensFrames(const PlatScreen* screen, PlatPixelLayout layout)
{
    if (layout == PLAT_PIXELS_X8R8G8B8) return false;
    if (screen->kind == PLAT_SCREEN_RENDERER) {
        SDL_RendererInfo info;
        // With a renderer, frames are widened only for a software one; any other renderer takes
        // the 16-bit texture as it is.
        if (SDL_GetRendererInfo(screen->renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
    } else {
        SDL_Surface* target = SDL_GetWindowSurface(Window());
        // The window surface must be RGB888 or ARGB8888 for widening to help.
        if (!target || (target->format->format != SDL_PIXELFORMAT_RGB888 &&
                        target->format->format != SDL_PIXELFORMAT_ARGB8888))
            return false;
    }
    // Even then, frames are widened only when the widening helper says it gives SDL's colours for
    // this layout.
    return PlatWidenMatchesPlatform(layout);
}

void Widen(PlatScreen* screen, const void* pixels, int32_t pitch, PlatPixelLayout layout, const SDL_Rect& area)
{
    for (int y = area.y; y < area.y + area.h; ++y) {
        // Source rows step by the caller's pitch in bytes, while widened rows step by width
        // pixels, so each clipped area keeps its frame coordinates.
        const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(pixels) + ptrdiff_t(y) * pitch);
        PlatWiden16(row + area.x, screen->widened.data() + size_t(y) * size_t(screen->width) + size_t(area.x), area.w,
                    layout);
    }
}

// Where the frame goes in a window of w by h pixels.
SDL_Rect Shown(const PlatScreen* screen, int w, int h)
{
    PlatRect r = PlatFitRect(w, h, screen->width, screen->height);
    return SDL_Rect{r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
}

bool PresentToWindowSurface(PlatScreen* screen, SDL_Surface* source, const SDL_Rect* rects, int count)
{
    SDL_Surface* target = SDL_GetWindowSurface(Window());
    if (!target) return false;
    if (target->w != screen->width || target->h != screen->height) {   // a fixed internal size: scale it all
        SDL_Rect shown = Shown(screen, target->w, target->h);
        // The whole surface is filled black first so everything outside the fitted frame shows as
        // bars.
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));   // the bars
        // In this case the dirty rectangles are ignored and the whole frame is scaled every time.
        if (SDL_BlitScaled(source, nullptr, target, &shown) != 0) return false;
        return SDL_UpdateWindowSurface(Window()) == 0;
    }
    // At the same size, only the dirty areas are copied, at the same coordinates, and only they
    // are pushed to the window.
    for (int i = 0; i < count; ++i) {
        SDL_Rect area = rects[i];
        if (SDL_BlitSurface(source, &area, target, &area) != 0) return false;
    }
    return SDL_UpdateWindowSurfaceRects(Window(), rects, count) == 0;
}

bool PresentToRenderer(PlatScreen* screen, SDL_Surface* source, PlatPixelLayout layout, const SDL_Rect* rects,
                       int count)
{
    Uint32 format = SdlFormat(layout);
    // For example, moving from R5G6B5 frames to widened X8R8G8B8 frames makes a new texture.
    if (!screen->texture || screen->textureFormat != format) {
        if (screen->texture) SDL_DestroyTexture(screen->texture);
        screen->texture = SDL_CreateTexture(screen->renderer, format, SDL_TEXTUREACCESS_STREAMING, screen->width,
                                            screen->height);
        screen->textureFormat = format;
        // textureFormat is set even when creation fails, but the null texture makes the next
        // present try again.
        if (!screen->texture) return false;
    }
    int bytes = BytesPerPixel(layout);
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& area = rects[i];
        // This points at the area's top-left pixel so each row is read at the source pitch. For
        // example, x 10, y 2, pitch 640 and 2 bytes per pixel give offset 2*640 + 20 = 1300.
        const auto* first = static_cast<const uint8_t*>(source->pixels) + area.y * source->pitch + area.x * bytes;
        if (SDL_UpdateTexture(screen->texture, &area, first, source->pitch) != 0) return false;
    }
    // Unlike the surface path, each batch clears the output and redraws the whole texture, fitted
    // to the current output size.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(screen->renderer, &w, &h);
    SDL_Rect shown = Shown(screen, w, h);
    SDL_SetRenderDrawColor(screen->renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen->renderer);   // the bars
    SDL_RenderCopy(screen->renderer, screen->texture, nullptr, &shown);
    SDL_RenderPresent(screen->renderer);
    return true;
}
}  // namespace

PlatScreen* PlatScreenOpen(PlatScreenKind kind, int32_t width, int32_t height, bool fullScreen)
{
    if (!Window() || width <= 0 || height <= 0) return nullptr;
    auto* screen = new PlatScreen{kind, width, height, nullptr, nullptr, 0, {}};
    if (kind == PLAT_SCREEN_RENDERER) {
        // Full screen is set only for renderer screens.
        if (fullScreen) SDL_SetWindowFullscreen(Window(), SDL_WINDOW_FULLSCREEN);
        screen->renderer = SDL_CreateRenderer(Window(), -1, 0);
        if (!screen->renderer) {
            delete screen;
            return nullptr;
        }
        // No logical size: SDL would then map mouse points too, and the
        // window layer maps them once for every screen alike.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    } else if (!SDL_GetWindowSurface(Window())) {
        delete screen;
        return nullptr;
    }
    return screen;
}

void PlatScreenClose(PlatScreen* screen)
{
    if (!screen) return;
    if (screen->texture) SDL_DestroyTexture(screen->texture);
    if (screen->renderer) SDL_DestroyRenderer(screen->renderer);
    // Only renderer screens leave full screen here, matching PlatScreenOpen, which only enters it
    // for them.
    if (screen->kind == PLAT_SCREEN_RENDERER && Window()) SDL_SetWindowFullscreen(Window(), 0);
    delete screen;
}

PlatScreenKind PlatScreenGetKind(const PlatScreen* screen) { return screen->kind; }

PlatScreenInfo PlatScreenGetInfo(const PlatScreen* screen)
{
    PlatScreenInfo info;
    // A null screen gives a default-constructed info.
    if (!screen) return info;
    info.width = screen->width;
    info.height = screen->height;
    Uint32 format = SDL_GetWindowPixelFormat(Window());
    // An unknown window format is treated as RGB888.
    if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_RGB888;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    int bpp = 0;
    SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a);
    info.depth = bpp;
    // Bits per channel come from counting mask bits: RGB565 gives 5, 6 and 5.
    info.redBits = __builtin_popcount(r);
    info.greenBits = __builtin_popcount(g);
    info.blueBits = __builtin_popcount(b);
    return info;
}

bool PlatScreenPresent(PlatScreen* screen, const void* pixels, int32_t pitch, PlatPixelLayout layout,
                       const PlatRect* rects, int count)
{
    if (!screen || !pixels || !Window()) return false;
    // Clipped rectangles collect here, and the array is presented and reused each time 64 gather.
    SDL_Rect clipped[64];
    int n = 0;
    PlatRect whole{0, 0, screen->width - 1, screen->height - 1};
    // Null rects means the whole frame, and count is then ignored.
    if (!rects) {
        rects = &whole;
        count = 1;
    }
    bool ok = true;
    if (WidensFrames(screen, layout)) {
        // widened covers the whole frame even when only parts change, so offsets match frame
        // coordinates. Areas not written this time keep what earlier frames left.
        screen->widened.resize(size_t(screen->width) * size_t(screen->height));
        SDL_Rect area;
        for (int i = 0; i < count; ++i)
            if (Clip(screen, rects[i], &area)) Widen(screen, pixels, pitch, layout, area);
        // After widening, the surface wraps this buffer at 4 bytes per pixel in place of the
        // caller's.
        pixels = screen->widened.data();
        pitch = screen->width * 4;
        layout = PLAT_PIXELS_X8R8G8B8;
    }
    // The surface points at the pixels without copying them, so the buffer must stay valid until
    // SDL_FreeSurface below.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), screen->width, screen->height,
                                                             BytesPerPixel(layout) * 8, pitch, SdlFormat(layout));
    if (!source) return false;
    for (int i = 0; i < count; ++i) {
        if (Clip(screen, rects[i], &clipped[n])) ++n;
        // A batch is presented when the array is full, or after the last rectangle if any survived
        // clipping. Rectangles wholly off screen are dropped, and 70 rectangles go as batches of
        // 64 and 6. With count 0 nothing is shown and true is returned.
        if (n == 64 || (i == count - 1 && n > 0)) {   // batches keep the stack list small
            ok = screen->kind == PLAT_SCREEN_RENDERER ? PresentToRenderer(screen, source, layout, clipped, n)
                                                      : PresentToWindowSurface(screen, source, clipped, n);
            n = 0;
            if (!ok) break;
        }
    }
    SDL_FreeSurface(source);
    return ok;
}

bool PlatScreenReadPixels(PlatScreen* screen, uint32_t* out, int32_t width, int32_t height)
{
    // Only a buffer of exactly the frame size is accepted, and it is filled as RGB888 at width * 4
    // bytes per row.
    if (!screen || !out || width != screen->width || height != screen->height) return false;
    if (screen->kind == PLAT_SCREEN_RENDERER) {
        return SDL_RenderReadPixels(screen->renderer, nullptr, SDL_PIXELFORMAT_RGB888, out, width * 4) == 0;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(Window());
    if (!surface) return false;
    // A converted copy is used so the window surface's own format does not matter.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    if (!copy) return false;
    // When the window surface differs from the frame, only the overlapping part is copied and the
    // rest of out is left as it was.
    int rows = std::min(height, copy->h), columns = std::min(width, copy->w);
    for (int y = 0; y < rows; ++y)
        std::memcpy(out + y * width, static_cast<uint8_t*>(copy->pixels) + y * copy->pitch, size_t(columns) * 4);
    SDL_FreeSurface(copy);
    return true;
}
