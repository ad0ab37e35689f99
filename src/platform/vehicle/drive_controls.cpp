/*
 * Turns finger input into driving values: a button that reports each change of state once, and a
 * wheel whose angle is summed from small drag steps.
 */
#include "platform/vehicle/drive_controls.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"

namespace lumi::vehicle {

void DriveButton::setHeld(bool held) {
    if (held == pressed_) return;
    pressed_ = held;
    if (held) {
        onPress.invoke(engine());
    } else {
        onRelease.invoke(engine());
    }
}

bool DriveButton::takePress() {
    // A press held over several calls counts once; a call that finds the button up arms it again.
    const bool fresh = pressed_ && !seen_;
    seen_ = pressed_;
    return fresh;
}

void SteeringWheel::setAngle(float degrees) {
    angle_ = std::clamp(degrees, -maxAngleDeg, maxAngleDeg);
    object().localRotation = glm::angleAxis(glm::radians(-angle_), kForward);
}

void SteeringWheel::update(float dt) {
    if (pressed_ || angle_ == 0.f) return;
    // At 720 degrees a second and a dt of 1/60 the step is 12: from 20 the wheel goes to 8, then
    // straight to 0 without swinging past.
    const float step = returnSpeedDeg * dt;
    setAngle(std::abs(angle_) <= step ? 0.f : angle_ - std::copysign(step, angle_));
}

// Degrees round the rect's centre: 0 straight up, growing clockwise on screen (y is down).
float SteeringWheel::bearing(const Rect& rect, Vec2 p) {
    const Vec2 d = p - rect.center();
    return glm::degrees(std::atan2(d.x, -d.y));
}

void SteeringWheel::pointerDown(Engine&, const Rect& rect, Vec2 p) {
    pressed_ = true;
    grab_ = bearing(rect, p);
}

void SteeringWheel::pointerDrag(Engine&, const Rect& rect, Vec2 p) {
    if (!pressed_) return;
    const float now = bearing(rect, p);
    // Crossing straight down makes the bearing jump: from 170 to -170 reads as -340, which wraps
    // to a turn of 20.
    float delta = now - grab_;
    while (delta > 180.f) delta -= 360.f;
    while (delta < -180.f) delta += 360.f;
    grab_ = now;
    setAngle(angle_ + delta);
}

}  // namespace lumi::vehicle
