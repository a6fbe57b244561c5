/*
 * Keeps named glitter templates and the live particles copied from them. EmitGlitter duplicates a
 * template into a burst linked to a parent display object. AdvanceGlitter, once its timer expires,
 * runs UpdateGlitter to step, paint and drop dead or orphaned particles. A single emission memory,
 * shared by every instance, keeps the previous pointer and burst time; it spreads particles along
 * the pointer's path and limits how fast they come. ClearGlitter, which also runs on destruction,
 * erases and deletes both lists.
 */
#include "game/CParticles.h"

#include "core/CxError.h"
#include "core/CxTime.h"
#include "files/QorFile.h"
#include "foundation/Qorstr.h"
#include "game/CGlitterSprite.h"
#include "graphics/CxBltEffects.h"
#include "graphics/CxSurf.h"

#include <algorithm>
#include <cstdlib>

namespace {
struct EmissionMemory {
    int32_t x = -1, y = -1;   // the previous pointer, unset until the first burst
    uint32_t last = 0;        // when the last burst was thrown
};

EmissionMemory& Memory()
{
    // A function static, so every CParticles shares it. ResetGlitterEmissionMemory makes the next
    // burst start at its own point.
    static EmissionMemory memory;
    return memory;
}

int32_t RandomBetween(int32_t a, int32_t b)   // both bounds included, in either order
{
    if (a > b) std::swap(a, b);
    // For example, RandomBetween(3, 1) swaps to (1, 3) and gives 1 + rand() % 3, that is 1 to 3.
    // The 64-bit range avoids overflow at extreme bounds.
    return a + int32_t(int64_t(std::rand()) % (int64_t(b) - a + 1));
}

constexpr uint32_t kDefaultSpacingMs = 50;   // "default" bursts come no closer than this
constexpr uint32_t kMsPerParticle = 4;
constexpr float kDefaultSpeed = 125.0f;      // pixels a second of a "default" particle
}  // namespace

void ResetGlitterEmissionMemory() { Memory() = EmissionMemory{}; }

CParticles::~CParticles() { ClearGlitter(); }

void CParticles::StartGlitterTimer(uint32_t intervalMs) { timer_.Start(intervalMs ? intervalMs : kGlitterIntervalMs); }

void CParticles::AdvanceGlitter()
{
    // Runs only for a started countdown that has expired. It restarts with kGlitterIntervalMs, so
    // StartGlitterTimer's interval sets only the first wait.
    if (!timer_.IsStarted() || timer_.IsStopwatch() || !timer_.HasExpired(QorTickCount())) return;
    UpdateGlitter();
    timer_.Start(kGlitterIntervalMs);
}

int CParticles::AddGlitterTemplate(const char* name, const char* path, int frames)
{
    auto* sprite = new CGlitterSprite;
    int code = path ? sprite->LoadSurface(path, frames) : ERR_INVALID_ARGUMENT;
    // A null path gives ERR_INVALID_ARGUMENT, and a load that succeeds without a surface gives
    // ERR_FILE_NOT_FOUND. Either way the sprite is deleted.
    if (code != 0 || !sprite->GetSurface()) {
        delete sprite;
        return code ? code : ERR_FILE_NOT_FOUND;
    }
    if (sprite->GetSurface()->GetDepth() == 32) sprite->SetEffects(BLT_EFFECT_ALPHA);   // soft edges over the scene
    sprite->SetName(name ? name : "");
    templates_.AddTail(sprite);
    return 0;
}

void CParticles::AddGlitterEffects(const CxGlitterEffect* effects, int count)
{
    // A name already used, or a missing picture file, is skipped silently, so repeating a call
    // adds nothing.
    for (int i = 0; i < count; ++i)
        if (!FindGlitterTemplate(effects[i].name) && QorFileExists(effects[i].picture))
            AddGlitterTemplate(effects[i].name, effects[i].picture, effects[i].frames);
}

CGlitterSprite* CParticles::FindGlitterTemplate(const char* name) const
{
    for (auto* node = templates_.GetHead(); node; node = node->next)
        if (TextEquals(node->value->GetName(), name ? name : "", true)) return node->value;
    return nullptr;
}

