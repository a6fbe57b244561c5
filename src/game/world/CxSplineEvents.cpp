/*
 * Moves a camera eye, a camera target or a 2D sprite along a smoothed path over time. Control
 * points are smoothed by a B-spline into a polyline, and the polyline's length and a speed give
 * the move's duration. CSplineEventEx owns the path and a pausable millisecond timer: Start
 * re-anchors the first point at the object's current position, and each IsDone call places the
 * object at speed × elapsed along the polyline. Subclasses supply CurrentStart and Apply, finding
 * the running room's camera or a sprite by its address in the display tree. The clock can be
 * replaced through SetMoveClock.
 */
#include "game/world/CxSplineEvents.h"

#include "core/CxTime.h"
#include "display/CxDisplayTree.h"
#include "display/CxSprite.h"
#include "game/world/C3DRoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
CxMoveClock gClock = nullptr;
// With no clock set, the system tick count is used.
uint32_t Now() { return gClock ? gClock() : QorTickCount(); }

bool Finite(const CxVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Cox–de Boor with half-open intervals; terms over a zero knot span drop out.
float Basis(int k, int t, float v, const std::vector<float>& u)
{
    // Half-open spans mean a value exactly on the last knot belongs to no span, so every basis
    // there is 0.
    if (t == 1) return (u[size_t(k)] <= v && v < u[size_t(k) + 1]) ? 1.0f : 0.0f;
    float value = 0;
    float left = u[size_t(k + t - 1)] - u[size_t(k)];
    if (left != 0) value += (v - u[size_t(k)]) / left * Basis(k, t - 1, v, u);
    float right = u[size_t(k + t)] - u[size_t(k + 1)];
    if (right != 0) value += (u[size_t(k + t)] - v) / right * Basis(k + 1, t - 1, v, u);
    return value;
}
}  // namespace

void SetMoveClock(CxMoveClock clock) { gClock = clock; }
uint32_t MoveClockNow() { return Now(); }

// ---------------------------------------------------------------- the clock
void CxMoveTimer::Restart()
{
    start_ = Now();
    pausedFor_ = 0;
    // Setting pausedAt_ to start_ means time spent paused before the restart never counts.
    if (pauses_ > 0) pausedAt_ = start_;   // a move started while paused counts from its resume
}

uint32_t CxMoveTimer::Elapsed() const
{
    uint32_t now = pauses_ > 0 ? pausedAt_ : Now();
    // Unsigned arithmetic keeps this right across a tick-count wrap. While paused the result stays
    // frozen at the pause.
    return now - start_ - pausedFor_;
}

void CxMoveTimer::Pause()
{
    // Pauses nest. Only the first Pause records the time.
    if (pauses_++ == 0) pausedAt_ = Now();
}

void CxMoveTimer::Resume()
{
    // Extra Resume calls are ignored, so the count never goes below zero.
    if (pauses_ == 0) return;
    // Only the last Resume adds the paused stretch.
    if (--pauses_ == 0) pausedFor_ += Now() - pausedAt_;
}

std::vector<CxVec3> SampleSpline(const std::vector<CxVec3>& controls, int samples)
{
    std::vector<CxVec3> out;
    if (controls.empty()) return out;
    if (controls.size() == 1 || samples < 2) {
        // Nothing to interpolate: where the path starts and where it ends.
        out.push_back(controls.front());
        if (controls.size() > 1) out.push_back(controls.back());
        return out;
    }
    int n = int(controls.size()) - 1;
    // Quadratic basis (order 3) with three or more controls, linear (order 2) with two.
    int t = n >= 2 ? 3 : 2;
    std::vector<float> u(size_t(n + t + 1));
    // The knots are clamped at both ends. Four controls give n=3, t=3 and u = [0,0,0,1,2,2,2], so
    // v runs from 0 to 2.
    for (int j = 0; j <= n + t; ++j) u[size_t(j)] = j < t ? 0.0f : j <= n ? float(j - t + 1) : float(n - t + 2);
    // d splits the knot range into samples-1 steps. The first samples-1 points are computed, and
    // the last is placed separately.
    float d = float(n - t + 2) / float(samples - 1);
    for (int s = 0; s < samples - 1; ++s) {
        float v = d * float(s);
        CxVec3 p;
        for (int k = 0; k <= n; ++k) {
            float b = Basis(k, t, v, u);
            p.x += b * controls[size_t(k)].x, p.y += b * controls[size_t(k)].y, p.z += b * controls[size_t(k)].z;
        }
        out.push_back(p);
    }
    // At v equal to the last knot every basis is 0, so the end is appended from the last control
    // and the path ends exactly on it.
    out.push_back(controls.back());
    return out;
}

