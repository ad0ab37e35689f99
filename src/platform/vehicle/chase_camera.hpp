#pragma once

#include "engine/script.hpp"

namespace lumi::vehicle {

// Sits on a camera object and follows the player vehicle from behind and above, easing
// after it. Whatever solid stands between the car and the camera's place pulls the camera in
// along that line, at once, so that it never looks from inside or behind a wall; once clear
// it eases back out. Switched off (Script::setEnabled(false)) it stays where it is.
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

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void lateFrame() override;

private:
    ObjectId following_ = 0;
    Vec3 heading_{0.f, 0.f, 1.f};
    Vec3 free_{0.f};     // where it would be with nothing in the way
    float reach_ = 0.f;  // how far from the pivot it may be, eased out after a pull-in
};

}  // namespace lumi::vehicle
