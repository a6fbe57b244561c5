/*
 * Tests the credits screen. SplitCreditsText turns a text file's bytes into lines.
 * CKelCreditsDialog, built from the [Credits] section of the options, draws those lines onto the
 * surface of a scroll sprite and moves it up on a timer once StartScrolling is called. It ends its
 * modal state on certain keys, on a left click, or once the text has left the top. The fixture
 * provides a fake clock, a 200×100 display, the default font, the image loaders and a temporary
 * folder where each test writes its files; errors collects what the dialog reports.
 */
#include "RoomTestSupport.h"
#include "display/CxDisplayTree.h"
#include "display/CxTextLayout.h"
#include "framework/CKelCreditsDialog.h"
#include "graphics/CxFont.h"
#include "graphics/QorImageFilters.h"

namespace {
class Credits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock starts at a non-zero time and advances only through Tick, so timer steps are
        // exact.
        RoomTestNow() = 2000000;
        QorSetTickSource(RoomTestClock);
        fallback = std::make_unique<CxDirectoryFileSystem>();
        InitDisplayTree(CxSize{200, 100});
        CreateDefaultFont();
        RegisterEngineImageFilters();
    }
    void TearDown() override
    {
        DeleteDefaultFont();
        ShutdownDisplayTree();
        QorSetTickSource(nullptr);
    }
    // Section "Credits" from these lines.
    void Configure(const std::string& keys)
    {
        // The keys are put under a [Credits] header before parsing, matching the section the
        // dialog reads.
        std::string text = "[Credits]\n" + keys;
        options.LoadFromMemory(text.data(), text.size());
    }
    static std::string Lines(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) text += "Line " + std::to_string(i) + "\n";
        return text;
    }
    static void Tick(uint32_t ms)
    {
        RoomTestNow() += ms;
        // Advances the clock first and then runs due timers, but only if a timer manager exists.
        if (CxTimerManager::Get()) CxTimerManager::Get()->OnMainLoop();
    }
    static void SavePicture(const char* path, int w, int h, int depth)
    {
        CxDrawSurface picture;
        picture.Create(w, h, depth);
        ASSERT_EQ(picture.Save(path), 0);
    }

    ErrorCapture errors;
    InTempDir folder;
    std::unique_ptr<CxDirectoryFileSystem> fallback;
    CxOptions options;
};
}  // namespace

TEST(CreditsText, LinesAreCutCleanedAndTabsWidened)
{
    const char text[] = "one\r\n\ttwo\n\nlast";
    // sizeof text - 1 drops the literal's terminating NUL, so only the written bytes are split.
    std::vector<CxString> lines = SplitCreditsText(text, sizeof text - 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], CxString("one"));
    // The tab widens to four spaces, "\r\n" ends a line like "\n", and the empty line between them
    // is kept.
    EXPECT_EQ(lines[1], CxString("    two"));
    EXPECT_TRUE(lines[2].IsEmpty());
    EXPECT_EQ(lines[3], CxString("last"));

    std::string longLine(600, 'x');
    lines = SplitCreditsText(longLine.data(), longLine.size());
    // A 600-character line is cut into pieces of at most 253: 253, 253 and 94.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].GetLength(), 253);
    EXPECT_EQ(lines[2].GetLength(), 600 - 2 * 253);

    const char zero[] = {'a', '\0', 'b'};
    lines = SplitCreditsText(zero, sizeof zero);
    ASSERT_EQ(lines.size(), 1u);
    // An embedded NUL becomes a space instead of ending the text.
    EXPECT_EQ(lines[0], CxString("a b"));
    EXPECT_TRUE(SplitCreditsText(nullptr, 10).empty());
}

TEST_F(Credits, TenLinesWithSpacingFourMakeA380PixelSurface)
{
    WriteFileBytes("credits.txt", Lines(10));
    Configure("TextFile=credits.txt\nTextSpacing=4\nFontColor=0, 255, 0\n");
    CKelCreditsDialog dialog(options);
    ASSERT_NE(dialog.GetScrollSprite(), nullptr);
    CxDrawSurface* text = dialog.GetScrollSprite()->GetSurface();
    // Ten lines in 38-pixel bands make 380. The width is the widest line plus 10, and the 16-bit
    // surface uses magenta as its see-through colour.
    EXPECT_EQ(text->GetHeight(), 380);
    EXPECT_EQ(text->GetDepth(), 16);
    EXPECT_EQ(text->GetWidth(), TextLineWidth("Line 0", FindFont(-1), 0) + 10);
    CxPixel magenta = text->MakeColor(255, 0, 255);
    EXPECT_EQ(dialog.GetScrollSprite()->GetMaskColor(), magenta);
    int inked = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < text->GetWidth(); ++x) inked += text->GetPixel(x, y) == text->MakeColor(0, 255, 0);
    EXPECT_GT(inked, 0);
    EXPECT_EQ(text->GetPixel(0, 379), magenta);   // the margin stays see-through
    EXPECT_EQ(dialog.GetSize(), (CxSize{200, 100}));   // no background: the display's size
}