float PolylineLength(const std::vector<CxVec3>& points)
{
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        float dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y, dz = points[i].z - points[i - 1].z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return length;
}

CxVec3 PointAlongPolyline(const std::vector<CxVec3>& points, float distance)
{
    if (points.empty()) return {};
    // Zero, negative and NaN distances all give the start point.
    if (!(distance > 0)) return points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        const CxVec3& a = points[i - 1];
        const CxVec3& b = points[i];
        float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        float segment = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distance > segment) {
            distance -= segment;
            continue;
        }
        // A zero-length segment returns its end and never divides by zero.
        if (segment <= 0) return b;
        float f = distance / segment;
        return CxVec3{a.x + dx * f, a.y + dy * f, a.z + dz * f};
    }
    // Distances past the total length stop at the last point.
    return points.back();
}

CSplineEventEx::CSplineEventEx(std::vector<CxVec3> controls, int samples, float speed)
    : controls_(std::move(controls)), samples_(samples), speed_(speed)
{
    // Non-finite controls are dropped before sampling, so NaN never enters the path.
    controls_.erase(std::remove_if(controls_.begin(), controls_.end(), [](const CxVec3& v) { return !Finite(v); }),
                    controls_.end());
    Build();
}

void CSplineEventEx::Build()
{
    points_ = SampleSpline(controls_, samples_);
    length_ = PolylineLength(points_);
}

float CSplineEventEx::GetDurationSeconds() const
{
    // Zero, negative or non-finite speed and an empty path all give duration 0, which IsDone
    // treats as finished at once.
    if (!(speed_ > 0) || !std::isfinite(speed_) || !(length_ > 0)) return 0;
    return length_ / speed_;
}

void CSplineEventEx::Start()
{
    CxVec3 start;
    if (!controls_.empty() && CurrentStart(&start) && Finite(start)) {
        // The path always begins where the object is now, not where it was when the event was
        // built.
        controls_.front() = start;
        Build();
    }
    started_ = true;
    done_ = false;
    timer_.Restart();
}

bool CSplineEventEx::IsDone()
{
    if (done_) return true;
    // While paused, the object stays where it is and the event never finishes.
    if (!started_ || timer_.IsPaused()) return false;
    float duration = GetDurationSeconds();
    float elapsed = float(timer_.Elapsed()) / 1000.0f;
    if (duration <= 0 || elapsed >= duration) {
        // The last point is applied on finishing, so the move ends exactly on the target whatever
        // the frame timing.
        if (!points_.empty()) Apply(points_.back());
        done_ = true;
        return true;
    }
    Apply(PointAlongPolyline(points_, speed_ * elapsed));
    return false;
}

CCameraMoveAlongSplineEvent::CCameraMoveAlongSplineEvent(Part part, std::vector<CxVec3> points, int samples,
                                                         float speed)
    : CSplineEventEx(std::move(points), samples, speed), part_(part)
{
}

bool CCameraMoveAlongSplineEvent::CurrentStart(CxVec3* start)
{
    C3DRoom* room = C3DRoom::GetRunning();
    if (!room) return false;
    const float* p = part_ == EYE ? room->GetCamera().eye : room->GetCamera().target;
    *start = CxVec3{p[0], p[1], p[2]};
    return true;
}

void CCameraMoveAlongSplineEvent::Apply(const CxVec3& point)
{
    C3DRoom* room = C3DRoom::GetRunning();
    if (!room || !Finite(point)) return;
    float* p = part_ == EYE ? room->GetCamera().eye : room->GetCamera().target;
    p[0] = point.x, p[1] = point.y, p[2] = point.z;
    // Writing a point marks the camera usable, so the view is rebuilt from the new eye or target.
    room->GetCamera().valid = 1;
}

