/*
 * Timed events that turn and walk a 3D object, and the parser that builds them from script words.
 * CRotateAboutVectorEvent turns a total angle at a speed. The pet turns add a turn clip that
 * blends in at Start and out near the end, and the face-point and face-camera variants work out
 * that angle only when they start. The spline walk moves the object along sampled points, facing
 * the next sample each frame. The walk-to-position event first turns in place and then restarts
 * the walk from where the turn left the pet. Every event keeps an object id and looks it up on
 * each step, so an object that is removed ends the event. Start has to run before IsDone, which is
 * polled repeatedly and applies only the movement since the previous poll.
 */
#include "game/world/CPetEvents.h"

#include "events/CxEventWords.h"
#include "foundation/Qorstr.h"
#include "game/world/C3DRoom.h"
#include "game/world/CPet.h"
#include "game/world/Cx3DObject.h"
#include "game/world/CxAngles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr float kEaseOutRemaining = 0.5235988f;   // 30 degrees

// Only the sign picks the clip: the same ninety-degree clip plays whatever size the turn is.
const char* TurnAnimFor(float angle) { return angle < 0 ? "TurnNinetyLeft" : "TurnNinetyRight"; }

// The position is the translation row of the orientation matrix.
void PositionOf(const Cx3DObject& o, float p[3])
{
    const GpuMatrix& m = o.GetOrientation();
    p[0] = m.m[3][0], p[1] = m.m[3][1], p[2] = m.m[3][2];
}

bool Finite(float v) { return std::isfinite(v); }
}  // namespace

// ---------------------------------------------------------------- rotation
CRotateAboutVectorEvent::CRotateAboutVectorEvent(float totalRadians, float speed)
    : total_(Finite(totalRadians) ? totalRadians : 0.0f), speed_(speed)
{
}

void CRotateAboutVectorEvent::Start()
{
    started_ = true;
    done_ = false;
    turned_ = previous_ = 0;
    timer_.Restart();
}

bool CRotateAboutVectorEvent::IsDone()
{
    if (done_) return true;
    // An event that has not started, or whose timer is paused, stays where it is until polled
    // again after Start or Resume.
    if (!started_ || timer_.IsPaused()) return false;
    float whole = std::fabs(total_);
    // A speed that never gets there turns the whole angle at once.
    bool moving = Finite(speed_) && speed_ > 0;
    // The turn is elapsed time times speed, with speed in radians per second. Example: total -1.0
    // at speed 2 gives 0.6 after 300 ms and Step(-0.6). At 490 ms it reaches 0.98, which is within
    // 0.02 of the whole, so it snaps to 1.0 and finishes.
    turned_ = moving ? speed_ * float(timer_.Elapsed()) / 1000.0f : whole;
    if (turned_ >= whole - 0.02f) {
        turned_ = whole;
        done_ = true;
    }
    // Step receives only the increment since the last poll, because the object accumulates its
    // rotation. Two polls at the same elapsed time step by zero.
    float delta = turned_ - previous_;
    previous_ = turned_;
    Step(total_ < 0 ? -delta : delta);
    return done_;
}

// ---------------------------------------------------------------- pet turns
CPetTurnEvent::CPetTurnEvent(Cx3DObject& pet, float totalRadians, float speed)
    : CRotateAboutVectorEvent(totalRadians, speed), pet_(pet.GetId())
{
}

// Looked up by id on every call, so a pet removed mid-turn gives null rather than a dangling
// reference.
Cx3DObject* CPetTurnEvent::Pet() const { return Cx3DObject::FindLive(pet_); }

void CPetTurnEvent::Start()
{
    easedOut_ = false;
    anim_ = TurnAnimFor(total_);
    if (Cx3DObject* pet = Pet()) {
        pet->BlendOut("", 0.5f, -1);
        pet->BlendIn(anim_.c_str(), 0.2f, -1, 0);
    }
    CRotateAboutVectorEvent::Start();
}

bool CPetTurnEvent::IsDone()
{
    // A pet that is gone has nothing left to turn.
    if (!Pet()) return true;
    return CRotateAboutVectorEvent::IsDone();
}

