/*
 * Tests CxBitmapFont, which cuts glyphs out of an image whose marker columns separate them, then
 * draws, measures and scales those glyphs. Most tests build a font image with MakeFontImage from a
 * list of glyph widths and a height, and hand it to Build. They then check either the cut glyph
 * boxes or the pixels DrawGlyph leaves on a black target, counted with CountChanged. The
 * default-font tests go through CreateDefaultFont and FindFont and end with DeleteDefaultFont.
 * ErrorCapture collects the reports the tests check.
 */
#include "../core/ErrorCapture.h"
#include "FontTestUtil.h"
#include "TestSupport.h"
#include "graphics/CxBitmapFont.h"
#include "graphics/QorImageFilters.h"

#include <gtest/gtest.h>
#include <utility>

namespace {
constexpr CxPixel kBlack = 0xFF000000, kRed = 0xFFFF0000;

// Returns a new 32-bit surface of the given size filled with opaque black, so any pixel that
// differs was painted by the font; the caller deletes it.
CxDrawSurface* Target(int w, int h)
{
    auto* s = new CxDrawSurface;
    s->Create(w, h, 32);
    CxRect all = s->GetRect();
    s->FillRect(&all, kBlack);
    return s;
}
}  // namespace

TEST(BitmapFont, MarkerColumnsCutTheGlyphs)
{
    CxDrawSurface* image = new CxDrawSurface;
    MakeFontImage(*image, {8, 8, 5}, 10);   // markers at 0, 9 and 18
    CxBitmapFont font;
    ASSERT_EQ(font.Build(image), 0);
    ASSERT_EQ(font.GetGlyphCount(), 3);
    // Glyph boxes are inclusive: with widths 8, 8 and 5 and a marker column before each, the first
    // glyph spans columns 1 to 8, the marker sits at 9, the next glyph spans 10 to 17, and so on.
    const int expected[3][2] = {{1, 8}, {10, 17}, {19, 23}};
    for (uint32_t n = 0; n < 3; ++n) {
        const CxBitmapGlyph* g = font.GetGlyph(n);
        EXPECT_EQ(g->left, expected[n][0]);
        EXPECT_EQ(g->right, expected[n][1]);
        // Every glyph spans the full image height, rows 0 to 9 for a height of 10.
        EXPECT_EQ(g->top, 0);
        EXPECT_EQ(g->bottom, 9);
        // Codes follow marker order, so glyph n has code n.
        EXPECT_EQ(g->code, n);
    }
    EXPECT_EQ(font.GetTransparent(), 3u);   // first row-0 pixel that is not the marker
    // The image height becomes the default point size, and LineHeight with 0 falls back to it.
    EXPECT_EQ(font.DefaultPointSize(), 10);
    EXPECT_EQ(font.LineHeight(0), 10);
    EXPECT_EQ(font.LineHeight(20), 20);
}

TEST(BitmapFont, TheImagesOwnTransparentColourWins)
{
    CxDrawSurface* image = new CxDrawSurface;
    MakeFontImage(*image, {3, 3}, 4);
    // Set after MakeFontImage and before Build, so Build takes it in place of the colour it would
    // read from row 0.
    image->SetTransparentColor(7);
    CxBitmapFont font;
    font.Build(image);
    EXPECT_EQ(font.GetTransparent(), 7u);
}

TEST(BitmapFont, ImagesTooSmallAreRefused)
{
    ErrorCapture errors;
    CxBitmapFont font;
    CxDrawSurface* image = new CxDrawSurface;
    // A single column cannot hold both a marker and a glyph.
    image->Create(1, 5, 8);
    EXPECT_EQ(font.Build(image), ERR_INVALID_FILE_TYPE);
    EXPECT_EQ(font.Build(nullptr), ERR_INVALID_FILE_TYPE);
    // Neither refused build leaves glyphs behind.
    EXPECT_EQ(font.GetGlyphCount(), 0);
    CxDrawSurface* target = Target(4, 4);
    // With no bitmap, DrawGlyph draws nothing, advances by 0 and reports.
    EXPECT_EQ(font.DrawGlyph(target, 0, 0, 0, kRed, 0, CX_FONT_TRANSPARENT, 0), 0);
    EXPECT_EQ(errors.Reports().back().message, "No bitmap for font");
    delete target;
}

