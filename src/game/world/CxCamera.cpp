/*
 * Builds the camera's row-vector look-at and perspective matrices and maps between the world and
 * the screen. GetView recomputes the view from eye, target and up on every call. When those give
 * no usable frame, it returns the last matrix it built. ScreenPosition and PickingRay both go
 * through GetView and use whatever projection SetPerspective last stored.
 */
#include "game/world/CxCamera.h"

#include "platform/model/ModelMath.h"

#include <cmath>
#include <cstring>

namespace {
using Vec = float[3];
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float* a) { return std::sqrt(Dot(a, a)); }
bool Finite3(const float* a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }

// up minus its part along the unit vector forward; false when too short.
bool Orthogonal(const float* up, const float* forward, float* out)
{
    float d = Dot(up, forward);
    for (int i = 0; i < 3; ++i) out[i] = up[i] - d * forward[i];
    float length = Length(out);
    // The negated test also rejects NaN lengths.
    if (!(length >= 1e-6f)) return false;
    for (int i = 0; i < 3; ++i) out[i] /= length;
    return true;
}
}  // namespace

const GpuMatrix& CxCamera::GetView()
{
    // Invalid or non-finite input returns the previous view unchanged.
    if (!valid || !Finite3(eye) || !Finite3(target) || !Finite3(up)) return view;
    Vec forward = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float length = Length(forward);
    if (!(length >= 1e-6f)) return view;
    for (float& f : forward) f /= length;
    Vec u;
    const float worldY[3] = {0, 1, 0}, worldZ[3] = {0, 0, 1};
    // When up lies along the view direction, world Y and then world Z stand in for it. For
    // example, looking straight down with up (0,1,0), both up and world Y project to nothing, so
    // world Z becomes up.
    if (!Orthogonal(up, forward, u) && !Orthogonal(worldY, forward, u) && !Orthogonal(worldZ, forward, u)) return view;
    // right is u × forward, which gives a left-handed frame with forward as +Z.
    Vec right = {u[1] * forward[2] - u[2] * forward[1], u[2] * forward[0] - u[0] * forward[2],
                 u[0] * forward[1] - u[1] * forward[0]};
    GpuMatrix m;
    for (int i = 0; i < 3; ++i) {
        m.m[i][0] = right[i];
        m.m[i][1] = u[i];
        m.m[i][2] = forward[i];
        m.m[i][3] = 0;
    }
    // The negated dot products move the eye to the view-space origin.
    m.m[3][0] = -Dot(right, eye), m.m[3][1] = -Dot(u, eye), m.m[3][2] = -Dot(forward, eye), m.m[3][3] = 1;
    view = m;
    return view;
}

void CxCamera::SetPerspective(float fov, float aspect, float zNear, float zFar)
{
    // fov is in radians. With w = z, depth maps zNear to 0 and zFar to 1. An fov of 0 gives an
    // infinite scale and is rejected, which leaves the previous projection in place.
    float yScale = 1.0f / std::tan(fov / 2);
    if (!std::isfinite(yScale) || !(std::fabs(aspect) > 1e-6f) || !(std::fabs(zFar - zNear) > 1e-6f)) return;
    GpuMatrix p;
    for (auto& row : p.m)
        for (float& v : row) v = 0;
    p.m[1][1] = yScale;
    p.m[0][0] = yScale / aspect;
    p.m[2][2] = zFar / (zFar - zNear);
    p.m[2][3] = 1;
    p.m[3][2] = -zNear * zFar / (zFar - zNear);
    projection = p;
}

bool CxCamera::ScreenPosition(const float point[3], int width, int height, int* x, int* y)
{
    *x = *y = 0;
    if (!Finite3(point)) return false;
    GpuMatrix m = GpuMultiply(GetView(), projection);
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = point[0] * m.m[0][c] + point[1] * m.m[1][c] + point[2] * m.m[2][c] + m.m[3][c];
    // A point behind the eye would divide by a negative or tiny w and land
    // mirrored on screen.
    if (v[3] < 1e-5f && projection.m[2][3] != 0) return false;
    if (std::fabs(v[3]) >= 0.00001f) v[0] /= v[3], v[1] /= v[3];
    // Huge or non-finite results are refused. For the rest, x maps -1..1 onto 0..width, so 0 lands
    // at 400 on an 800-wide screen, and y is flipped because screen rows grow downward.
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || std::fabs(v[0]) > 1e6f || std::fabs(v[1]) > 1e6f) return false;
    *x = int(std::trunc(float(width) * (v[0] + 1) * 0.5f));
    *y = height - int(std::trunc(float(height) * (v[1] + 1) * 0.5f));
    return true;
}

void CxCamera::SetDistance(float distance)
{
    if (!std::isfinite(distance)) return;
    Vec d = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    float length = Length(d);
    if (!(length >= 1e-6f)) return;   // no direction to keep
    for (int i = 0; i < 3; ++i) eye[i] = target[i] + d[i] / length * distance;
    valid = 1;
}

void CxCamera::PickingRay(int sx, int sy, int width, int height, float origin[3], float direction[3])
{
    // Screen point to view space at unit depth; a zero size or scale leaves
    // the ray on the view's axis instead of dividing by zero.
    float px = 0, py = 0;
    if (width > 0 && std::fabs(projection.m[0][0]) > 1e-12f)
        px = (2.0f * float(sx) / float(width) - 1) / projection.m[0][0];
    if (height > 0 && std::fabs(projection.m[1][1]) > 1e-12f)
        py = -(2.0f * float(sy) / float(height) - 1) / projection.m[1][1];
    const GpuMatrix& v = GetView();
    // The inverse of an affine view, by the model runtime's maths; a view
    // that is not affine, or is singular, leaves the identity.
    GpuMatrix inv;
    bool affine = std::fabs(v.m[0][3]) <= 0.001f && std::fabs(v.m[1][3]) <= 0.001f && std::fabs(v.m[2][3]) <= 0.001f &&
                  std::fabs(v.m[3][3] - 1) <= 0.001f;
    MdlMatrix4 view, inverse;
    std::memcpy(view.m, v.m, sizeof view.m);
    if (affine && MdlInvertAffine4x4(&view, &inverse)) std::memcpy(inv.m, inverse.m, sizeof inv.m);
    float d[3];
    // The view-space point (px, py, 1) is rotated back into world space, and the inverse's row 3
    // is the eye, which becomes the origin.
    for (int i = 0; i < 3; ++i) d[i] = px * inv.m[0][i] + py * inv.m[1][i] + inv.m[2][i];
    float length = Length(d);
    // A degenerate direction falls back to world +Z.
    if (!(length > 1e-12f) || !std::isfinite(length)) d[0] = 0, d[1] = 0, d[2] = 1, length = 1;
    for (int i = 0; i < 3; ++i) direction[i] = d[i] / length, origin[i] = inv.m[3][i];
}
