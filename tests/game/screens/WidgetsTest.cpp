// The game's widgets: a meter's bars cut to their values' share of the max
// bar, clamped, with no division by a max of 0; a rising text that goes
// when it arrives and with the room it was shown in.
#include "TestSupport.h"
#include "core/CxError.h"
#include "core/CxTime.h"
#include "display/CxAnimation.h"
#include "display/CxDisplayTree.h"
#include "display/CxDrawText.h"
#include "display/CxSprite.h"
#include "files/CxDirectoryFileSystem.h"
#include "display/CxDisplayScript.h"
#include "game/screens/CMeter.h"
#include "game/screens/CWidgetScript.h"
#include "game/screens/RisingText.h"
#include "graphics/CxFont.h"
#include "graphics/CxSurf.h"
#include "graphics/QorImageFilters.h"
#include "script/CxLuaEngine.h"

#include <gtest/gtest.h>

namespace {
// A fake clock. Clock() is handed to QorSetTickSource, so animations read gNow, and the tests move
// time only by changing it.
uint32_t gNow = 0;
uint32_t Clock() { return gNow; }

class Widgets : public ::testing::Test {
protected:
    // The order matters: image filters and the display tree come before any sprite, and the font
    // and tick source before any text. The pictures must exist on disk before the meter loads
    // them.
    void SetUp() override
    {
        RegisterEngineImageFilters();
        InitHeadlessDisplayTree(CxSize{320, 240});
        CreateDefaultFont();
        QorSetTickSource(Clock);
        // Starts at a nonzero time, so a step of 50 ms is read as a difference and not as a first
        // tick from 0.
        gNow = 5000;
        // Both pictures are 200 by 10 at 32 bits, saved under bare names for SetMaxBar and
        // SetValueBar to find.
        for (auto [name, width] : {std::pair<const char*, int>{"max.tga", 200}, {"bar.tga", 200}}) {
            CxDrawSurface picture;
            ASSERT_EQ(picture.Create(width, 10, 32), 0);
            ASSERT_EQ(picture.Save(name), 0);
        }
        room.Create(0, 0, 320, 240, GetRootObject(), 0);
        // The meter is a child of the room, and its 200-pixel width matches the pictures.
        meter.Create(10, 10, 200, 10, &room, 0);
        ASSERT_EQ(meter.SetMaxBar("max.tga"), 0);
        ASSERT_EQ(meter.SetValueBar("bar.tga"), 0);
    }
    // Teardown runs in reverse: the meter goes before its parent room is unlinked, and the tick
    // source is cleared before the display tree shuts down.
    void TearDown() override
    {
        meter.Destroy();
        room.UnLink();
        QorSetTickSource(nullptr);
        DeleteDefaultFont();
        ShutdownDisplayTree();
        UnregisterImageFilters("*");
    }
    // Fixture members are built before SetUp and destroyed in reverse order after TearDown, so dir
    // outlives the meter, the room and the files.
    InTempDir dir;
    CxDirectoryFileSystem files;
    CxSprite room;
    CMeter meter;
};
}  // namespace

TEST_F(Widgets, AMeterCutsItsBarToTheValuesShareAndKeepsItInRange)
{
    // A new meter reports 100 of a max of 100.
    EXPECT_FLOAT_EQ(meter.GetPercent(), 1.0f) << "100 of 100 when new";
    meter.SetValue(25);
    CxRect bar = meter.GetValueBar().GetRect();
    // 25 of 100 is 0.25, and 0.25 × 200 pixels gives the 50-pixel-wide value bar.
    EXPECT_EQ(bar.right, bar.left + 50) << "a quarter of the 200-pixel max bar";
    // Out-of-range values are clamped: -5 becomes 0, and 150 becomes the max of 100.
    meter.SetValue(-5);
    EXPECT_EQ(meter.GetValue(), 0);
    EXPECT_TRUE(meter.IsEmpty());
    meter.SetValue(150);
    EXPECT_TRUE(meter.IsFull());
    // 100 - 30 = 70. This confirms that the earlier 150 was stored as 100, not 150.
    meter.Increment(-30);
    EXPECT_EQ(meter.GetValue(), 70);
}

TEST_F(Widgets, AMidBarLimitsTheValueAndAMaxOfZeroShowsAnEmptyBar)
{
    // With a mid bar set, the mid value becomes an upper limit on the value.
    ASSERT_EQ(meter.SetMidValueBar("bar.tga"), 0);
    meter.SetMidValue(40);
    // 70 is asked for, but the mid value of 40 caps it, so the share is 40 / 100 = 0.4.
    meter.SetValue(70);
    EXPECT_EQ(meter.GetValue(), 40);
    EXPECT_FLOAT_EQ(meter.GetPercent(), 0.4f) << "the mid value's share";

    // A max of 0 must not divide. The mid value is clamped to the range 0..0, the share reads 0,
    // and the mid bar's rect is empty.
    meter.SetMaxValue(0);
    meter.SetMidValue(10);   // kept to 0 .. 0
    EXPECT_EQ(meter.GetMidValue(), 0);
    EXPECT_FLOAT_EQ(meter.GetPercent(), 0.0f);
    EXPECT_TRUE(meter.GetMidValueBar().GetRect().IsEmpty());
}