TEST_F(Credits, ThirtyTwoBitTextBlendsByAlpha)
{
    WriteFileBytes("credits.txt", "Hello\n");
    Configure("TextFile=credits.txt\nDepth=32\n");
    CKelCreditsDialog dialog(options);
    ASSERT_NE(dialog.GetScrollSprite(), nullptr);
    EXPECT_EQ(dialog.GetScrollSprite()->GetEffects(), int32_t(BLT_EFFECT_ALPHA));
    CxDrawSurface* text = dialog.GetScrollSprite()->GetSurface();
    // On a 32-bit surface the background is fully transparent (0), and the text is blended by
    // alpha instead of by a mask colour.
    EXPECT_EQ(text->GetPixel(0, text->GetHeight() - 1), 0u);
    bool opaqueInk = false;
    for (int y = 0; y < 24 && !opaqueInk; ++y)
        for (int x = 0; x < text->GetWidth(); ++x) opaqueInk |= (text->GetPixel(x, y) >> 24) == 0xFF;
    EXPECT_TRUE(opaqueInk);
}

TEST_F(Credits, TheTextScrollsUpUntilItHasLeft)
{
    WriteFileBytes("credits.txt", "Only line");
    Configure("TextFile=credits.txt\nScrollPixelsPerInterval=50\nScrollTimeInterval=100\n");
    CKelCreditsDialog dialog(options);
    CxSprite* scroll = dialog.GetScrollSprite();
    ASSERT_NE(scroll, nullptr);
    // The sprite starts at the dialog's height, 100, just below its bottom edge.
    EXPECT_EQ(scroll->GetPosition().y, 100);   // starts just below the dialog
    EXPECT_EQ(scroll->GetHeight(), 128);
    dialog.StartScrolling();
    std::vector<int> tops;
    for (int i = 0; i < 5; ++i) {
        // The first tick, at zero elapsed time, already moves the text by 50; each later 100 ms
        // moves it 50 more: 50, 0, -50, -100, -150.
        Tick(i == 0 ? 0 : 100);
        tops.push_back(scroll->GetPosition().y);
    }
    EXPECT_EQ(tops, (std::vector<int>{50, 0, -50, -100, -150}));
    // -150 lies beyond -128, minus the sprite's height, so the text has left and the dialog ends
    // itself.
    EXPECT_TRUE(dialog.IsModalEnded());   // -150 is past minus its height
}

// Without a background picture the dialog is black, so the lines that scroll
// past are painted over, not left as streaks on the frame.
TEST_F(Credits, WithoutABackgroundTheTextScrollsOverBlack)
{
    WriteFileBytes("credits.txt", "Only line");
    Configure("TextFile=credits.txt\n");
    CKelCreditsDialog dialog(options);
    CxDrawSurface* ground = dialog.GetSurface();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(dialog.GetSize(), (CxSize{200, 100}));
    for (CxPoint p : {CxPoint{0, 0}, CxPoint{100, 50}, CxPoint{199, 99}})
        EXPECT_EQ(ground->GetPixel(p.x, p.y) | 0xFF000000u, 0xFF000000u) << p.x << "," << p.y;
}

TEST_F(Credits, WithoutATextOnlyInputEndsIt)
{
    Configure("ScrollTimeInterval=10\n");
    CKelCreditsDialog dialog(options);
    EXPECT_EQ(dialog.GetScrollSprite(), nullptr);
    dialog.StartScrolling();
    for (int i = 0; i < 100; ++i) Tick(10);
    // With no scroll sprite, a thousand milliseconds of ticks never end the dialog, and neither
    // does 'a'; 32 (space) does.
    EXPECT_FALSE(dialog.IsModalEnded());
    dialog.OnKeyDown(KeyCode('a'), 0);
    EXPECT_FALSE(dialog.IsModalEnded());
    dialog.OnKeyDown(KeyCode(32), 0);
    EXPECT_TRUE(dialog.IsModalEnded());
}

