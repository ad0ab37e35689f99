#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/world.hpp"
#include "engine/script.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/moving_hazard.hpp"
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
// and gearbox still apply). Replans when it strays from the route or gets stuck. The moving
// parts of a course are left out of the plan: where the route crosses one's sweep the car
// waits short of it until it reads, from where the part will be, that it can drive through;
// a part that has come to rest on the route is planned round.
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
    // The course's moving parts; none when unset. Asked for when planning and twice a second.
    std::function<std::vector<const MovingHazard*>()> hazards;
    float hazardClearance = 0.3f;  // metres kept from a moving part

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
    // Colliders of the objects in `skip` (and below them) are left out.
    std::vector<Obstacle> obstaclesFor(const Car& car,
                                       const std::vector<const Object*>& skip = {}) const;
    // Whether the car waits for a moving part (for logs and tests).
    bool waiting() const { return waiting_; }

    void physicsStep(float dt) override;

private:
    // A moving part and its colliders' boxes in its own frame.
    struct Hazard {
        const MovingHazard* hazard = nullptr;
        Ref<Object> body;  // empty once the part is gone
        std::vector<std::pair<Mat4, Vec3>> boxes;
    };
    // Where the route meets a moving part's sweep: route points first .. last.
    struct Crossing {
        std::size_t hazard = 0;
        std::size_t first = 0, last = 0;
        bool clear = false;  // the last judgement: the car can drive through
    };
    Car* car() const;
    void gatherHazards(const Car& car);
    std::vector<Obstacle> hazardFootprint(const Hazard& h, const Mat4& pose) const;
    void findCrossings();
    void trackProgress(const Car& car);
    bool settledInTheWay() const;
    bool clearToCross(const Crossing& c, float speed) const;
    // The most the car may go now to stop short of the next crossing it may not enter yet;
    // negative when nothing holds it.
    float holdSpeed(float speed);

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
    std::vector<Hazard> hazards_;
    std::vector<Crossing> crossings_;
    std::vector<float> along_;   // arc length of the route at each point
    std::vector<float> speeds_;  // the follower's planned speed at each point
    std::size_t progress_ = 0;   // route point nearest the car
    float sinceHazards_ = 0.f;   // seconds since the hazards were last gathered
    float sinceJudged_ = 1.f;    // seconds since the next crossing was last judged
    bool waiting_ = false;
    float groundY_ = 0.f, topY_ = 0.f;  // the car's height band
};

}  // namespace lumi::vehicle
