#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/world.hpp"
#include "engine/script.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/path_follower.hpp"
#include "platform/vehicle/path_planner.hpp"

namespace lumi {
class Engine;
}

namespace lumi::vehicle {

// Where to park: the bay's centre and heading on the ground plane.
struct ParkingTarget {
    Pose2 pose;
    bool eitherDirection = true;  // nose in or tail in
};

// Parks a car by itself: plans a route round the solid colliders of the course, then works
// the car's pedals and steering each physics step, as a player would (the car's control gate
// and gearbox still apply). Replans when it strays from the route or gets stuck.
class Autopilot : public StepListener {
public:
    enum class Status { Idle, Driving, Arrived, NoPath };

    explicit Autopilot(Engine& engine);
    ~Autopilot() override;
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // How the gear is chosen (the level moves its on-screen lever); by default the car's own
    // gearbox is set to first or reverse.
    std::function<void(bool reverse)> selectGear;
    float stuckSeconds = 3.f;  // no progress this long under throttle: plan again
    int maxPlans = 8;          // plans tried before giving up
    FollowerTuning tuning;

    void start(Car& car, const ParkingTarget& target);
    // Lets go of the controls; the car keeps its gear.
    void stop();

    Status status() const { return status_; }
    // Why there is no path (the planner's reason), or what went wrong.
    const std::string& reason() const { return reason_; }
    int plansMade() const { return plans_; }
    const std::vector<PathPoint>& route() const { return route_; }

    // The planner's view of a car, of its pose, and of what stands in its way: footprints of
    // the solid colliders that reach up into the car's height.
    static CarShape shapeOf(const CarDesign& design);
    static Pose2 poseOf(const Object& object);
    std::vector<Obstacle> obstaclesFor(const Car& car) const;

    void physicsStep(float dt) override;

private:
    Car* car() const;
    bool plan(Car& car);
    void finish(Status status, std::string reason);
    void gear(Car& car, bool reverse);

    Engine& engine_;
    Ref<Car> car_;
    ParkingTarget target_;
    Status status_ = Status::Idle;
    std::string reason_;
    std::vector<PathPoint> route_;
    PathFollower follower_{CarShape{}};
    CarShape shape_;
    int plans_ = 0;
    bool reverse_ = false;
    bool gearChosen_ = false;
    float stuckFor_ = 0.f;
    bool listening_ = false;
};

}  // namespace lumi::vehicle
