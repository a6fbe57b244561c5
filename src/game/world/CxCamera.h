// The 3D rooms' camera.
#pragma once
#include "platform/gpu/GpuDevice.h"

// Left-handed look-at camera.  Nothing it computes is ever NaN: degenerate
// eyes, targets and up vectors keep the last good matrix.
struct CxCamera {
    GpuMatrix view, projection;
    float eye[3] = {0, 0, 0}, target[3] = {0, 0, 0}, up[3] = {0, 0, 0};
    int valid = 0;

    const GpuMatrix& GetView();   // rebuilt from eye, target and up while valid
    void SetPerspective(float fov, float aspect, float zNear, float zFar);
    // The pixel of a world point on a width × height screen; false (and 0, 0)
    // when it cannot be projected.
    bool ScreenPosition(const float point[3], int width, int height, int* x, int* y);
    void SetDistance(float distance);
    // The world-space ray under a screen point of a width x height view:
    // origin is the eye, direction normalised.
    void PickingRay(int sx, int sy, int width, int height, float origin[3], float direction[3]);
};
