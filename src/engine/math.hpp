#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace lumi {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // linear RGBA, 0..1

// The world is y-up; a yaw of 0 faces +z, so forward is +z and right is +x.
inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

// Euler angles in degrees, applied as yaw (y), then pitch (x), then roll (z).
Quat quatFromEuler(Vec3 degrees);
Vec3 eulerFromQuat(Quat q);

namespace colors {
inline constexpr Color kSelected{0.f, 1.f, 0.f, 1.f};
inline constexpr Color kUnselected{0.5f, 0.5f, 0.5f, 1.f};
inline constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};
inline constexpr Color kBlack{0.f, 0.f, 0.f, 1.f};
inline constexpr Color kClear{0.f, 0.f, 0.f, 0.f};
}  // namespace colors

}  // namespace lumi