TEST(BitmapFont, ColourPaintsCoverageAndMinusOneKeepsTheGlyphsPixels)
{
    CxDrawSurface* image = new CxDrawSurface;
    MakeFontImage(*image, {6}, 6);
    CxBitmapFont font;
    font.Build(image);
    CxDrawSurface* target = Target(10, 10);
    // The return value is the glyph's advance, its width of 6 at the default size.
    EXPECT_EQ(font.DrawGlyph(target, 2, 3, 0, kRed, 0, CX_FONT_TRANSPARENT, 0), 6);
    EXPECT_EQ(CountChanged(*target, kBlack), 4 * 4);   // the glyph's inner 4 x 4, frame transparent
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            bool inside = x >= 3 && x <= 6 && y >= 4 && y <= 7;
            EXPECT_EQ(target->GetPixel(x, y), inside ? kRed : kBlack) << x << "," << y;
        }
    // CX_NO_COLOR copies the glyph image's own pixels over the same spot instead of filling with
    // one colour.
    font.DrawGlyph(target, 2, 3, 0, CX_NO_COLOR, 0, CX_FONT_TRANSPARENT, 0);
    EXPECT_EQ(target->GetPixel(3, 4) & 0xFFFFFF, 0xC86432u);   // palette entry 7
    delete target;
}

TEST(BitmapFont, OtherPointSizesStretch)
{
    CxDrawSurface* image = new CxDrawSurface;
    MakeFontImage(*image, {6}, 6);
    CxBitmapFont font;
    font.Build(image);
    // Widths scale by point size over the default of 6: 6 × 12 / 6 = 12, and likewise 9 and 4.
    EXPECT_EQ(font.GlyphWidth(0, 12), 12);
    EXPECT_EQ(font.GlyphWidth(0, 9), 9);
    EXPECT_EQ(font.GlyphWidth(0, 4), 4);
    CxDrawSurface* target = Target(20, 20);
    // At twice the size, the one-pixel transparent frame grows to two pixels and the inner 4 x 4
    // becomes 8 x 8, covering columns and rows 2 to 9.
    EXPECT_EQ(font.DrawGlyph(target, 0, 0, 0, kRed, 12, CX_FONT_TRANSPARENT, 0), 12);
    EXPECT_EQ(CountChanged(*target, kBlack), 8 * 8);
    EXPECT_EQ(target->GetPixel(2, 2), kRed);
    EXPECT_EQ(target->GetPixel(9, 9), kRed);
    EXPECT_EQ(target->GetPixel(10, 10), kBlack);
    delete target;
}

TEST(BitmapFont, GlyphsAreClippedAtTheSurfaceEdges)
{
    CxDrawSurface* image = new CxDrawSurface;
    MakeFontImage(*image, {6}, 6);
    CxBitmapFont font;
    font.Build(image);
    CxDrawSurface* target = Target(4, 4);
    font.DrawGlyph(target, -3, -3, 0, kRed, 0, CX_FONT_TRANSPARENT, 0);
    EXPECT_EQ(CountChanged(*target, kBlack), 4);   // inner columns 1..4 land on -2..1: a 2 x 2 corner
    font.DrawGlyph(target, 3, 3, 0, kRed, 0, CX_FONT_TRANSPARENT, 0);
    // This glyph lies entirely off the 4 x 4 target, so the count below stays at 4.
    font.DrawGlyph(target, 1000000, -1000000, 0, kRed, 40, CX_FONT_TRANSPARENT, 0);
    EXPECT_EQ(CountChanged(*target, kBlack), 4);   // the inner part at (4, 4) lies outside
    delete target;
}