void CPetTurnEvent::Step(float delta)
{
    Cx3DObject* pet = Pet();
    if (!pet) return;
    pet->RotateAbout(delta, axis_[0], axis_[1], axis_[2]);
    // The clip fades once less than kEaseOutRemaining radians are left, or once the turn is
    // finished. easedOut_ makes sure it fades only once.
    if (!easedOut_ && (done_ || std::fabs(total_) - turned_ < kEaseOutRemaining)) {
        easedOut_ = true;
        pet->BlendOut(anim_.c_str(), 0.2f, -1);
    }
}

CPetFacePointEvent::CPetFacePointEvent(Cx3DObject& pet, const float point[3], float speed)
    : CPetTurnEvent(pet, 0, speed)
{
    // A non-finite coordinate becomes 0.
    for (int i = 0; i < 3; ++i) point_[i] = Finite(point[i]) ? point[i] : 0.0f;
}

void CPetFacePointEvent::Start()
{
    if (Cx3DObject* pet = Pet()) {
        float position[3];
        PositionOf(*pet, position);
        // Worked out at Start, before the base Start, so the angle is measured from where the pet
        // stands at that moment and TurnAnimFor picks the clip from its sign.
        total_ = PetFacingAngle(pet->GetOrientation(), position, point_);
    }
    CPetTurnEvent::Start();
}

CPetFaceCameraEvent::CPetFaceCameraEvent(Cx3DObject& pet, CxCamera& camera, float speed)
    : CPetFacePointEvent(pet, camera.eye, speed), camera_(camera)
{
}

void CPetFaceCameraEvent::Start()
{
    // The camera is read again only while it is the running room's: a
    // camera of a room that has gone since is never touched, and the eye
    // taken when the event was made stands in.
    C3DRoom* room = C3DRoom::GetRunning();
    if (room && &room->GetCamera() == &camera_)
        for (int i = 0; i < 3; ++i) point_[i] = Finite(camera_.eye[i]) ? camera_.eye[i] : 0.0f;
    CPetFacePointEvent::Start();
}

// ---------------------------------------------------------------- walking
CObjectWalkAlongSplineEvent::CObjectWalkAlongSplineEvent(Cx3DObject& object, const char* walkAnim, const char* endAnim,
                                                         std::vector<CxVec3> controls, int samples, float speed)
    : CSplineEventEx(controls, samples, speed),
      object_(object.GetId()),
      walkAnim_(walkAnim ? walkAnim : ""),
      endAnim_(endAnim ? endAnim : ""),
      controls_(std::move(controls)),
      samples_(samples),
      speed_(speed)
{
    // Control points with any non-finite coordinate are dropped from this event's own list.
    controls_.erase(std::remove_if(controls_.begin(), controls_.end(),
                                   [](const CxVec3& v) { return !Finite(v.x) || !Finite(v.y) || !Finite(v.z); }),
                    controls_.end());
}

Cx3DObject* CObjectWalkAlongSplineEvent::Object() const { return Cx3DObject::FindLive(object_); }

bool CObjectWalkAlongSplineEvent::CurrentStart(CxVec3* start)
{
    Cx3DObject* object = Object();
    if (!object) return false;
    float p[3];
    PositionOf(*object, p);
    *start = CxVec3{p[0], p[1], p[2]};
    // The same path the base walks, kept here to know the segment being travelled.
    if (!controls_.empty()) controls_.front() = *start;
    // The first control is overwritten with the object's current position and the path is
    // resampled. NewPetEvent puts a placeholder first control there for exactly this. Returns
    // false once the object is gone.
    path_ = SampleSpline(controls_, samples_);
    return true;
}

void CObjectWalkAlongSplineEvent::Start()
{
    endBlendStarted_ = false;
    finished_ = false;
    CSplineEventEx::Start();
    // walkTimer_ is the clock that Apply uses both for the time remaining and for the distance
    // walked.
    walkTimer_.Restart();
}

void CObjectWalkAlongSplineEvent::Pause()
{
    CSplineEventEx::Pause();
    walkTimer_.Pause();
}

void CObjectWalkAlongSplineEvent::Resume()
{
    CSplineEventEx::Resume();
    walkTimer_.Resume();
}

