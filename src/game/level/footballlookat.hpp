#pragma once

#include "engine/script.hpp"
#include "game/level/level_support.hpp"
#include "platform/vehicle/moving_hazard.hpp"

namespace lumi {

// A thrown ball: flies straight at the car until it is within 25 units, then stops for good and
// is left to the physics (its body turns from kinematic to dynamic). One spawned that close
// never moves by itself.
class footballlookat : public Cloneable<footballlookat, Script>, public vehicle::MovingHazard {
public:
    Ref<Object> foot;                                    // the car, looked up by its tag
    bool onetime = false;                                // stopped
    float unitsPerSecond = 2.f * level::kPropFrameRate;  // two units a frame at 60 fps

    static constexpr float kStopDistance = 25.f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Until it stops its flight ends 25 units short of the car, never on it: the autopilot
    // plans round it once it is at rest.
    const Object& hazardBody() const override { return object(); }
    Mat4 poseAhead(float) const override { return object().worldMatrix(); }
    std::vector<Mat4> sweepPoses() const override;
    bool settled() const override { return onetime; }

protected:
    void frame() override;

private:
    void stop();
};

}  // namespace lumi