TEST(BitmapFont, MissingCharactersReportOnceAndDrawTheQuestionMark)
{
    ErrorCapture errors;
    CxBitmapFont* font = nullptr;
    CreateDefaultFont();
    font = dynamic_cast<CxBitmapFont*>(FindFont(CX_DEFAULT_FONT));
    ASSERT_NE(font, nullptr);
    CxDrawSurface* a = Target(8, 12);
    CxDrawSurface* b = Target(8, 12);
    // 0x20AC has no glyph in the default font, so the '?' glyph is drawn and its advance of 8 is
    // returned.
    EXPECT_EQ(font->DrawGlyph(a, 0, 0, 0x20AC, kRed, 0, CX_FONT_TRANSPARENT, 0), 8);
    // A second missing character adds no second report; only one is expected below.
    font->DrawGlyph(a, 0, 0, 300, kRed, 0, CX_FONT_TRANSPARENT, 0);
    font->DrawGlyph(b, 0, 0, '?', kRed, 0, CX_FONT_TRANSPARENT, 0);
    ASSERT_EQ(errors.Reports().size(), 1u);
    EXPECT_EQ(errors.Reports()[0].code, ERR_INVALID_ARGUMENT);
    EXPECT_EQ(errors.Reports()[0].message, "nLetter not found in this font");
    // Two question marks drawn at the same spot in the same colour leave the same pixels as one,
    // so surface a must match b.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(a->GetPixel(x, y), b->GetPixel(x, y));
    // A null surface gets nothing drawn, an advance of 0 and a report.
    EXPECT_EQ(font->DrawGlyph(nullptr, 0, 0, 'A', kRed, 0, CX_FONT_TRANSPARENT, 0), 0);
    EXPECT_EQ(errors.Reports().back().message, "Can't render to a null surface");
    delete a;
    delete b;
    DeleteDefaultFont();
}

// A player named "Zoë" in the built-in font reads "Zoe", with no report.
TEST(BitmapFont, LatinLettersItLacksAreDrawnAsTheirPlainLetters)
{
    ErrorCapture errors;
    CreateDefaultFont();
    auto* font = dynamic_cast<CxBitmapFont*>(FindFont(CX_DEFAULT_FONT));
    ASSERT_NE(font, nullptr);
    CxDrawSurface* accented = Target(8, 12);
    CxDrawSurface* plain = Target(8, 12);
    // Each accented or special letter is paired with the plain letter it must draw as; 0xDF is
    // paired with 's'.
    for (auto [letter, base] : {std::pair<uint32_t, char>{0xEB, 'e'}, {0xC5, 'A'}, {0xDF, 's'}, {0xF1, 'n'}}) {
        // Both surfaces are cleared each round so that one pair's pixels do not carry into the
        // next comparison.
        accented->FillRect(nullptr, 0);
        plain->FillRect(nullptr, 0);
        font->DrawGlyph(accented, 0, 0, letter, kRed, 0, CX_FONT_TRANSPARENT, 0);
        font->DrawGlyph(plain, 0, 0, uint32_t(base), kRed, 0, CX_FONT_TRANSPARENT, 0);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(accented->GetPixel(x, y), plain->GetPixel(x, y)) << base;
        // The widths must match too, so text measured with these letters keeps its layout.
        EXPECT_EQ(font->GlyphWidth(letter, 0), font->GlyphWidth(uint32_t(base), 0));
    }
    // Unlike a missing character, a substituted letter adds no report.
    EXPECT_TRUE(errors.Reports().empty());
    delete accented;
    delete plain;
    DeleteDefaultFont();
}

TEST(BitmapFont, PcxFilesLoadThroughTheFilters)
{
    ErrorCapture errors;
    InTempDir dir;
    // Both filter sets are registered before LoadFont, which needs them to decode a .pcx file into
    // a font.
    RegisterEngineImageFilters();
    RegisterEngineFontFilters();
    CxDrawSurface image;
    MakeFontImage(image, {5, 7, 3}, 9);
    WriteFileBytes(dir.File("small.pcx"), EncodePcx8(image));
    int32_t handle = 0;
    ASSERT_EQ(LoadFont("small.pcx", &handle), 0);
    auto* font = dynamic_cast<CxBitmapFont*>(FindFont(handle));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphCount(), 3);
    // Glyph 1 is the second glyph, of width 7.
    EXPECT_EQ(font->GlyphWidth(1, 0), 7);
    // Codes 1, 2 and 1 select glyphs of widths 7, 3 and 7, giving 17.
    EXPECT_EQ(font->MeasureString("\x01\x02\x01", 0), 17);
    DeleteFont(handle);

    EXPECT_NE(LoadFont("missing.pcx", &handle), 0);
    // Only the first 140 bytes are kept, giving a file that cannot decode.
    WriteFileBytes(dir.File("broken.pcx"), EncodePcx8(image).substr(0, 140));
    EXPECT_NE(LoadFont("broken.pcx", &handle), 0);
    EXPECT_EQ(errors.Reports().back().message, "Unable to load font: broken.pcx");
    // Neither failed load leaves a font registered, and the one loaded earlier was deleted.
    EXPECT_EQ(FontCount(), 0);
}