int CParticles::EmitGlitter(int count, const char* name, int32_t x, int32_t y, bool gravity, int32_t lifetime,
                            int32_t passes, CxDisplayObject* parent)
{
    if (templates_.IsEmpty() || !allowed_) return 0;
    EmissionMemory& memory = Memory();
    uint32_t now = QorTickCount();
    // On the first burst the memory takes this point, so dx and dy are 0 and every particle starts
    // at (x, y).
    if (memory.x == -1 || memory.y == -1) memory.x = x, memory.y = y;
    bool standard = TextEquals(name ? name : "", "default", true);
    uint32_t since = now - memory.last;
    // A "default" burst within 50 ms of the last one is dropped whole, and the memory stays as it
    // was.
    if (standard && since <= kDefaultSpacingMs) return 0;
    // The count is capped by elapsed time: 20 ms since the last burst allows at most 5 particles,
    // and 8 ms allows 2. A negative count gives 0.
    int made = int(std::min<uint64_t>(uint64_t(std::max(count, 0)), since / kMsPerParticle));
    CGlitterSprite* pattern = FindGlitterTemplate(name);
    // With no such template nothing is made, yet the memory below still moves to (x, y).
    if (!pattern) made = 0;
    if (lifetime == -1) lifetime = RandomBetween(500, 1000);   // one life for the whole burst
    float dx = float(x - memory.x), dy = float(y - memory.y);
    for (int i = 0; i < made; ++i) {
        auto* particle = new CGlitterSprite;
        particle->Duplicate(pattern);
        particle->lifeLeft = lifetime;
        particle->passesLeft = uint32_t(std::max(passes, 0));
        // x and y are drawn independently, somewhere in the box between the previous pointer and
        // this one.
        particle->position[0] = float(RandomBetween(memory.x, x));
        particle->position[1] = float(RandomBetween(memory.y, y));
        if (standard) {
            // Each axis gets -125, 0 or 125 pixels a second.
            particle->velocity[0] = kDefaultSpeed * float(RandomBetween(-1, 1));
            particle->velocity[1] = kDefaultSpeed * float(RandomBetween(-1, 1));
        } else {
            // Across the pointer's path, (-dy, dx) and (dy, -dx) in turn, faster
            // the later the particle: particle 0 stays where it was thrown.
            float side = (i % 2) ? 1.0f : -1.0f, speed = float(i) * 0.5f;
            // For example, with dx 10 and dy 0, particle 3 has side 1 and speed 1.5, giving a
            // velocity of (0, 15).
            particle->velocity[0] = -dy * side * speed;
            particle->velocity[1] = dx * side * speed;
        }
        if (gravity) particle->acceleration[1] = kGravity;
        particle->SetZOrder(0);
        if (parent) particle->Link(parent);
        active_.AddTail(particle);
    }
    memory.x = x, memory.y = y, memory.last = now;
    return made;
}

bool CParticles::UpdateGlitter()
{
    uint64_t now = QorTickCount();
    CxDisplayObject* room = GlitterRoom();
    for (auto* node = active_.GetHead(); node;) {
        auto* next = node->next;
        CGlitterSprite* particle = node->value;
        // A particle is orphaned only when GlitterRoom is non-null and differs from its parent,
        // which includes a null parent. With no room, nothing is orphaned.
        bool orphan = room && particle->GetParent() != room;   // its room has stopped
        CxPoint point;
        // A fresh particle's first Step answers false, so it is first painted on the following
        // update.
        if (!orphan && particle->Step(now, &point)) particle->Paint(point, 0);
        if (orphan || particle->IsDead()) {
            active_.RemoveAt(node);
            particle->Erase();   // its last picture must not stay on a 2D screen
            delete particle;
        }
        node = next;
    }
    // True while any particle remains.
    return !active_.IsEmpty();
}

void CParticles::ClearGlitter()
{
    while (!active_.IsEmpty()) {
        CGlitterSprite* particle = active_.RemoveHead();
        particle->Erase();
        delete particle;
    }
    while (!templates_.IsEmpty()) delete templates_.RemoveHead();
}
