/*
 * Turns an image into a bitmap font and draws its glyphs. Build reads the image's top row, where
 * every pixel matching the one at (0, 0) is a marker that opens a new glyph, and records each
 * glyph's columns in an allocated array indexed by character code. Load and the two factory
 * functions all lead into Build, and Unload frees what it kept. Drawing looks up a glyph, falls
 * back to a plain Latin letter and then to '?', scales by point size against the image's height,
 * and blits from the kept image.
 */
#include "graphics/CxBitmapFont.h"
#include "foundation/CxMemory.h"

#include <cstdio>

namespace {
constexpr uint32_t kFallbackCharacter = '?';

// A Latin-1 letter a font lacks is drawn as its plain letter ("Zoë" as
// "Zoe"): a player's name is no fault to report.  From U+00C0 on.
constexpr char kLatin1Fold[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

// Answers 0 outside U+00C0..U+00FF, and callers read that 0 as "no plain letter".
uint32_t PlainLetter(uint32_t character)
{
    return character >= 0xC0 && character <= 0xFF ? uint32_t(uint8_t(kLatin1Fold[character - 0xC0])) : 0;
}
}

// ======================================================================
// Building from an image
// ======================================================================

int CxBitmapFont::Build(CxDrawSurface* image)
{
    // Unload runs first, so a failed build leaves the font empty with no glyphs rather than
    // holding the old ones.
    Unload();
    image_ = image;
    if (!image || !image->GetBits() || image->GetWidth() < 2 || image->GetHeight() < 1)
        return Error(ERR_INVALID_FILE_TYPE, "A bitmap font needs an image at least 2 pixels wide");
    int32_t width = image->GetWidth();
    // The marker is whatever colour sits at (0, 0), so column 0 always counts and count is at
    // least 1.
    CxPixel marker = image->GetPixel(0, 0);
    int32_t count = 0;
    for (int32_t x = 0; x < width; ++x) count += image->GetPixel(x, 0) == marker;
    glyphs_ = static_cast<CxBitmapGlyph*>(QOR_ALLOC(sizeof(CxBitmapGlyph) * size_t(count), __FILE__));
    if (!glyphs_)
        return Error(ERR_OUT_OF_MEMORY, "Could not allocate a font char array with %d entries", count);
    // n starts at -1 so the first marker (at x = 0) becomes glyph 0 without closing a glyph before
    // it.
    int32_t height = image->GetHeight(), n = -1;
    CxPixel firstOther = CX_NO_COLOR;
    bool otherFound = false;   // a 32-bit opaque white pixel reads as CX_NO_COLOR
    for (int32_t x = 0; x < width; ++x) {
        CxPixel pixel = image->GetPixel(x, 0);
        if (pixel == marker) {
            // Each new marker closes the previous glyph one column before itself; the last glyph
            // keeps width - 1 as its right edge. For width 10 with markers at 0 and 4: glyph 0
            // spans 1..3 and glyph 1 spans 5..9.
            if (n >= 0) glyphs_[n].right = x - 1;
            ++n;
            // A glyph's index is its character code, so drawing 'A' needs at least 66 markers.
            // Each glyph spans the image's full height, from row 0.
            glyphs_[n] = CxBitmapGlyph{x + 1, 0, width - 1, height - 1, {0, 0}, uint32_t(n)};
        } else if (!otherFound) {
            firstOther = pixel;
            otherFound = true;
        }
    }
    glyphCount_ = count;
    nativeHeight_ = height;
    // The image's own transparent colour wins, then the first non-marker pixel of row 0. With
    // neither, transparent_ keeps the value it already had.
    if (image->GetTransparentColor() != CX_NO_COLOR) transparent_ = image->GetTransparentColor();
    else if (otherFound) transparent_ = firstOther;
    image->SetTransparentColor(transparent_);
    return 0;
}

int CxBitmapFont::Load(const char* path)
{
    auto* image = NewSurface();
    if (!image) return Error(ERR_OUT_OF_MEMORY, "Could not allocate a new CxDrawSurface for a font");
    // The image is freed here only because Build never received it; once Build has it, image_ owns
    // it.
    if (int code = image->Load(path)) {
        delete image;
        return Error(code, "Unable to load font: %s", path ? path : "");
    }
    return Build(image);
}

void CxBitmapFont::Unload()
{
    QorFree(glyphs_);
    glyphs_ = nullptr;
    glyphCount_ = 0;
    delete image_;
    image_ = nullptr;
}

CxFont* CxBitmapFont::LoadFile(const char* path, uint32_t)
{
    auto* font = NewFontObject<CxBitmapFont>();
    if (!font) {
        ReportError(ERR_OUT_OF_MEMORY, "Could not allocate a new CxBitmapFont");
        return nullptr;
    }
    font->Load(path);
    return font;
}

int MakeBitmapFont(CxDrawSurface* surface, int32_t* handle)
{
    auto* font = NewFontObject<CxBitmapFont>();
    if (!font) return ReportError(ERR_OUT_OF_MEMORY, "Could not allocate a new CxBitmapFont");
    // Build takes ownership of the copy, not of the caller's surface. A null surface gives a null
    // copy, which Build rejects with its error.
    CxDrawSurface* copy = surface ? surface->CreateCopy(nullptr) : nullptr;
    if (copy && surface) copy->SetTransparentColor(surface->GetTransparentColor());
    if (int code = font->Build(copy)) {
        delete font;
        return code;
    }
    int32_t h = AddFont(font);
    if (handle) *handle = h;
    return 0;
}

// ======================================================================
// Glyphs
// ======================================================================

const CxBitmapGlyph* CxBitmapFont::GetGlyph(uint32_t character) const
{
    // Codes at or past the glyph count have no glyph, so any character beyond the markers in the
    // image falls through to the fallbacks.
    return glyphs_ && character < uint32_t(glyphCount_) ? &glyphs_[character] : nullptr;
}

const CxBitmapGlyph* CxBitmapFont::GlyphToDraw(uint32_t character)
{
    if (const CxBitmapGlyph* glyph = GetGlyph(character)) return glyph;
    if (uint32_t letter = PlainLetter(character))
        if (const CxBitmapGlyph* plain = GetGlyph(letter)) return plain;
    ReportMissingGlyph(ERR_INVALID_ARGUMENT, "nLetter not found in this font");
    // Can still be null when the font has fewer than 64 glyphs, and DrawGlyph then draws nothing.
    return GetGlyph(kFallbackCharacter);
}

int32_t CxBitmapFont::Scaled(int32_t length, int pointSize)
{
    int size = ResolvePointSize(pointSize);
    if (size == nativeHeight_ || nativeHeight_ <= 0) return length;
    // Proportional and truncated: a 10-pixel length in a 16-pixel font asked for at size 24 gives
    // 24 / 16 × 10 = 15.
    return int32_t(double(size) / nativeHeight_ * length);
}

int32_t CxBitmapFont::GlyphWidth(uint32_t character, int pointSize)
{
    const CxBitmapGlyph* glyph = GetGlyph(character);
    // Uses the same fallbacks as GlyphToDraw, without reporting a missing glyph, so measuring text
    // stays quiet.
    if (!glyph && PlainLetter(character)) glyph = GetGlyph(PlainLetter(character));
    if (!glyph) glyph = GetGlyph(kFallbackCharacter);
    return glyph ? Scaled(glyph->right - glyph->left + 1, pointSize) : 0;
}

int32_t CxBitmapFont::DrawGlyph(CxDrawSurface* surface, int32_t x, int32_t y, uint32_t character, CxPixel colour,
                                int pointSize, CxPixel background, uint32_t)
{
    if (!surface) {
        Error(ERR_INVALID_ARGUMENT, "Can't render to a null surface");
        return 0;
    }
    if (!image_) {
        Error(ERR_UNKNOWN, "No bitmap for font");
        return 0;
    }
    const CxBitmapGlyph* glyph = GlyphToDraw(character);
    if (!glyph) return 0;
    CxRect source{glyph->left, glyph->top, glyph->right, glyph->bottom};
    if (source.IsEmpty()) return 0;
    // CX_FONT_TRANSPARENT keys out the font's own background; any other value is used as the
    // colour key itself.
    CxPixel key = background == CX_FONT_TRANSPARENT ? transparent_ : background;
    BltEffects silhouette{BLT_EFFECT_SILHOUETTE, intptr_t(int32_t(colour))};
    // CX_NO_COLOR draws the glyph in the image's own colours. Any other colour goes to the blit as
    // a silhouette effect carrying that colour.
    const BltEffects* effects = colour == CX_NO_COLOR ? nullptr : &silhouette;
    int32_t width = Scaled(source.Width(), pointSize), height = Scaled(source.Height(), pointSize);
    // When scaling gives no height, the positive width is still returned, so the pen still
    // advances past the glyph.
    if (width <= 0 || height <= 0) return width > 0 ? width : 0;
    // The edges are summed in 64 bits before narrowing, so x + width - 1 cannot overflow in the
    // sum.
    CxRect target{x, y, int32_t(int64_t(x) + width - 1), int32_t(int64_t(y) + height - 1)};
    image_->Blt(surface, &target, &source, key, effects);
    return width;
}
