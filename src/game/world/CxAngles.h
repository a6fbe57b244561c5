// Angles in the 3D world: scripts speak degrees, the world radians.
#pragma once

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegreesPerRadian = 180.0f / kPi;
constexpr float kRadiansPerDegree = kPi / 180.0f;

// How fast a pet turns when a script names no speed: 150 degrees a second.
constexpr float kDefaultTurnSpeed = 2.61799f;