CCameraMoveAlongSplineEvent* NewZoomCameraEvent(int samples, float speed, float fraction)
{
    C3DRoom* room = C3DRoom::GetRunning();
    CxVec3 eye, goal;
    if (room && std::isfinite(fraction)) {
        const CxCamera& c = room->GetCamera();
        eye = CxVec3{c.eye[0], c.eye[1], c.eye[2]};
        // The goal lies at fraction of the way from target back toward eye. Eye (0,0,0), target
        // (10,0,0) and fraction 0.25 give (7.5,0,0). Fraction 0 reaches the target and 1 stays at
        // the eye.
        goal = CxVec3{c.target[0] - (c.target[0] - c.eye[0]) * fraction, c.target[1] - (c.target[1] - c.eye[1]) * fraction,
                      c.target[2] - (c.target[2] - c.eye[2]) * fraction};
    }
    // Without a running room or with a non-finite fraction, both points stay at their default
    // value.
    return new CCameraMoveAlongSplineEvent(CCameraMoveAlongSplineEvent::EYE, {eye, goal}, samples, speed);
}

namespace {
CxDisplayObject* FindIn(CxDisplayObject* node, uintptr_t identity)
{
    if (!node) return nullptr;
    // The identity is the object's address, compared directly. The tree is searched depth-first.
    if (reinterpret_cast<uintptr_t>(node) == identity) return node;
    for (auto* child = node->GetChildren().GetHead(); child; child = child->next)
        if (CxDisplayObject* found = FindIn(child->value, identity)) return found;
    return nullptr;
}

CxSprite* FindSprite(uintptr_t identity)
{
    // Identity 0, an address not in the tree, and an object that is not a sprite all give null,
    // and Apply then does nothing.
    return identity ? dynamic_cast<CxSprite*>(FindIn(GetRootObject(), identity)) : nullptr;
}
}  // namespace

CSpriteMoveAlongSplineEvent::CSpriteMoveAlongSplineEvent(uintptr_t sprite, std::vector<CxVec3> points, int samples,
                                                         float speed)
    : CSplineEventEx(std::move(points), samples, speed), sprite_(sprite)
{
}

bool CSpriteMoveAlongSplineEvent::CurrentStart(CxVec3* start)
{
    CxSprite* sprite = FindSprite(sprite_);
    if (!sprite) return false;
    CxPoint p = sprite->GetPosition(ANCHOR_TOP_LEFT);
    *start = CxVec3{float(p.x), float(p.y), 0};
    return true;
}

void CSpriteMoveAlongSplineEvent::Apply(const CxVec3& point)
{
    if (CxSprite* sprite = FindSprite(sprite_))
        sprite->SetPosition(int32_t(std::lround(point.x)), int32_t(std::lround(point.y)), ANCHOR_TOP_LEFT);
}

CxEvent* NewMoveSpriteEvent(CxLinkedList<CxString>& words)
{
    std::vector<double> n;
    for (auto* node = words.GetHead(); node; node = node->next) {
        double v = std::strtod(node->value.Text(), nullptr);
        // Words that are not numbers parse as 0, and non-finite values become 0 too.
        n.push_back(std::isfinite(v) ? v : 0.0);
    }
    // The first word is the sprite's identity. It must be positive and must fit a pointer, or no
    // event is made.
    if (n.empty() || n[0] <= 0 || n[0] > double(UINTPTR_MAX)) return nullptr;
    uintptr_t sprite = uintptr_t(n[0]);
    // Samples are clamped to 0–100000. Under 2 samples, the path is just its start and end.
    int samples = n.size() > 1 ? int(std::clamp(n[1], 0.0, 100000.0)) : 0;
    float speed = n.size() > 2 ? float(n[2]) : 100.0f;
    std::vector<CxVec3> points = {CxVec3{}};   // replaced by the sprite's position at the start
    // Words from the fourth on are x,y pairs, and an odd last word is ignored. "123456 20 150 300
    // 200" moves sprite 123456 to (300,200) over 20 samples at speed 150.
    for (size_t i = 3; i + 1 < n.size(); i += 2) points.push_back(CxVec3{float(n[i]), float(n[i + 1]), 0});
    return new CSpriteMoveAlongSplineEvent(sprite, std::move(points), samples, speed);
}
