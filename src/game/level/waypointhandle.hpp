#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/physics/character_mover.hpp"
#include "engine/script.hpp"
#include "platform/vehicle/moving_hazard.hpp"

namespace lumi {

// A walker: goes from point to point on its own character mover, pausing at each, turning
// smoothly towards where it goes. With `loop` it starts again at the first point after the
// last; without, it stands still at the last.
class waypointhandle : public Cloneable<waypointhandle, Script>, public vehicle::MovingHazard {
public:
    std::vector<Vec3> waypoint;  // world points; the height is ignored
    float patrolSpeed = 3.f;
    bool loop = true;
    float dampingLook = 6.f;
    float pauseDuration = 0.f;  // seconds at each point
    float curTime = 0.f;        // game time of the arrival at the current point, 0 before
    int currentWaypoint = 0;
    Ref<CharacterMover> character;

    static constexpr float kArrived = 0.5f;  // metres from a point that count as there

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    const Object& hazardBody() const override { return object(); }
    Mat4 poseAhead(float seconds) const override;
    std::vector<Mat4> sweepPoses() const override;
    bool settled() const override;

protected:
    void started() override;
    void frame() override;

private:
    Mat4 at(Vec3 position) const;
};

}  // namespace lumi
