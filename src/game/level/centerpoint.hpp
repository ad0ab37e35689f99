#pragma once

#include "engine/script.hpp"
#include "game/level/level_support.hpp"
#include "platform/vehicle/moving_hazard.hpp"

namespace lumi {

// A swing arm: the object turns about its depth axis up to -90 degrees, waits, and turns back,
// each phase `randomcheck1` seconds long (picked from 5 to 9 at start unless the course sets it).
// The arm lies along the object's -x, so 0 degrees is across the lane and 90 is upright.
class centerpoint : public Cloneable<centerpoint, Script>, public vehicle::MovingHazard {
public:
    float aa = 0.f;        // angle, degrees
    bool onetime = false;  // swinging back
    int randomcheck1 = 0;  // seconds per phase; 0 picks one at start
    float degreesPerSecond = 1.f * level::kPropFrameRate;  // a degree a frame at 60 fps

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    const Object& hazardBody() const override { return object(); }
    Mat4 poseAhead(float seconds) const override;
    std::vector<Mat4> sweepPoses() const override;

protected:
    void started() override;
    void frame() override;

private:
    Mat4 poseAt(float angle) const;
    double nextFlip_ = 0.0;  // game time the phase changes
};

}  // namespace lumi
