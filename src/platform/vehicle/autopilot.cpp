#include "platform/vehicle/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"

namespace lumi::vehicle {

namespace {
constexpr float kSteerMargin = 0.85f;   // of full lock planned with, for the rest of the range
constexpr float kBoundsMargin = 15.f;   // metres round start and goal the route may use
constexpr float kHazardRefresh = 0.5f;  // seconds between looks at the moving parts
constexpr float kJudgeEvery = 0.1f;     // seconds between judgements of the next crossing
constexpr float kLookAhead = 14.f;      // metres before a crossing where judging starts
constexpr float kJudgeHorizon = 9.f;    // seconds ahead a crossing is judged over
constexpr float kJudgeStep = 0.1f;
constexpr float kModelAccel = 1.8f;  // m/s^2 the car is counted on to gather speed
constexpr float kHoldDecel = 2.5f;   // m/s^2 of braking towards the hold point

// The ground-plane boxes of a box collider that reach into the height band [ground, top]: an
// upright box as itself, a tilted one by its upright bounds, or with `slices` cut along its
// longest side into short pieces so that a slanting arm covers only the ground it overhangs.
void appendFootprint(Vec3 centre, Quat rotation, Vec3 half, float ground, float top, bool slices,
                     std::vector<Obstacle>& out) {
    const glm::mat3 rot = glm::mat3_cast(rotation);
    const Vec3 up = rot * kUp;
    if (up.y > 0.99f) {
        const float reach = glm::dot(glm::abs(glm::transpose(rot)[1]), half);
        if (centre.y + reach < ground + 0.05f || centre.y - reach > top) return;
        const Vec3 f = rot * kForward;
        out.push_back({{centre.x, centre.z}, {half.x, half.z}, std::atan2(f.x, f.z)});
        return;
    }
    const int axis = half.x >= half.y && half.x >= half.z ? 0 : (half.y >= half.z ? 1 : 2);
    const int pieces =
        slices ? std::clamp(static_cast<int>(std::ceil(half[axis] / 0.25f)), 1, 64) : 1;
    Vec3 piece = half;
    piece[axis] = half[axis] / static_cast<float>(pieces);
    const Vec3 reach =
        glm::abs(rot[0]) * piece.x + glm::abs(rot[1]) * piece.y + glm::abs(rot[2]) * piece.z;
    for (int i = 0; i < pieces; ++i) {
        const float at = -half[axis] + piece[axis] * (2.f * static_cast<float>(i) + 1.f);
        const Vec3 c = centre + rot[axis] * at;
        if (c.y + reach.y < ground + 0.05f || c.y - reach.y > top) continue;
        out.push_back({{c.x, c.z}, {reach.x, reach.z}, 0.f});
    }
}

bool within(const Object& o, const std::vector<const Object*>& parts) {
    for (const Object* p : parts)
        if (&o == p || o.isDescendantOf(*p)) return true;
    return false;
}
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

std::vector<Obstacle> Autopilot::obstaclesFor(const Car& car,
                                              const std::vector<const Object*>& skip) const {
    const Object& self = car.object();
    const float ground = self.position().y;
    const float top = ground + car.design().bodyCentre.y + 0.5f * car.design().bodySize.y;
    std::vector<Obstacle> out;
    for (const ColliderShape& s : engine_.physics().colliders()) {
        if (s.trigger || s.bodyObject == &self || s.object->isDescendantOf(self)) continue;
        if (!skip.empty() && within(*s.object, skip)) continue;
        // The ground and kerbs below the body pass under it; signs overhead pass over it.
        appendFootprint(s.centre, s.rotation, s.halfExtents, ground, top, false, out);
    }
    return out;
}

void Autopilot::gatherHazards(const Car& car) {
    hazards_.clear();
    sinceHazards_ = 0.f;
    if (!hazards) return;
    const Object& self = car.object();
    groundY_ = self.position().y;
    topY_ = groundY_ + car.design().bodyCentre.y + 0.5f * car.design().bodySize.y;
    for (const MovingHazard* m : hazards()) {
        Hazard h;
        h.hazard = m;
        h.body = const_cast<Object*>(&m->hazardBody());
        hazards_.push_back(std::move(h));
    }
    if (hazards_.empty()) return;
    std::vector<const Object*> bodies;
    bodies.reserve(hazards_.size());
    for (const Hazard& h : hazards_)
        if (h.body) bodies.push_back(h.body.get());
    for (const ColliderShape& s : engine_.physics().colliders(bodies)) {
        if (s.trigger) continue;
        for (Hazard& h : hazards_) {
            const Object& body = *h.body;
            if (s.object != &body && !s.object->isDescendantOf(body)) continue;
            const Mat4 world = glm::translate(Mat4(1.f), s.centre) * glm::mat4_cast(s.rotation);
            h.boxes.push_back({glm::inverse(body.worldMatrix()) * world, s.halfExtents});
            break;
        }
    }
}

std::vector<Obstacle> Autopilot::hazardFootprint(const Hazard& h, const Mat4& pose) const {
    std::vector<Obstacle> out;
    for (const auto& [relative, half] : h.boxes) {
        const Mat4 m = pose * relative;
        const glm::mat3 r(glm::normalize(Vec3(m[0])), glm::normalize(Vec3(m[1])),
                          glm::normalize(Vec3(m[2])));
        appendFootprint(Vec3(m[3]), glm::quat_cast(r), half, groundY_, topY_, true, out);
    }
    return out;
}

void Autopilot::findCrossings() {
    crossings_.clear();
    along_.assign(route_.size(), 0.f);
    for (std::size_t i = 1; i < route_.size(); ++i)
        along_[i] = along_[i - 1] + glm::length(route_[i].position - route_[i - 1].position);
    for (std::size_t k = 0; k < hazards_.size(); ++k) {
        const Hazard& h = hazards_[k];
        if (!h.body || h.hazard->settled()) continue;
        std::vector<Obstacle> sweep;
        for (const Mat4& pose : h.hazard->sweepPoses()) {
            auto part = hazardFootprint(h, pose);
            sweep.insert(sweep.end(), part.begin(), part.end());
        }
        if (sweep.empty()) continue;
        bool inside = false;
        for (std::size_t i = 0; i < route_.size(); ++i) {
            const bool hit = poseCollides(shape_, {route_[i].position, route_[i].heading}, sweep,
                                          hazardClearance);
            if (hit && !inside) crossings_.push_back({k, i, i, false});
            if (hit) crossings_.back().last = i;
            inside = hit;
        }
    }
    std::sort(crossings_.begin(), crossings_.end(),
              [](const Crossing& a, const Crossing& b) { return a.first < b.first; });
}

void Autopilot::trackProgress(const Car& car) {
    if (route_.empty()) return;
    const Vec2 at = poseOf(car.object()).position;
    // Forward from where it was, a few metres at most: a route that doubles back passes some
    // places twice.
    std::size_t best = progress_;
    float bestD = glm::length(route_[progress_].position - at);
    for (std::size_t i = progress_ + 1; i < route_.size() && along_[i] < along_[progress_] + 4.f;
         ++i) {
        const float d = glm::length(route_[i].position - at);
        if (d < bestD) bestD = d, best = i;
    }
    progress_ = best;
}

bool Autopilot::settledInTheWay() const {
    for (const Hazard& h : hazards_) {
        if (!h.body || !h.hazard->settled()) continue;
        const auto box = hazardFootprint(h, h.body->worldMatrix());
        for (std::size_t i = progress_; i < route_.size(); ++i)
            if (poseCollides(shape_, {route_[i].position, route_[i].heading}, box, 0.f))
                return true;
    }
    return false;
}

bool Autopilot::clearToCross(const Crossing& c, float speed) const {
    const Hazard& h = hazards_[c.hazard];
    if (!h.body) return true;
    const float begin = along_[c.first], end = along_[c.last];
    float s = along_[progress_], v = std::abs(speed);
    std::size_t at = progress_;
    for (float t = 0.f; t <= kJudgeHorizon; t += kJudgeStep) {
        // As the follower means to drive: up to its speed for the curve or stop ahead.
        while (at + 1 < along_.size() && along_[at + 1] <= s) ++at;
        v = std::min(speeds_[at] + 0.2f, v + kModelAccel * kJudgeStep);
        // Where the car may be by then, counted generously either way.
        const float slack = 0.4f + 0.25f * t;
        if (s - slack > end) return true;
        if (s + slack >= begin) {
            const auto box = hazardFootprint(h, h.hazard->poseAhead(t));
            if (!box.empty()) {
                for (std::size_t i = c.first; i <= c.last; ++i) {
                    if (along_[i] < s - slack || along_[i] > s + slack) continue;
                    if (poseCollides(shape_, {route_[i].position, route_[i].heading}, box,
                                     hazardClearance)) {
                        return false;
                    }
                }
            }
        }
        s += v * kJudgeStep;
    }
    return false;  // not through within the horizon
}

float Autopilot::holdSpeed(float speed) {
    for (Crossing& c : crossings_) {
        if (c.last < progress_) continue;
        // One that has come to rest is planned round like the rest of the course.
        const Hazard& h = hazards_[c.hazard];
        if (!h.body || h.hazard->settled()) continue;
        if (progress_ >= c.first) return -1.f;  // in it: best to carry on through
        const float toEntry = along_[c.first] - along_[progress_];
        const float toHold = toEntry - h.hazard->waitShort();
        if (toHold > kLookAhead) return -1.f;
        // Judged again and again on the way: the car and the part both drift from the plan.
        if (sinceJudged_ >= kJudgeEvery) {
            sinceJudged_ = 0.f;
            c.clear = clearToCross(c, speed);
        }
        if (c.clear) return -1.f;
        // Not clear: wait at the hold point, or, once past it, short of the sweep.
        const float room = toHold > 0.f ? toHold : toEntry - 0.3f;
        return std::sqrt(2.f * kHoldDecel * std::max(0.f, room));
    }
    return -1.f;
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
    gatherHazards(car);
    std::vector<const Object*> moving;
    for (const Hazard& h : hazards_)
        if (h.body && !h.hazard->settled()) moving.push_back(h.body);
    req.obstacles = obstaclesFor(car, moving);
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
    speeds_ = follower_.plannedSpeeds(route_);
    stuckFor_ = 0.f;
    progress_ = 0;
    findCrossings();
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
    DriveCommand cmd = follower_.update({poseOf(c->object()), speed}, dt);
    if (cmd.done) {
        finish(Status::Arrived, {});
        return;
    }
    // The moving parts: one at rest on the route is planned round; the next crossing may hold
    // the car short of it.
    trackProgress(*c);
    sinceJudged_ += dt;
    if (hazards && (sinceHazards_ += dt) >= kHazardRefresh) {
        const std::size_t known = hazards_.size();
        gatherHazards(*c);
        if (settledInTheWay()) {
            c->setVirtualInput({0.f, 1.f, 0.f, false});
            plan(*c);
            return;
        }
        if (hazards_.size() != known) findCrossings();
    }
    const float allowed = crossings_.empty() ? -1.f : holdSpeed(speed);
    waiting_ = allowed >= 0.f && allowed < 0.05f;
    if (allowed >= 0.f && std::abs(speed) > allowed - 0.2f) {
        cmd.throttle = 0.f;
        cmd.brake = std::abs(speed) > allowed || waiting_ ? 1.f : cmd.brake;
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