TEST_F(Widgets, ARisingTextRisesAndGoesWhenItArrivesOrItsRoomStops)
{
    RisingText rise;
    // Per the message below, the last two numbers are a 20-pixel rise at 100 pixels a second,
    // about 0.2 s in all.
    ASSERT_EQ(rise.Make("+5 affection", 100, 100, &room, -1, 255, 250, 240, 120, 12, 20, 100), 0);
    EXPECT_STREQ(rise.GetText(), "+5 affection");
    ASSERT_NE(rise.GetTextSprite(), nullptr);
    EXPECT_EQ(rise.GetTextSprite()->GetParent(), &room);
    // Showing() lists the live rising texts; exactly one exists after this Make.
    EXPECT_EQ(RisingText::Showing().size(), 1u);
    // Each step moves the fake clock 50 ms and runs the animations. The 40-step bound (2 s) makes
    // a text that never arrives fail rather than hang.
    for (int i = 0; i < 40 && !rise.IsDestroyed(); ++i) {
        gNow += 50;
        UpdatePlayingAnimations();
    }
    EXPECT_TRUE(rise.IsDestroyed()) << "20 pixels at 100 a second: gone within the 2 s";
    EXPECT_TRUE(RisingText::Showing().empty());
    // Once the text is gone, its sprite is no longer a child of the room. Only the meter may
    // remain there.
    EXPECT_TRUE(room.GetChildren().IsEmpty() || room.GetChildren().GetHead()->value == &meter);

    RisingText stays;
    // The shorter Make leaves the rise and speed arguments to their defaults.
    ASSERT_EQ(stays.Make("+1 fun", 50, 50, &room, -1, 255, 255, 255, 255, 12), 0);
    // DestroyOutside keeps texts whose parent is the given sprite. This text was made in room, so
    // it survives.
    RisingText::DestroyOutside(&room);
    EXPECT_FALSE(stays.IsDestroyed()) << "still in its room";
    CxSprite next;
    next.Create(0, 0, 320, 240, GetRootObject(), 0);
    // Measured against another sprite, the text's own room counts as outside, so the text is
    // destroyed and its sprite pointer is cleared.
    RisingText::DestroyOutside(&next);   // the game went on to another room
    EXPECT_TRUE(stays.IsDestroyed());
    EXPECT_EQ(stays.GetTextSprite(), nullptr);
    // Unlinked before the test ends, so the root keeps no pointer to this local sprite.
    next.UnLink();
}

// Scripts make both: a text over the current room (nil parent) and a meter
// whose bars and value they set by name.
TEST_F(Widgets, ScriptsMakeRisingTextsAndMeters)
{
    CxLuaEngine engine;
    // The engine is set up in order: Init first, then the display API, then the widget classes,
    // each of which must return 0.
    ASSERT_EQ(engine.Init(), 0);
    ASSERT_EQ(RegisterDisplayScriptApi(engine), 0);
    ASSERT_EQ(RegisterWidgetScriptClasses(engine), 0);
    // A nil parent puts the text over the current room. The meter's bars are given by file name,
    // and 50 of a max of 100 gives 0.5.
    ASSERT_EQ(engine.RunString("t = RisingText:new() made = t:Make('+2 fun', 10, 90, nil, -1, 255, 255, 255, 255, 12)\n"
                               "m = CMeter:new() m:SetMaxBar('max.tga') m:SetValueBar('bar.tga') m:SetValue(50)\n"
                               "half = m:GetPercent() text = t:GetText() t:Destroy() gone = t:IsDestroyed()"),
              0);
    EXPECT_EQ(engine.EvalInt("made", -1), 0);
    EXPECT_STREQ(engine.EvalString("text", "").Text(), "+2 fun");
    // IsDestroyed's true is read through EvalInt as 1, and half * 100 turns 0.5 into the integer
    // 50.
    EXPECT_EQ(engine.EvalInt("gone", 0), 1);
    EXPECT_EQ(engine.EvalInt("half * 100", 0), 50);
    // A number where a picture name is expected makes RunString fail with a nonzero result.
    EXPECT_NE(engine.RunString("m:SetValueBar(5)"), 0) << "a picture is named by a string";
    engine.Shutdown();
}
