#include "platform/vehicle/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"

namespace lumi::vehicle {

namespace {
constexpr float kSteerMargin = 0.85f;  // of full lock planned with, for the rest of the range
constexpr float kBoundsMargin = 15.f;  // metres round start and goal the route may use
}  // namespace

Autopilot::Autopilot(Engine& engine) : engine_(engine) {}

Autopilot::~Autopilot() {
    if (listening_) engine_.physics().removeStepListener(*this);
}

CarShape Autopilot::shapeOf(const CarDesign& design) {
    const auto wheels = Car::wheelsOf(design);
    float front = 0.f, rear = 0.f;
    int fronts = 0, rears = 0;
    for (const WheelSpec& w : wheels) {
        if (w.steered) {
            front += w.hub.z;
            ++fronts;
        } else {
            rear += w.hub.z;
            ++rears;
        }
    }
    front = fronts ? front / fronts : 1.f;
    rear = rears ? rear / rears : -1.f;
    CarShape shape;
    shape.length = design.bodySize.z;
    shape.width = design.bodySize.x;
    shape.wheelbase = std::max(0.5f, front - rear);
    shape.rearAxleToCentre = -rear;  // the car's origin is the footprint's centre
    shape.maxSteer = glm::radians(design.maxSteerDeg) * kSteerMargin;
    return shape;
}

Pose2 Autopilot::poseOf(const Object& object) {
    const Vec3 p = object.position();
    const Vec3 f = object.forward();
    return {{p.x, p.z}, std::atan2(f.x, f.z)};
}

std::vector<Obstacle> Autopilot::obstaclesFor(const Car& car) const {
    const Object& self = car.object();
    const float ground = self.position().y;
    const float top = ground + car.design().bodyCentre.y + 0.5f * car.design().bodySize.y;
    std::vector<Obstacle> out;
    for (const ColliderShape& s : engine_.physics().colliders()) {
        if (s.trigger || s.bodyObject == &self || s.object->isDescendantOf(self)) continue;
        // The ground and kerbs below the body pass under it; signs overhead pass over it.
        if (s.aabbMax.y < ground + 0.05f || s.aabbMin.y > top) continue;
        const Vec3 up = s.rotation * kUp;
        if (up.y > 0.99f) {
            const Vec3 f = s.rotation * kForward;
            out.push_back({{s.centre.x, s.centre.z},
                           {s.halfExtents.x, s.halfExtents.z},
                           std::atan2(f.x, f.z)});
        } else {  // tilted: its box on the ground
            const Vec3 c = 0.5f * (s.aabbMin + s.aabbMax), h = 0.5f * (s.aabbMax - s.aabbMin);
            out.push_back({{c.x, c.z}, {h.x, h.z}, 0.f});
        }
    }
    return out;
}

Car* Autopilot::car() const {
    Car* c = car_;
    return c && !c->object().destroyPending() ? c : nullptr;
}

void Autopilot::start(Car& car, const ParkingTarget& target) {
    stop();
    car_ = car;
    target_ = target;
    shape_ = shapeOf(car.design());
    follower_ = PathFollower(shape_, tuning);
    plans_ = 0;
    gearChosen_ = false;
    if (!plan(car)) return;
    status_ = Status::Driving;
    engine_.physics().addStepListener(*this, -1);  // before the cars take their inputs
    listening_ = true;
}

void Autopilot::stop() {
    if (listening_) engine_.physics().removeStepListener(*this);
    listening_ = false;
    if (Car* c = car(); c && status_ == Status::Driving) c->setVirtualInput({});
    status_ = Status::Idle;
    reason_.clear();
}

void Autopilot::finish(Status status, std::string reason) {
    status_ = status;
    reason_ = std::move(reason);
    if (status != Status::Arrived && listening_) {
        engine_.physics().removeStepListener(*this);
        listening_ = false;
    }
    if (Car* c = car()) {
        // Parked: keep the brakes on. Given up: let go.
        c->setVirtualInput(status == Status::Arrived ? DriveInput{0.f, 1.f, 0.f, false}
                                                     : DriveInput{});
    }
    if (status_ == Status::NoPath) engine_.log().info("autopilot: {}", reason_);
}

bool Autopilot::plan(Car& car) {
    if (plans_ >= maxPlans) {
        finish(Status::NoPath, "gave up after " + std::to_string(plans_) + " plans");
        return false;
    }
    ++plans_;
    PlanRequest req;
    req.start = poseOf(car.object());
    req.goal = target_.pose;
    req.car = shape_;
    req.obstacles = obstaclesFor(car);
    req.goalEitherDirection = target_.eitherDirection;
    req.goalPositionTolerance = tuning.goalPositionTolerance;
    req.goalHeadingTolerance = tuning.goalHeadingTolerance;
    req.boundsMin = glm::min(req.start.position, req.goal.position) - glm::vec2(kBoundsMargin);
    req.boundsMax = glm::max(req.start.position, req.goal.position) + glm::vec2(kBoundsMargin);
    PlanResult result = planPath(req);
    if (!result.found) {
        finish(Status::NoPath, result.failure.empty() ? "no path" : result.failure);
        return false;
    }
    route_ = std::move(result.points);
    follower_.setPath(route_);
    stuckFor_ = 0.f;
    return true;
}

void Autopilot::gear(Car& car, bool reverse) {
    if (gearChosen_ && reverse == reverse_) return;
    gearChosen_ = true;
    reverse_ = reverse;
    if (selectGear) {
        selectGear(reverse);
    } else {
        car.setNeutral(false);
        car.changeGear(reverse ? Car::kReverse : 0);
    }
}

void Autopilot::physicsStep(float dt) {
    Car* c = car();
    if (!c) {
        finish(Status::Idle, "the car is gone");
        return;
    }
    if (status_ != Status::Driving) return;
    const float speed = c->forwardSpeed();
    const DriveCommand cmd = follower_.update({poseOf(c->object()), speed}, dt);
    if (cmd.done) {
        finish(Status::Arrived, {});
        return;
    }
    stuckFor_ = cmd.throttle > 0.2f && std::abs(speed) < 0.05f ? stuckFor_ + dt : 0.f;
    if (follower_.offTrack() || stuckFor_ > stuckSeconds) {
        c->setVirtualInput({0.f, 1.f, 0.f, false});
        if (!plan(*c)) return;
        return;
    }
    gear(*c, cmd.reverseGear);
    // Until the gearbox answers (a lever takes its time), hold the car.
    const bool inGear = !c->neutral() && (c->gear() == Car::kReverse) == cmd.reverseGear;
    const float steer = std::clamp(
        cmd.steer * shape_.maxSteer / glm::radians(std::max(1.f, c->design().maxSteerDeg)), -1.f,
        1.f);
    if (!inGear) {
        c->setVirtualInput({0.f, 1.f, steer, false});
        return;
    }
    c->setVirtualInput({cmd.throttle, cmd.brake, steer, cmd.handbrake});
}

}  // namespace lumi::vehicle
