/*
 * Rotation, angle, stepping, smoothing and colour helpers built on glm. Angles come in and go out
 * as degrees and are turned into radians for glm and the trigonometric calls. No state is kept
 * here: smoothDamp's velocity belongs to the caller, who passes it back each step. Some functions
 * lean on others: signedAngle takes its size from angle, lerpAngle its short way from deltaAngle,
 * and pingPong and hsvToRgb their wrapping from repeat, so a change to one of those reaches its
 * users.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace eng::math {
namespace {

float wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative remainder such as -1e-6 rounds to exactly 360, which must
    // become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

}  // namespace

Quat euler(const Vec3& degrees) {
    Vec3 r = degrees * kDegToRad;
    Quat qx = glm::angleAxis(r.x, kRight);
    Quat qy = glm::angleAxis(r.y, kUp);
    Quat qz = glm::angleAxis(r.z, kForward);
    // The rightmost factor acts first. eulerAngles reads its matrix elements for this very order,
    // so change both together.
    return qy * qx * qz;
}

Vec3 eulerAngles(const Quat& q) {
    // Matrix of qy*qx*qz: m[2][1] (column 2, row 1) = -sin(x).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine just past 1, where asin gives NaN.
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond about 89.2 degrees of pitch cos(x) nears 0, and with it both arguments of each atan2
    // below.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the remaining turn into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis)); }

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return kIdentity;
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // An `up` parallel to f gives no right axis. For f = kUp the fallback is kForward, giving r =
    // (-1, 0, 0).
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float angle(const Vec3& from, const Vec3& to) {
    float d = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (d < 1e-15f) return 0;
    return std::acos(std::clamp(glm::dot(from, to) / d, -1.0f, 1.0f)) * kRadToDeg;
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = angle(from, to);
    // Only the sign is used, so `axis` need not be unit length. Opposite vectors have a zero cross
    // product and stay at +180.
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0 ? -a : a;
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters when maxDistance is negative: it prevents a division by zero.
    if (len <= maxDistance || len == 0) return target;
    return current + d / len * maxDistance;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float total = glm::degrees(glm::angle(glm::normalize(glm::inverse(from) * to)));
    // q and -q are the same rotation, so 350 degrees one way is 10 the other, the way slerp goes.
    if (total > 180) total = 360 - total;
    if (total <= maxDegrees || total == 0) return to;
    return glm::slerp(from, to, maxDegrees / total);
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float deltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    // fmod leaves a value between -360 and 360, so one correction is enough: 10 to 350 gives 340,
    // then -20.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    // A tiny floor on the time would leave a huge velocity behind that overshoots once the
    // time grows again; no time at all means "be there now".
    if (smoothTime <= 0) {
        velocity = 0;
        return target;
    }
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // A rational approximation of exp(-x), which stays in (0, 1] for any dt of 0 or more.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    float shiftedTarget = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float result = shiftedTarget + (change + temp) * decay;
    // Never overshoot the real target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        velocity = dt > 0 ? (result - target) / dt : 0;
    }
    return result;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
    return {smoothDamp(current.x, target.x, velocity.x, smoothTime, dt, maxSpeed),
            smoothDamp(current.y, target.y, velocity.y, smoothTime, dt, maxSpeed),
            smoothDamp(current.z, target.z, velocity.z, smoothTime, dt, maxSpeed)};
}

bool approximately(float a, float b) {
    // The tolerance is relative, with a floor of about 9.5e-7 so that values near zero can match.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.1920929e-7f * 8);
}

float repeat(float v, float length) {
    if (!(length > 0)) return 0;
    // floor wraps negatives upward: -0.5 in length 2 gives 1.5. The clamp absorbs rounding at the
    // ends.
    return std::clamp(v - std::floor(v / length) * length, 0.0f, length);
}

float pingPong(float v, float length) {
    if (!(length > 0)) return 0;
    return length - std::abs(repeat(v, 2 * length) - length);
}

Color hsvToRgb(float hue, float saturation, float value) {
    const float h = repeat(hue, 1) * 6;  // which sixth of the colour wheel, and how far into it
    // Should rounding make h exactly 6, sector 5 with f = 1 still gives red.
    const int sector = std::min(static_cast<int>(h), 5);
    const float f = h - static_cast<float>(sector);
    const float s = std::clamp(saturation, 0.0f, 1.0f), v = std::clamp(value, 0.0f, 1.0f);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

}  // namespace eng::math
