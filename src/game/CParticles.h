// The game application's glitter machinery: templates (a named picture with
// its frames), the particles on screen made from them, the switch scripts
// turn it on and off with, and the timer that advances the particles every
// 30 ms while a cycle runs.
//
// Emission (EmitGlitter) remembers, for all emitters together, the previous
// pointer and the time of the last emission: a burst has at most one
// particle per 4 ms since the last, "default" bursts come at most every
// 50 ms, and the particles spread between the previous pointer and this one,
// flying off across the pointer's path, alternately to either side.
//
// Particles belong to the room they were thrown in: one whose room is no
// longer the current one goes at the next update, before it could paint.
#pragma once
#include "core/CxTimer.h"
#include "foundation/CxLinkedList.h"

#include <cstdint>

class CGlitterSprite;
class CxDisplayObject;

// An effect a room or the application offers: its name, picture and frames.
struct CxGlitterEffect {
    const char* name;
    const char* picture;
    int frames;
};

class CParticles {
public:
    static constexpr uint32_t kGlitterIntervalMs = 30;
    static constexpr float kGravity = 198.0f;   // pixels a second, a second, down the screen

    virtual ~CParticles();

    void SetAllowGlitter(int32_t allowed) { allowed_ = allowed; }
    int32_t IsGlitterAllowed() const { return allowed_; }

    void StartGlitterTimer(uint32_t intervalMs = kGlitterIntervalMs);
    void StopGlitterTimer() { timer_.Reset(); }
    bool IsGlitterTimerRunning() const { return timer_.IsStarted(); }
    // Once per frame: when the timer has run out, the effects advance once
    // (a slow frame never catches up with several updates) and the timer
    // starts again.
    void AdvanceGlitter();

    // A template from a picture of `frames` frames side by side; nothing is
    // added when the picture cannot be loaded (the loader said why).
    int AddGlitterTemplate(const char* name, const char* path, int frames);
    CGlitterSprite* FindGlitterTemplate(const char* name) const;   // ignoring case; null when none
    // Each effect not yet a template becomes one, once: a room that adds
    // its effects on every visit would pile them up.  A data folder without
    // the generated pictures goes without them, as it goes without the
    // system cursors; a damaged picture is reported by its loader.
    void AddGlitterEffects(const CxGlitterEffect* effects, int count);
    // Up to `count` particles of the template at (x, y) in `parent`'s
    // coordinates; lifetime -1 is a random 500 to 1000 ms shared by the
    // burst.  Answers how many were made.
    int EmitGlitter(int count, const char* name, int32_t x, int32_t y, bool gravity, int32_t lifetime, int32_t passes,
                    CxDisplayObject* parent);

    // One step of every live particle; whether any remain.
    virtual bool UpdateGlitter();
    // Every live particle and every template goes.
    virtual void ClearGlitter();

    int GetParticleCount() const { return int(active_.GetCount()); }
    int GetTemplateCount() const { return int(templates_.GetCount()); }
    const CxLinkedList<CGlitterSprite*>& GetParticles() const { return active_; }

protected:
    // The room particles are thrown in and must still be in; null: any.
    virtual CxDisplayObject* GlitterRoom() const { return nullptr; }

private:
    CxLinkedList<CGlitterSprite*> templates_;   // owned
    CxLinkedList<CGlitterSprite*> active_;      // owned
    CxTimer timer_;
    int32_t allowed_ = 1;
};

// The emission memory is process-wide; tests start from a clean one.
void ResetGlitterEmissionMemory();