void CObjectWalkAlongSplineEvent::Apply(const CxVec3& point)
{
    Cx3DObject* object = Object();
    if (!object || !Finite(point.x) || !Finite(point.y) || !Finite(point.z)) return;
    float elapsed = float(walkTimer_.Elapsed()) / 1000.0f;
    float remaining = GetDurationSeconds() - elapsed;
    // Once at most one second remains, the walk clip fades over the remaining time plus 0.25 s.
    // Example: 0.8 s left gives a 1.05 s fade. This is skipped when the end clip is the walk clip,
    // so the walk plays on without a gap.
    if (!endBlendStarted_ && remaining <= 1.0f) {
        endBlendStarted_ = true;
        if (!TextEquals(endAnim_.c_str(), walkAnim_.c_str(), true))
            object->BlendOut(walkAnim_.c_str(), std::max(remaining, 0.0f) + 0.25f, -1);
    }
    // The end of the segment being travelled: the first sample farther
    // along the path than the distance walked.
    float walked = std::isfinite(speed_) ? speed_ * elapsed : 0.0f, along = 0;
    CxVec3 end = path_.empty() ? point : path_.back();
    // Example: samples at x = 0, 10, 20, speed 15 and elapsed 1 s give walked = 15. along reaches
    // 10 at i = 1, which is not past 15, then 20 at i = 2, so end is the third sample. Past the
    // path's length, end stays at the last sample.
    for (size_t i = 1; i < path_.size(); ++i) {
        const CxVec3& a = path_[i - 1];
        const CxVec3& b = path_[i];
        along += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        if (along > walked) {
            end = b;
            break;
        }
    }
    float dx = end.x - point.x, dy = end.y - point.y, dz = end.z - point.z;
    // Within 0.01 of the target no turn is made, because the direction there is not reliable.
    if (dx * dx + dy * dy + dz * dz > 0.01f * 0.01f) {
        // Facing is a turn about the vertical: only the level direction counts,
        // so a path that climbs never tips the angle past the heading.
        const float p[3] = {point.x, point.y, point.z}, target[3] = {end.x, end.y, end.z};
        // The angle is relative to the current forward, so applying it every frame keeps the
        // object pointed at the segment end.
        float angle = PetFacingAngle(object->GetOrientation(), p, target);
        object->RotateAbout(angle, turnAxis_[0], turnAxis_[1], turnAxis_[2]);
    }
    object->SetPosition(point.x, point.y, point.z);
}

bool CObjectWalkAlongSplineEvent::IsDone()
{
    if (finished_) return true;
    Cx3DObject* object = Object();
    // A missing object ends the walk without blending in the end clip.
    if (!object) return finished_ = true;
    if (!CSplineEventEx::IsDone()) return false;
    finished_ = true;
    // finished_ makes sure the end clip is blended in only once.
    if (!TextEquals(endAnim_.c_str(), walkAnim_.c_str(), true)) object->BlendIn(endAnim_.c_str(), 0.75f, -1, 0);
    return true;
}

CPetWalkToPositionEvent::CPetWalkToPositionEvent(Cx3DObject& pet, const char* walkAnim, const char* endAnim,
                                                 std::vector<CxVec3> controls, int samples, float speed)
    : CObjectWalkAlongSplineEvent(pet, walkAnim, endAnim, std::move(controls), samples, speed)
{
}

void CPetWalkToPositionEvent::Start()
{
    phase_ = STARTING;
    angle_ = turned_ = previous_ = 0;
    CObjectWalkAlongSplineEvent::Start();   // builds the path from where the pet stands
    Cx3DObject* pet = Object();
    if (!pet) return;
    pet->BlendOut("", 0.5f, -1);
    const std::vector<CxVec3>& path = Path();
    // The heading is taken from the first path sample, which is the pet's position, toward the
    // second.
    if (path.size() >= 2) {
        const float from[3] = {path[0].x, path[0].y, path[0].z}, to[3] = {path[1].x, path[1].y, path[1].z};
        angle_ = PetFacingAngle(pet->GetOrientation(), from, to);
    }
    // Turns of 0.01 rad or less are skipped, and the walk starts at once.
    if (std::fabs(angle_) > 0.01f) {
        turnAnim_ = TurnAnimFor(angle_);
        pet->BlendIn(turnAnim_.c_str(), 0.1f, -1, 0);
    } else {
        angle_ = 0;
        phase_ = WALKING;
        pet->BlendIn(walkAnim_.c_str(), 0.5f, -1, 1);
    }
}

void CPetWalkToPositionEvent::Pause()
{
    CObjectWalkAlongSplineEvent::Pause();
    turnTimer_.Pause();
}

void CPetWalkToPositionEvent::Resume()
{
    CObjectWalkAlongSplineEvent::Resume();
    turnTimer_.Resume();
}

