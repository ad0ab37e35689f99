#pragma once

#include "engine/component_lists.hpp"
#include "engine/ui.hpp"

namespace lumi::vehicle {

// The on-screen driving controls come in two mirrored sets; the player's handedness
// (preference "leftrightcheck": "right" by default, or "left") picks the set that drives.
enum class HandSet { Right, Left };

enum class DriveRole { Gas, Brake, Left, Right, Handbrake, Gear };

// An on-screen pedal, steering or gear button. Held (by a finger, or by setHeld) is as if
// pressed. The gear button flips between first gear and reverse on each press.
class DriveButton : public Cloneable<DriveButton, Listed<DriveButton, HoldButton>> {
public:
    DriveRole role = DriveRole::Gas;
    HandSet set = HandSet::Right;

    DriveButton() = default;
    DriveButton(DriveRole r, HandSet s) : role(r), set(s) {}

    // Presses or lets go, telling the press and release bindings as a finger would.
    void setHeld(bool held);
    // True once for each press since the last call.
    bool takePress();

private:
    bool seen_ = false;
};

// A steering wheel turned by dragging round its centre; it springs back to the centre when
// let go. Its object turns with it (about its local z, clockwise on screen for a right turn).
class SteeringWheel : public Cloneable<SteeringWheel, Listed<SteeringWheel, Control>> {
public:
    HandSet set = HandSet::Right;
    float maxAngleDeg = 270.f;     // each way
    float returnSpeedDeg = 720.f;  // per second, when let go

    SteeringWheel() = default;
    explicit SteeringWheel(HandSet s) : set(s) {}

    float angle() const { return angle_; }  // degrees, positive to the right
    float value() const { return maxAngleDeg > 0.f ? angle_ / maxAngleDeg : 0.f; }  // -1..1
    void setAngle(float degrees);
    // Held, it stays where it is instead of springing back.
    void setHeld(bool held) { pressed_ = held; }
    bool held() const { return pressed_; }
    // Springs back while not held; called once a frame by the vehicle controller.
    void update(float dt);

    void pointerDown(Engine&, const Rect& rect, Vec2 p) override;
    void pointerDrag(Engine&, const Rect& rect, Vec2 p) override;
    void pointerUp(Engine&, const Rect&, Vec2, bool) override { pressed_ = false; }

private:
    static float bearing(const Rect& rect, Vec2 p);
    float angle_ = 0.f;
    float grab_ = 0.f;
};

}  // namespace lumi::vehicle
