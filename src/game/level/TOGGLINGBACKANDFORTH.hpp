#pragma once

#include "engine/script.hpp"
#include "platform/vehicle/moving_hazard.hpp"

namespace lumi {

// A slider: the object runs back and forth along its local x, from where it stands to `range`
// beyond, at `unitsPerSecond`, on the game's clock.
class TOGGLINGBACKANDFORTH : public Cloneable<TOGGLINGBACKANDFORTH, Script>,
                             public vehicle::MovingHazard {
public:
    float min = 0.f;  // local x range, set at start
    float max = 0.f;
    float range = 30.f;
    float unitsPerSecond = 20.f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    const Object& hazardBody() const override { return object(); }
    Mat4 poseAhead(float seconds) const override;
    std::vector<Mat4> sweepPoses() const override;

protected:
    void started() override;
    void frame() override;

private:
    float xAt(double time) const;
    Mat4 poseAt(float x) const;
};

}  // namespace lumi
