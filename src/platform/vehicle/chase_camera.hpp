#pragma once

#include "engine/script.hpp"

namespace lumi::vehicle {

// Sits on a camera object and follows the player vehicle from behind and above, easing
// after it. When something solid stands between the car and the camera's place it first
// climbs (a steeper boom over the obstacle, so the road ahead stays in view), and whatever
// still stands in the way pulls it in along the line to the car, at once, so that it never
// looks from inside or behind a wall; once clear it eases back down and out. Switched off
// (Script::setEnabled(false)) it stays where it is.
class ChaseCamera : public Cloneable<ChaseCamera, Script> {
public:
    Ref<Object> target;  // followed instead of the player vehicle when set
    float distance = 6.5f;
    float height = 3.2f;
    float lookHeight = 0.9f;  // the point it looks at, and swings round, above the car
    float lookAhead = 2.5f;   // looks past the car, so the road ahead takes more of the view
    float followRate = 6.f;   // how quickly it closes on its place, per second
    float turnRate = 3.f;     // how quickly it swings round behind a turning car
    float clearance = 0.35f;  // the room kept round the lens (well over the near clip)
    float releaseRate = 2.f;  // how quickly it eases back out once clear, per second
    float climbRate = 3.f;    // how quickly it swings up or down to a new boom, per second
    // Steeper booms tried in turn when the usual one is blocked, degrees above the horizon.
    static constexpr float kClimbs[] = {35.f, 50.f, 65.f, 80.f};
    // A boom counts as clear when this share of it is free: nearly all, so that it does not
    // settle with its lens against the top of a wall.
    static constexpr float kClearShare = 0.98f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void lateFrame() override;

private:
    ObjectId following_ = 0;
    Vec3 heading_{0.f, 0.f, 1.f};
    float climb_ = 0.f;  // radians the boom stands above its usual angle
    Vec3 free_{0.f};     // where it would be with nothing in the way
    float reach_ = 0.f;  // how far from the pivot it may be, eased out after a pull-in
};

}  // namespace lumi::vehicle