TEST_F(Credits, EveryEndingKeyAndTheLeftButtonEndIt)
{
    // Each key gets a fresh dialog, since an already ended dialog could not show whether the next
    // key ends it.
    for (KeyCode key : {KeyCode(13), KeyCode(27), KeyCode(0x10000051), KeyCode(0x10000071), KeyCode(0x10000104)}) {
        Configure("");
        CKelCreditsDialog dialog(options);
        dialog.OnKeyDown(key, 0);
        EXPECT_TRUE(dialog.IsModalEnded()) << key;
    }
    CKelCreditsDialog dialog(options);
    dialog.OnLButtonDown(0, CxPoint{1, 1});
    EXPECT_TRUE(dialog.IsModalEnded());
}

TEST_F(Credits, BadSettingsAreReportedAndLeaveNoText)
{
    Configure("TextFile=missing.txt\nFont=missing.ttf\nLogo1=none.tga\nMask1=none.tga\n");
    {
        CKelCreditsDialog dialog(options);
        EXPECT_EQ(dialog.GetScrollSprite(), nullptr);
        EXPECT_EQ(dialog.GetFontHandle(), -1);   // the built-in font stays
        EXPECT_EQ(dialog.GetMask(0), nullptr);
    }
    // The dialog still builds, without text, font or mask, and at least two failures reach the
    // error capture.
    EXPECT_GE(errors.Reports().size(), 2u);

    WriteFileBytes("credits.txt", Lines(3));
    Configure("TextFile=credits.txt\nDepth=7\n");
    // A depth of 7 is refused, and no text sprite is made.
    CKelCreditsDialog badDepth(options);
    EXPECT_EQ(badDepth.GetScrollSprite(), nullptr);

    WriteFileBytes("long.txt", Lines(100));
    Configure("TextFile=long.txt\nTextSpacing=1000\n");
    CKelCreditsDialog tall(options);
    // A spacing of 1000 makes the bands so tall that only kMaxTextHeight / 1024 lines are kept.
    EXPECT_EQ(tall.LineCount(), CKelCreditsDialog::kMaxTextHeight / 1024);
    Configure("TextFile=long.txt\nTextSpacing=-500\n");
    CKelCreditsDialog squeezed(options);   // bands never shrink below one pixel
    ASSERT_NE(squeezed.GetScrollSprite(), nullptr);
    // A negative spacing is clamped so each of the 100 lines keeps a one-pixel band, which is 100
    // of the sprite's 200 pixels.
    EXPECT_EQ(squeezed.GetScrollSprite()->GetHeight(), 100 + 100);
}

TEST_F(Credits, LogosRideOnTheTextAndMasksStayInFront)
{
    WriteFileBytes("credits.txt", Lines(4));
    SavePicture("logo.tga", 20, 10, 32);
    SavePicture("mask.tga", 200, 8, 16);
    SavePicture("back.tga", 300, 150, 16);
    Configure("TextFile=credits.txt\nLogo1=logo.tga\nLogo2=logo.tga\nMask2=mask.tga\nMask2Position=0, 92\n"
              "Background=back.tga\n");
    CKelCreditsDialog dialog(options);
    // The background picture sets the dialog's size to its own 300×150.
    EXPECT_EQ(dialog.GetSize(), (CxSize{300, 150}));
    CxSprite* scroll = dialog.GetScrollSprite();
    ASSERT_NE(dialog.GetLogo(0), nullptr);
    ASSERT_NE(dialog.GetLogo(1), nullptr);
    EXPECT_EQ(dialog.GetLogo(0)->GetParent(), scroll);
    // Logo1 sits its own height, 10, above the first line. Logo2 follows the last of the four
    // 28-pixel bands, at 112. Both are centred across the text and ride along as children of the
    // scroll sprite.
    EXPECT_EQ(dialog.GetLogo(0)->GetPosition().y, -10);
    EXPECT_EQ(dialog.GetLogo(1)->GetPosition().y, 4 * 28);
    EXPECT_EQ(dialog.GetLogo(0)->GetPosition().x, (scroll->GetWidth() - 20) / 2);
    // Mask1 is not set, so slot 0 is empty. Mask2 fills slot 1 as a front child of the dialog, so
    // the scrolling text passes beneath it.
    EXPECT_EQ(dialog.GetMask(0), nullptr);
    ASSERT_NE(dialog.GetMask(1), nullptr);
    EXPECT_EQ(dialog.GetMask(1)->GetPosition(), (CxPoint{0, 92}));
    EXPECT_EQ(dialog.GetMask(1)->GetZOrder(), Z_FRONT);
    EXPECT_EQ(dialog.GetMask(1)->GetParent(), &dialog);
}
