#pragma once

#include "engine/script.hpp"
#include "platform/vehicle/moving_hazard.hpp"

namespace lumi {

// A nodding part: the object tips about its local x from upright to `rot` degrees and back,
// at `rotSpeed` degrees a second. An upright arm along +y tips towards -z.
class maxirotation : public Cloneable<maxirotation, Script>, public vehicle::MovingHazard {
public:
    float rot = 90.f;       // amplitude, degrees
    float rotSpeed = 10.f;  // degrees per second
    float _tempTime = 0.f;  // running time

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    const Object& hazardBody() const override { return object(); }
    Mat4 poseAhead(float seconds) const override;
    std::vector<Mat4> sweepPoses() const override;

protected:
    void frame() override;

private:
    Mat4 poseAt(float angle) const;
};

}  // namespace lumi
