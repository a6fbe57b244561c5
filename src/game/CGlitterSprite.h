// One glitter particle: a short-lived animated sprite thrown off at the
// pointer (petting sparkles, bubbles, splashes).  It moves by its velocity
// and acceleration in screen pixels, runs through its frames, and dies when
// its life runs out or it has shown its frames the given number of times.
// It never takes the mouse.
#pragma once
#include "display/CxSprite.h"

#include <cstdint>

class CGlitterSprite : public CxSprite {
public:
    CxDisplayObject* HitTest(CxPoint, uint32_t) override { return nullptr; }

    // One step at `now` (ms).  The first call only records the time; later
    // ones move the particle, run its frames and answer the point (top-left
    // corner) to paint it at.
    bool Step(uint64_t now, CxPoint* point);
    bool IsDead() const { return lifeLeft <= 0; }

    uint64_t lastUpdate = 0;   // 0: never stepped
    int32_t lifeLeft = 1000;
    int32_t frameCountdown = 83;
    uint32_t frameRate = 12;
    uint32_t passesLeft = 1;
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};       // pixels a second
    float acceleration[3] = {0, 0, 0};   // pixels a second, a second
};
