#pragma once

#include <vector>

#include "engine/math.hpp"

namespace lumi {
class Object;
}

namespace lumi::vehicle {

// A part of a course that moves by a schedule of its own (a barrier arm, a swing arm, a walker):
// the autopilot plans its route round everything else and times its passage past these by
// reading where they will be.
class MovingHazard {
public:
    virtual ~MovingHazard() = default;
    // The object whose colliders (its own and its children's) move with it.
    virtual const Object& hazardBody() const = 0;
    // The world matrix of hazardBody() `seconds` from now, if nothing gets in its way.
    virtual Mat4 poseAhead(float seconds) const = 0;
    // World matrices of hazardBody() that between them cover every place it may reach.
    virtual std::vector<Mat4> sweepPoses() const = 0;
    // It will not move again by itself (a walker past its last point, a ball at rest): from
    // then on it is planned round like any other obstacle.
    virtual bool settled() const { return false; }
    // How far short of its sweep a car waits for it: a run-up, so that it can cross in a short
    // gap. A barrier, which the car itself opens, wants it close.
    virtual float waitShort() const { return 6.f; }
};

}  // namespace lumi::vehicle