bool CPetWalkToPositionEvent::IsDone()
{
    // Once walking, the spline walk handles every poll.
    if (phase_ == WALKING) return CObjectWalkAlongSplineEvent::IsDone();
    Cx3DObject* pet = Object();
    if (!pet) return true;
    if (!IsStarted() || turnTimer_.IsPaused()) return false;
    // The turn clock starts at the first poll, not at Start, so any delay between the two is not
    // counted as turning.
    if (phase_ == STARTING) {
        phase_ = TURNING;
        turnTimer_.Restart();
        return false;
    }
    float whole = std::fabs(angle_);
    // Unlike CRotateAboutVectorEvent, there is no snap tolerance here: the turn finishes only when
    // the full angle is reached.
    turned_ = turnSpeed_ * float(turnTimer_.Elapsed()) / 1000.0f;
    bool turnedAll = turned_ >= whole;
    if (turnedAll) turned_ = whole;
    float delta = turned_ - previous_;
    previous_ = turned_;
    pet->RotateAbout(angle_ < 0 ? -delta : delta, 0, 1, 0);
    if (turnedAll) {
        pet->BlendOut(turnAnim_.c_str(), 0.2f, -1);
        phase_ = WALKING;
        pet->BlendIn(walkAnim_.c_str(), 0.2f, -1, 1);
        // The walk's clock starts now, from where the turn left the pet.
        CObjectWalkAlongSplineEvent::Start();
    }
    // Even the poll that finishes the turn returns false. The walk is judged from the next poll
    // on.
    return false;
}

// ---------------------------------------------------------------- creation

bool IsPetEventKind(const char* kind)
{
    // The only kinds NewPetEvent builds. CPet::CreateEvent checks this before handing a kind to
    // NewPetEvent.
    return kind && (TextEquals(kind, "WalkToPosition", true) || TextEquals(kind, "TurnInPlace", true) ||
                    TextEquals(kind, "FacePosition", true));
}

CxEvent* NewPetEvent(Cx3DObject& pet, const char* kind, CxLinkedList<CxString>& words)
{
    if (!kind) return nullptr;
    // Words: 0 is the speed, 1 is degrees. Example: "2 90" turns 90 / kDegreesPerRadian, about
    // 1.571 rad, at speed 2.
    if (TextEquals(kind, "TurnInPlace", true))
        return new CPetTurnEvent(pet, EventNumber(words, 1, 0) / kDegreesPerRadian, EventNumber(words, 0, kDefaultTurnSpeed));
    if (TextEquals(kind, "FacePosition", true)) {
        // Words: 0 is the speed, and 1 to 3 are the point to face.
        const float point[3] = {EventNumber(words, 1, 0), EventNumber(words, 2, 0), EventNumber(words, 3, 0)};
        return new CPetFacePointEvent(pet, point, EventNumber(words, 0, kDefaultTurnSpeed));
    }
    if (TextEquals(kind, "WalkToPosition", true)) {
        const char* walk = EventWord(words, 0);
        const char* end = EventWord(words, 1);
        // The sample count is clamped to 0 to 100000, and the speed defaults to 100.
        int samples = int(std::clamp(EventNumber(words, 2, 0), 0.0f, 100000.0f));
        float speed = EventNumber(words, 3, 100);
        std::vector<CxVec3> controls = {CxVec3{}};   // where the pet stands when the walk starts
        int count = int(words.GetCount());
        // The point triples start at word 4, and a trailing incomplete triple is ignored. Example:
        // 10 words read words 4–6 and 7–9, giving 3 controls in all. At least one full triple is
        // needed.
        for (int i = 4; i + 2 < count; i += 3)
            controls.push_back(CxVec3{EventNumber(words, i, 0), EventNumber(words, i + 1, 0), EventNumber(words, i + 2, 0)});
        if (!walk || !end || controls.size() < 2) return nullptr;
        return new CPetWalkToPositionEvent(pet, walk, end, std::move(controls), samples, speed);
    }
    return nullptr;
}

CxEvent* NewPetFaceCameraEvent(CPet& pet, CxCamera& camera, float speed)
{
    // A speed that is non-finite or not positive is replaced by kDefaultTurnSpeed.
    return new CPetFaceCameraEvent(pet, camera, Finite(speed) && speed > 0 ? speed : kDefaultTurnSpeed);
}
