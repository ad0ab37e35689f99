#include "game/garage/cameraMovingScript_menu.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/input.hpp"

namespace lumi {

const OpTable& cameraMovingScript_menu::table() {
    static const OpTable t("cameraMovingScript_menu", {op("Init", &cameraMovingScript_menu::Init)});
    return t;
}

float cameraMovingScript_menu::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    return std::clamp(angle, min, max);
}

void cameraMovingScript_menu::Init() {
    Object& cam = object();
    if (!target) {
        Object& made = engine().activeScene()->create("Cam Target");
        made.setPosition(cam.position() + cam.forward() * distance);
        target = &made;
    }
    // The view need not be centred on the target (the follow camera frames it off centre):
    // the distance is taken along the view and the pan offset takes up the rest, so taking
    // over moves nothing. Centred, this is the plain distance with no offset.
    const Vec3 forward = cam.forward();
    distance = glm::dot(target->position() - cam.position(), forward);
    if (distance < minDistance) distance = glm::length(cam.position() - target->position());
    targetOffset = target->position() - (cam.position() + forward * distance);
    currentDistance = desiredDistance = distance;
    position = cam.position();
    rotation = currentRotation = desiredRotation = cam.rotation();
    // Signed angles, so taking over from the follow camera turns nothing: the unsigned
    // angles to world right and up would flip any view from the left or from below.
    const Vec3 euler = eulerFromQuat(cam.rotation());
    const float pitch = euler.x > 180.f ? euler.x - 360.f : euler.x;
    xDeg = euler.y;
    yDeg = ClampAngle(pitch, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
}

void cameraMovingScript_menu::lateFrame() {
    const long now = clock().frameCount();
    if (now - lastStep_ > 1) Init();
    lastStep_ = now;

    Object& cam = object();
    const Input& in = input();
    const float dt = deltaTime();
    const auto& touches = in.touches();
    // A finger on the interface belongs to the interface.
    const auto free = [&](Vec2 p) { return engine().ui().controlAt(p) == nullptr; };
    if (touches.size() == 2) {
        const Touch &a = touches[0], &b = touches[1];
        const float before = glm::length((a.position - a.delta) - (b.position - b.delta));
        const float apart = glm::length(a.position - b.position);
        desiredDistance +=
            (before - apart) * dt * zoomRate * kPinchFactor * std::abs(desiredDistance);
    } else if (touches.size() == 1 && touches[0].phase == TouchPhase::Moved &&
               free(touches[0].position)) {
        const Vec2 d = touches[0].delta;
        xDeg += d.x * xSpeed * kTurnFactor;
        yDeg -= d.y * ySpeed * kTurnFactor;
        yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    }
    desiredRotation = quatFromEuler(Vec3(yDeg, xDeg, 0.f));
    currentRotation = cam.rotation();
    const float ease = std::clamp(dt * zoomDampening, 0.f, 1.f);
    rotation = glm::normalize(glm::lerp(currentRotation, desiredRotation, ease));
    cam.setRotation(rotation);

    const Vec2 mouse = in.mousePosition();
    if (in.mouseButtonDown(1)) {
        FirstPosition = Vec3(mouse, 0.f);
        lastOffset = targetOffset;
    }
    if (in.mouseButton(1)) {
        SecondPosition = Vec3(mouse, 0.f);
        delta = SecondPosition - FirstPosition;
        // Screen y runs down; dragging up lifts the view.
        targetOffset =
            lastOffset + cam.right() * delta.x * kPanFactor - cam.up() * delta.y * kPanFactor;
    }
    desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
    currentDistance = glm::mix(currentDistance, desiredDistance, ease);
    if (!target) return;
    position = target->position() - (rotation * kForward) * currentDistance - targetOffset;
    cam.setPosition(position);
}

}  // namespace lumi
