#pragma once

#include "engine/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/script.hpp"
#include "game/level/level_support.hpp"
#include "platform/vehicle/moving_hazard.hpp"

namespace lumi {

// A barrier across the lane beyond a stop line. Sits on the barrier's trigger volume: a body
// entering it after the car crossed the stop line opens the arm 2 s later (the next such stop
// closes it again), and the volume then stays deaf for 6 s. The arm slides along its local
// height between `startpoint` (closed) and `endpoint` (open).
class moveup : public Cloneable<moveup, Script>, public vehicle::MovingHazard {
public:
    Ref<Object> arm;  // the part that slides; the barrier's own object when unset
    float startpoint = 0.f;
    float endpoint = 2.2f;
    float incriease_zxis = 0.01f;  // per frame at 60 frames a second
    float yxix = 0.f;
    bool moveupbool = true;
    int downmove = 0;  // 0 still, 1 opening, 2 closing
    bool onetime = false;

    static constexpr float kToggleDelay = 2.f;  // from the entry to the arm's move
    static constexpr float kDeafSeconds = 6.f;  // the volume ignores entries this long

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void toggle();
    void listenagain();

    void triggerEntered(Object& other) override;

    const Object& hazardBody() const override;
    Mat4 poseAhead(float seconds) const override;
    std::vector<Mat4> sweepPoses() const override;
    // The car waits in the volume, or the barrier would never hear it.
    float waitShort() const override { return 1.f; }

protected:
    void started() override;
    void frame() override;

private:
    Object& slider() const;
    float speed() const { return incriease_zxis * level::kPropFrameRate; }
    Mat4 poseAt(float y) const;
    double toggleAt_ = -1.0;  // game time of the pending toggle
};

}  // namespace lumi
