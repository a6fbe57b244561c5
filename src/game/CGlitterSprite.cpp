/*
 * Advances a particle by the milliseconds since its previous step, applying acceleration to
 * velocity and velocity to position. It also counts down to the next frame, ending the particle's
 * life after its last pass.
 */
#include "game/CGlitterSprite.h"

#include <cmath>

bool CGlitterSprite::Step(uint64_t now, CxPoint* point)
{
    if (lastUpdate == 0) {   // drawn first on the next step, once it has moved
        lastUpdate = now;
        return false;
    }
    int32_t dt = int32_t(now - lastUpdate);
    lifeLeft -= dt;
    for (int i = 0; i < 3; ++i) {
        velocity[i] += acceleration[i] * float(dt) / 1000.0f;
        position[i] += velocity[i] * float(dt) / 1000.0f;
    }
    if (point) *point = CxPoint{int32_t(std::trunc(position[0])), int32_t(std::trunc(position[1]))};
    frameCountdown -= dt;
    if (frameCountdown < 0) {
        NextFrame();
        if (GetCurFrame() == 0) {   // the frames wrapped: one pass shown
            // A passesLeft of 0 never reaches 1, so such a particle dies only when its life runs
            // out.
            if (passesLeft == 1) lifeLeft = 0;
            if (passesLeft > 0) --passesLeft;
        }
        // The countdown is 1000/12 = 83 ms at 12 frames a second, and a frame rate of 0 counts as
        // 1.
        frameCountdown = int32_t(1000 / (frameRate ? frameRate : 1));
    }
    lastUpdate = now;
    return true;
}
