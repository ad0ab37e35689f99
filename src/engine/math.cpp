/*
 * Converts between Euler angles in degrees and quaternions, both ways in yaw, pitch, roll order.
 */
#include "engine/math.hpp"

#include <cmath>

namespace lumi {

Quat quatFromEuler(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat yaw = glm::angleAxis(r.y, kUp);
    const Quat pitch = glm::angleAxis(r.x, kRight);
    const Quat roll = glm::angleAxis(r.z, kForward);
    return glm::normalize(yaw * pitch * roll);
}

Vec3 eulerFromQuat(Quat q) {
    // Inverse of yaw * pitch * roll (Y, then X, then Z), degrees in [0, 360).
    const Mat4 m = glm::mat4_cast(glm::normalize(q));
    // Rounding can push the value just past 1, where asin gives NaN.
    const float sinPitch = glm::clamp(-m[2][1], -1.f, 1.f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::abs(sinPitch) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // With pitch near 90 degrees up or down, yaw and roll share an axis, so yaw takes the
        // whole turn.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.f);
        if (deg < 0.f) deg += 360.f;
        // A tiny negative such as -0.0001 wraps to about 359.9999 and reads as 0.
        if (deg >= 359.9995f) deg = 0.f;
        return deg;
    };
    return {wrap(glm::degrees(pitch)), wrap(glm::degrees(yaw)), wrap(glm::degrees(roll))};
}

}  // namespace lumi
