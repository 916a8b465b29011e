// Vectors and rotations on glm with the engine's conventions: Y up, +Z forward,
// +X right; Euler angles in degrees, applied Z (roll), then X (pitch), then Y (yaw),
// so a positive yaw turns forward toward right and a positive pitch looks down.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// Degrees in, Z then X then Y.
Quat euler(const Vec3& degrees);
// Inverse of euler: each angle in [0, 360).
Vec3 eulerAngles(const Quat& rotation);
Quat angleAxis(float degrees, const Vec3& axis);
// The rotation that looks along `forward` with `up` as near to up as it can be.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Degrees between two directions, in [0, 180].
float angle(const Vec3& from, const Vec3& to);
// Signed degrees from `from` to `to` around `axis`, in [-180, 180].
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float moveTowards(float current, float target, float maxDelta);
// Shortest difference between two angles in degrees, in [-180, 180].
float deltaAngle(float currentDegrees, float targetDegrees);
float lerpAngle(float aDegrees, float bDegrees, float t);
float clamp01(float v);
float inverseLerp(float a, float b, float v);
// Critically damped smoothing toward a target; `velocity` is carried between calls. A
// smoothing time of 0 or less reaches the target at once and leaves no velocity.
float smoothDamp(float current, float target, float& velocity, float smoothTimeSeconds, float deltaSeconds,
                 float maxSpeed = 1e30f);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTimeSeconds,
                float deltaSeconds, float maxSpeed = 1e30f);
bool approximately(float a, float b);
// `v` wrapped into [0, length]; 0 when length is 0 or less (nothing to wrap into).
float repeat(float v, float length);
// `v` bounced back and forth between 0 and `length`; 0 when length is 0 or less.
float pingPong(float v, float length);
// Hue, saturation and value each in [0, 1] (hue 0 and 1 are red) to an opaque colour.
Color hsvToRgb(float hue, float saturation, float value);

}  // namespace math
}  // namespace eng
