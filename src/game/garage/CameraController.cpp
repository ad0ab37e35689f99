#include "game/garage/CameraController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& CameraController::table() {
    static const OpTable t("CameraController", {});
    return t;
}

float CameraController::wrapOrbit(float angle, float by) {
    float a = angle + by;
    if (a > 360.f) a -= 360.f;
    if (a < 0.f) a += 360.f;
    return a;
}

void CameraController::created() {
    previousSmoothing = MovementSmoothing;
}

void CameraController::started() {
    prefs().setString(keys::kSunroofOk, keys::kNo);
    if (!CameraTarget) {
        Object& made = engine().activeScene()->create("Camera Target");
        CameraTarget = &made;
        dummyTarget = &made;
    }
}

void CameraController::readInput() {
    const Input& in = input();
    float wheel = in.scroll();
    // A pointer over the interface belongs to the interface.
    const auto free = [&](Vec2 p) { return engine().ui().controlAt(p) == nullptr; };
    const bool shift = in.key(Key::LeftShift) || in.key(Key::RightShift);
    const auto elevate = [&](float by) {
        ElevationAngle = std::clamp(ElevationAngle - by, MinElevationAngle, MaxElevationAngle);
    };
    if (shift || in.touchCount() > 0) {
        wheel *= 10.f;
        if (in.keyDown(Key::I)) CameraMode = Mode::Isometric;
        if (in.keyDown(Key::F)) CameraMode = Mode::Follow;
        if (in.keyDown(Key::S)) MovementSmoothing = !MovementSmoothing;
        const Vec2 m = in.mouseAxes();
        if (in.mouseButton(1) && free(in.mousePosition())) {
            if (std::abs(m.y) > 0.01f) elevate(m.y * MoveSensitivity);
            if (std::abs(m.x) > 0.01f)
                OrbitalAngle = wrapOrbit(OrbitalAngle, m.x * MoveSensitivity);
        }
        const auto& touches = in.touches();
        if (touches.size() == 1 && touches[0].phase == TouchPhase::Moved &&
            free(touches[0].position)) {
            const Vec2 d = touches[0].delta;
            if (std::abs(d.y) > 0.01f) elevate(d.y * 0.1f);
            if (std::abs(d.x) > 0.01f) OrbitalAngle = wrapOrbit(OrbitalAngle, d.x * 0.1f);
        }
        if (touches.size() == 2) {
            const Touch &a = touches[0], &b = touches[1];
            const float before = glm::length((a.position - a.delta) - (b.position - b.delta));
            const float zoom = before - glm::length(a.position - b.position);
            if (std::abs(zoom) > 0.01f)
                FollowDistance =
                    std::clamp(FollowDistance + zoom * 0.25f, MinFollowDistance, MaxFollowDistance);
        }
    }
    // The arrow keys orbit at any time: the menu has no other use for them.
    const float step = kKeyOrbitSpeed * deltaTime();
    if (in.key(Key::Up)) elevate(-step);
    if (in.key(Key::Down)) elevate(step);
    if (in.key(Key::Left)) OrbitalAngle = wrapOrbit(OrbitalAngle, -step);
    if (in.key(Key::Right)) OrbitalAngle = wrapOrbit(OrbitalAngle, step);
    if (std::abs(wheel) > 0.01f)
        FollowDistance =
            std::clamp(FollowDistance - wheel * 5.f, MinFollowDistance, MaxFollowDistance);
}

void CameraController::place() {
    Object* target = CameraTarget;
    if (!target) return;
    const Vec3 offset =
        quatFromEuler(Vec3(ElevationAngle, OrbitalAngle, 0.f)) * Vec3(0.f, 0.f, -FollowDistance);
    if (CameraMode == Mode::Follow) {
        desiredPosition = target->position() + target->rotation() * offset;
    } else if (CameraMode == Mode::Isometric) {
        desiredPosition = target->position() + offset;
    }
    Object& cam = object();
    if (MovementSmoothing && placed) {
        // A critically damped spring towards the desired place.
        const float time = std::max(MovementSmoothingValue * clock().fixedDeltaTime(), 1e-4f);
        const float omega = 2.f / time, x = omega * deltaTime();
        const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
        const Vec3 change = cam.position() - desiredPosition;
        const Vec3 temp = (currentVelocity + omega * change) * deltaTime();
        currentVelocity = (currentVelocity - omega * temp) * decay;
        cam.setPosition(desiredPosition + (change + temp) * decay);
    } else {
        cam.setPosition(desiredPosition);
    }
    placed = true;
    const Vec3 look = target->position();
    if (RotationSmoothing) {
        const Quat from = cam.rotation();
        cam.lookAt(look);
        cam.setRotation(glm::slerp(from, cam.rotation(),
                                   std::clamp(RotationSmoothingValue * deltaTime(), 0.f, 1.f)));
    } else {
        cam.lookAt(look);
    }
}

void CameraController::lateFrame() {
    readInput();
    place();
    prefs().setString(keys::kSunroofOk, ElevationAngle >= kSunroofElevation ? "yes" : "no");
}

}  // namespace lumi
