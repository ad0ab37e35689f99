#pragma once

#include "engine/script.hpp"

namespace lumi::vehicle {

// Sits on a camera object and follows the player vehicle from behind and above, easing
// after it. Switched off (Script::setEnabled(false)) it stays where it is.
class ChaseCamera : public Cloneable<ChaseCamera, Script> {
public:
    Ref<Object> target;  // followed instead of the player vehicle when set
    float distance = 6.5f;
    float height = 2.6f;
    float lookHeight = 0.9f;
    float followRate = 6.f;  // how quickly it closes on its place, per second
    float turnRate = 3.f;    // how quickly it swings round behind a turning car

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void lateFrame() override;

private:
    ObjectId following_ = 0;
    Vec3 heading_{0.f, 0.f, 1.f};
};

}  // namespace lumi::vehicle
