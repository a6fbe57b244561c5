// The glitter particles: bursts limited by the time since the last one,
// "default" bursts no closer than 50 ms, particles that fly across the
// pointer's path, die by their frames or their life, are first drawn on
// their second update, and go with the room they were thrown in.
#include "TestSupport.h"
#include "core/CxTime.h"
#include "display/CxDisplayTree.h"
#include "display/CxSprite.h"
#include "files/CxDirectoryFileSystem.h"
#include "game/CGlitterSprite.h"
#include "game/CParticles.h"
#include "graphics/CxSurf.h"
#include "graphics/QorImageFilters.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {
uint32_t gNow = 0;
uint32_t Clock() { return gNow; }

class Particles : public CParticles {
public:
    CxDisplayObject* room = nullptr;

protected:
    CxDisplayObject* GlitterRoom() const override { return room; }
};

class Glitter : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineImageFilters();
        InitHeadlessDisplayTree(CxSize{320, 240});
        QorSetTickSource(Clock);
        gNow = 100000;
        ResetGlitterEmissionMemory();
        CxDrawSurface strip;   // seven 8x8 frames side by side
        ASSERT_EQ(strip.Create(56, 8, 32), 0);
        strip.FillRect(nullptr, 0xFFFFFFFFu);
        ASSERT_EQ(strip.Save("strip.tga"), 0);
        room.Create(0, 0, 320, 240, GetRootObject(), 0);
        particles.room = &room;
        ASSERT_EQ(particles.AddGlitterTemplate("Default", "strip.tga", 7), 0);
        ASSERT_EQ(particles.AddGlitterTemplate("sparkles", "strip.tga", 7), 0);
    }
    void TearDown() override
    {
        particles.ClearGlitter();
        room.UnLink();
        QorSetTickSource(nullptr);
        ShutdownDisplayTree();
        UnregisterImageFilters("*");
    }
    int Emit(const char* name, int x, int y, int lifetime = 1000, int count = 5)
    {
        return particles.EmitGlitter(count, name, x, y, false, lifetime, 1, &room);
    }
    // Updates every 30 ms until the particles are gone; how long that took.
    uint32_t Lifetime()
    {
        uint32_t start = gNow;
        particles.UpdateGlitter();   // the first update only records the time
        while (particles.UpdateGlitter() && gNow - start < 5000) gNow += 30;
        return gNow - start;
    }

    InTempDir dir;
    CxDirectoryFileSystem files;
    CxSprite room;
    Particles particles;
};
}  // namespace

TEST_F(Glitter, BurstsAreLimitedByTheTimeSinceTheLastOne)
{
    EXPECT_EQ(Emit("Default", 10, 10), 5) << "right after start-up the full burst";
    gNow += 40;
    EXPECT_EQ(Emit("Default", 90, 90), 0) << "a default burst within 50 ms makes nothing";
    gNow += 8;
    // the refused burst left the memory as the first left it: the next
    // spreads from (10, 10), not from (90, 90)
    ASSERT_EQ(Emit("sparkles", 10, 10), 5);
    int fromFirst = 0;
    for (auto* node = particles.GetParticles().GetHead(); node; node = node->next)
        fromFirst += node->value->position[0] == 10 && node->value->position[1] == 10;
    EXPECT_EQ(fromFirst, 10);
}

TEST_F(Glitter, AnotherTemplateEightMillisecondsLaterMakesAtMostTwo)
{
    EXPECT_EQ(Emit("sparkles", 10, 10), 5);
    gNow += 8;
    EXPECT_EQ(Emit("sparkles", 12, 10), 2);
    EXPECT_EQ(Emit("nothing like it", 14, 10), 0) << "an unknown template makes nothing";
    EXPECT_EQ(particles.GetParticleCount(), 7);
}

// A stroke from left to right throws particles up and down, across the
// path, never along it.
TEST_F(Glitter, ParticlesFlyAcrossThePointersPath)
{
    Emit("sparkles", 100, 100);
    gNow += 100;
    ASSERT_EQ(Emit("sparkles", 160, 100), 5);
    int moving = 0;
    for (auto* node = particles.GetParticles().GetHead(); node; node = node->next) {
        CGlitterSprite* p = node->value;
        if (p->position[1] != 100) continue;   // only the second burst lies on y = 100
        EXPECT_EQ(p->velocity[0], 0.0f) << "not along the stroke";
        moving += p->velocity[1] != 0;
    }
    EXPECT_GE(moving, 4) << "all but the first fly off";
}

TEST_F(Glitter, AParticleDiesByItsFramesOrItsLifeAndIsDrawnFromItsSecondUpdate)
{
    ASSERT_EQ(Emit("sparkles", 50, 50, 1000, 1), 1);
    CGlitterSprite* p = particles.GetParticles().GetHead()->value;
    EXPECT_FALSE(p->IsVisible());
    particles.UpdateGlitter();
    EXPECT_FALSE(p->IsVisible()) << "the first update only records the time";
    gNow += 30;
    particles.UpdateGlitter();
    EXPECT_TRUE(p->IsVisible());
    uint32_t byFrames = Lifetime();
    EXPECT_GE(byFrames, 7u * 83u - 60u);
    EXPECT_LE(byFrames, 7u * 83u + 60u) << "seven frames at 12 a second, well before its 1000 ms";

    gNow += 1000;
    ASSERT_EQ(Emit("sparkles", 50, 50, 200, 1), 1);
    uint32_t byLife = Lifetime();
    EXPECT_GE(byLife, 200u);
    EXPECT_LE(byLife, 240u);
}

TEST_F(Glitter, ParticlesGoWithTheRoomTheyWereThrownIn)
{
    ASSERT_EQ(Emit("sparkles", 50, 50), 5);
    CxSprite next;
    next.Create(0, 0, 320, 240, GetRootObject(), 0);
    particles.room = &next;   // the game went on to another room
    EXPECT_FALSE(particles.UpdateGlitter());
    EXPECT_EQ(particles.GetParticleCount(), 0);
    EXPECT_TRUE(room.GetChildren().IsEmpty());
    particles.room = &room;
    next.UnLink();
}
