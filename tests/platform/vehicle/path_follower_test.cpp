/*
 * Drives a PathFollower along planned and hand-made paths and checks where the car ends up. In the
 * closed-loop tests planPath supplies the points, setPath hands them over, and drive then
 * alternates follower.update with SimCar::step until the follower reports done or off track, or
 * the steps run out. The simulated car answers with a lag, so the follower has to correct for
 * steering and speed that trail its commands. The other tests mostly look at a single update or
 * query for one situation, such as a missing path or a NaN position.
 */
#include "platform/vehicle/path_follower.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/vehicle/parking_scenarios.hpp"

namespace lumi::vehicle {
namespace {

using scenarios::kPi;

// Seconds per step, shared by the follower and the simulator so that both agree on elapsed time.
// One second is 50 steps.
constexpr float kDt = 0.02f;

// Wrapping the difference makes headings on either side of pi count as close: 3.1 and -3.1 differ
// by 6.2, which wraps to about 0.08.
float angleBetween(float a, float b) {
    return std::fabs(wrapAngle(a - b));
}

// A kinematic bicycle whose steering and speed answer the controls late, like a real car.
struct SimCar {
    // The simulated pose is kept at the rear axle, since that is the point a bicycle model moves
    // straight along the heading. Poses passed in and out are at the body centre, so place and
    // body convert by rearAxleToCentre in opposite directions.
    CarShape car;
    glm::vec2 rear{0.f};
    float heading = 0.f;
    float speed = 0.f;  // signed, along the heading
    float wheelAngle = 0.f;
    float steerLag = 0.15f;   // s
    float speedLag = 0.5f;    // s towards the speed the throttle asks for
    float topSpeed = 15.f;    // at full throttle
    float brakeDecel = 7.f;   // m/s^2 at full brake
    float coastDecay = 0.1f;  // 1/s with no throttle

    SimCar(CarShape shape, const Pose2& body) : car(shape) { place(body); }

    void place(const Pose2& body) {
        // The heading is set first because the next line uses it to find the axle.
        heading = body.heading;
        rear = body.position - forwardOf(heading) * car.rearAxleToCentre;
    }
    Pose2 body() const { return {rear + forwardOf(heading) * car.rearAxleToCentre, heading}; }
    CarState state() const { return {body(), speed}; }

    void step(const DriveCommand& c) {
        // Closes a fixed share of the gap to the commanded angle each step: 0.02 / 0.15, or about
        // 13%, by default. The lag has to stay above kDt, or a step would overshoot the angle it
        // aims for.
        wheelAngle += (c.steer * car.maxSteer - wheelAngle) * kDt / steerLag;
        const float pull = (c.reverseGear ? -1.f : 1.f) * c.throttle * topSpeed;
        // With throttle the speed moves towards the one asked for, 4% of the gap per step by
        // default, so full throttle from rest gives 0.6 m/s after one step. Without throttle the
        // gear has no effect and the car slowly coasts down.
        speed += (c.throttle > 0.f ? (pull - speed) / speedLag : -coastDecay * speed) * kDt;
        // The handbrake counts as a full brake and does not add to the pedal. Full braking takes
        // 0.14 m/s off per step.
        const float braking = std::max(c.brake, c.handbrake ? 1.f : 0.f) * brakeDecel * kDt;
        // Clamped at zero from either side, so braking can stop the car but cannot push it the
        // other way.
        speed = speed > 0.f ? std::max(0.f, speed - braking) : std::min(0.f, speed + braking);
        // The signed speed makes the same wheel angle turn the heading the opposite way in
        // reverse. The rear axle then moves along the heading just updated, with no sideways slip.
        heading += speed * std::tan(wheelAngle) / car.wheelbase * kDt;
        rear += forwardOf(heading) * (speed * kDt);
    }
};

struct Drive {
    bool done = false;
    bool collided = false;
    bool gearChangedRolling = false;
    float maxCrossTrack = 0.f;
    float fastestCreep = 0.f;  // over the last metre driven
    int steps = 0;
};

// Runs the follower against the simulator until it reports done (or time runs out), checking
// at every step that the car touches nothing.
Drive drive(const PlanRequest& r, PathFollower& follower, SimCar& sim, int maxSteps) {
    Drive out;
    bool lastReverse = false;
    std::vector<std::pair<glm::vec2, float>> trail;  // position and speed at every step
    for (; out.steps < maxSteps; ++out.steps) {
        // The command is computed from the state before the step. When it says done the loop ends
        // without applying it, so the final pose is the one the follower judged.
        const DriveCommand cmd = follower.update(sim.state(), kDt);
        if (cmd.done) {
            out.done = true;
            break;
        }
        if (follower.offTrack()) break;
        // The first step is skipped because lastReverse has no real gear behind it yet, and a plan
        // may begin in reverse. The speed is still the one from before this command, which is what
        // the gear would engage at.
        if (out.steps > 0 && cmd.reverseGear != lastReverse && std::fabs(sim.speed) > 0.1f) {
            out.gearChangedRolling = true;
        }
        lastReverse = cmd.reverseGear;
        sim.step(cmd);
        // Tested after the step with zero clearance, so this records actual contact and a single
        // touch is remembered for the whole run.
        out.collided |= poseCollides(r.car, sim.body(), r.obstacles, 0.f);
        out.maxCrossTrack = std::max(out.maxCrossTrack, follower.crossTrackError());
        trail.emplace_back(sim.body().position, std::fabs(sim.speed));
    }
    float driven = 0.f;
    // Walks back from the last pose until a metre is covered. The index is compared before it is
    // decremented, so the body sees size - 1 down to 1 and trail[i - 1] stays valid. With fewer
    // than two poses the body does not run and the creep speed stays 0.
    for (std::size_t i = trail.size(); i-- > 1 && driven < 1.f;) {
        driven += glm::distance(trail[i].first, trail[i - 1].first);
        out.fastestCreep = std::max(out.fastestCreep, trail[i].second);
    }
    return out;
}

struct Case {
    std::string name;
    PlanRequest request;
    float steerLag = 0.15f;  // of the simulated car
    float speedLag = 0.5f;
};

// gtest finds this by argument-dependent lookup and prints the name in place of the raw bytes of
// the case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FollowerClosedLoop : public testing::TestWithParam<Case> {};

TEST_P(FollowerClosedLoop, DrivesThePlanIntoTheBayWithoutTouchingAnything) {
    const PlanRequest& r = GetParam().request;
    const PlanResult plan = planPath(r);
    ASSERT_TRUE(plan.found) << plan.failure;
    PathFollower follower(r.car);
    follower.setPath(plan.points);
    SimCar sim(r.car, r.start);
    sim.steerLag = GetParam().steerLag;
    sim.speedLag = GetParam().speedLag;

    // Two minutes of simulated time, about 6000 steps.
    const Drive d = drive(r, follower, sim, static_cast<int>(120.f / kDt));
    EXPECT_TRUE(d.done) << "after " << d.steps << " steps, off track " << follower.offTrack();
    EXPECT_FALSE(d.collided);
    EXPECT_FALSE(d.gearChangedRolling);
    EXPECT_LT(d.maxCrossTrack, 0.5f);
    EXPECT_LT(d.fastestCreep, 1.3f) << "creeps into the bay";
    EXPECT_LT(std::fabs(sim.speed), 0.05f);
    // These are the tolerances of the request itself, so the error of the plan and the error of
    // following it must fit within them together.
    EXPECT_LE(glm::distance(sim.body().position, r.goal.position), r.goalPositionTolerance);
    EXPECT_LE(angleBetween(sim.body().heading, r.goal.heading), r.goalHeadingTolerance);
}

// The last two cases change the car and not the lot. Even the twitchy steering lag of 0.05 s is
// above kDt and closes 40% of the gap per step. The case names become test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lots, FollowerClosedLoop,
    testing::Values(Case{"ReverseIntoBay", scenarios::reverseBay()},
                    Case{"ForwardIntoBay", scenarios::forwardBay()},
                    Case{"ParallelPark", scenarios::parallelPark()},
                    Case{"RoundAWall", scenarios::aroundWall()},
                    Case{"SluggishCarIntoBay", scenarios::reverseBay(), 0.3f, 1.2f},
                    Case{"TwitchyCarParallel", scenarios::parallelPark(), 0.05f, 0.2f}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Follower, AsksForAReplanWhenPushedOffAndParksOnTheNewPlan) {
    PlanRequest r = scenarios::reverseBay();
    PathFollower follower(r.car);
    follower.setPath(planPath(r).points);
    SimCar sim(r.car, r.start);
    ASSERT_FALSE(drive(r, follower, sim, 100).collided);
    ASSERT_FALSE(follower.offTrack());

    // Shoved 2 m sideways (into open aisle): the next update notices.
    sim.rear += sideOf(sim.heading) * -2.f;
    ASSERT_FALSE(poseCollides(r.car, sim.body(), r.obstacles, 0.f));
    const DriveCommand cmd = follower.update(sim.state(), kDt);
    EXPECT_TRUE(follower.offTrack());
    EXPECT_GT(follower.crossTrackError(), 1.5f);
    EXPECT_EQ(cmd.throttle, 0.f);
    EXPECT_EQ(cmd.brake, 1.f);

    // Brought to a stop, replanned from where the car is, then parked.
    for (int i = 0; i < 200 && std::fabs(sim.speed) > 0.01f; ++i) {
        sim.step(follower.update(sim.state(), kDt));
    }
    r.start = sim.body();
    const PlanResult replan = planPath(r);
    ASSERT_TRUE(replan.found) << replan.failure;
    follower.setPath(replan.points);
    EXPECT_FALSE(follower.offTrack());
    const Drive d = drive(r, follower, sim, static_cast<int>(120.f / kDt));
    EXPECT_TRUE(d.done);
    EXPECT_FALSE(d.collided);
}

// Points lie 0.25 m apart from the origin, so a length of 10 gives 41 of them. In reverse the
// heading stays 0 while z falls: the car faces +z and backs away along -z.
std::vector<PathPoint> straightLine(float length, bool reverse) {
    std::vector<PathPoint> line;
    const float dir = reverse ? -1.f : 1.f;
    for (float z = 0.f; z <= length + 1e-3f; z += 0.25f)
        line.push_back({{0.f, dir * z}, 0.f, reverse});
    return line;
}

TEST(Follower, OvershootingTheBayIsNotParked) {
    // Brakes too weak to stop in time: the car halts half a metre past the bay, so it must ask
    // for a new plan rather than claim to be parked.
    const PlanRequest r = scenarios::straightShot();
    PathFollower follower(r.car);
    // The path ends at z = 10. The request lends its car, its tolerance and an empty obstacle
    // list, and its own goal at z = 25 plays no part.
    follower.setPath(straightLine(10.f, false));
    SimCar sim(r.car, {{0.f, 0.f}, 0.f});
    sim.brakeDecel = 1.5f;
    const Drive d = drive(r, follower, sim, 3000);
    EXPECT_FALSE(d.done);
    EXPECT_TRUE(follower.offTrack());
    EXPECT_GT(sim.body().position.y, 10.f + r.goalPositionTolerance);
    EXPECT_LT(std::fabs(sim.speed), 0.05f);
}

TEST(Follower, BrakesBeforeDrivingOffWhileRollingTheWrongWay) {
    PathFollower follower(scenarios::testCar());
    follower.setPath(straightLine(10.f, false));
    // The path leads forwards while the car rolls back at 1 m/s. It must first be stopped, with
    // the forward gear already selected.
    const DriveCommand cmd = follower.update({{{0.f, 0.f}, 0.f}, -1.f}, kDt);
    EXPECT_EQ(cmd.throttle, 0.f);
    EXPECT_EQ(cmd.brake, 1.f);
    EXPECT_FALSE(cmd.reverseGear);
}

TEST(Follower, BrakesOnANonsenseState) {
    PathFollower follower(scenarios::testCar());
    follower.setPath(straightLine(10.f, false));
    // Comparisons with NaN are false, so a plain distance limit would not catch this position. The
    // steer must be finite too, or the NaN would spread into the wheel angle.
    const DriveCommand cmd = follower.update({{{std::nanf(""), 0.f}, 0.f}, 1.f}, kDt);
    EXPECT_EQ(cmd.brake, 1.f);
    EXPECT_EQ(cmd.throttle, 0.f);
    EXPECT_TRUE(std::isfinite(cmd.steer));
}

TEST(Follower, StopsAndReportsOffTrackWithoutAPath) {
    PathFollower follower(scenarios::testCar());
    const DriveCommand cmd = follower.update({{{0.f, 0.f}, 0.f}, 2.f}, kDt);
    EXPECT_TRUE(follower.offTrack());
    EXPECT_EQ(cmd.brake, 1.f);
    // Having no path must not pass for having parked.
    EXPECT_FALSE(cmd.done);
}

TEST(Follower, SteersTowardsAPathOffToOneSide) {
    // A straight path along +z; the car sits 0.5 m to its -x side, then to its +x side.
    for (const float side : {-0.5f, 0.5f}) {
        PathFollower follower(scenarios::testCar());
        follower.setPath(straightLine(20.f, false));
        const DriveCommand fwd = follower.update({{{side, 2.f}, 0.f}, 2.f}, kDt);
        // The product is positive when the steer points back to the line: at -0.5 the steer must
        // be positive, towards +x, and at 0.5 negative.
        EXPECT_GT(fwd.steer * -side, 0.f) << "forwards, offset " << side;
        EXPECT_GT(fwd.throttle, 0.f);
        EXPECT_FALSE(fwd.reverseGear);
    }
    // Backing down a line the wheels turn the same way: the tail swings where they point.
    for (const float side : {-0.5f, 0.5f}) {
        PathFollower follower(scenarios::testCar());
        follower.setPath(straightLine(20.f, true));
        const DriveCommand rev = follower.update({{{side, -2.f}, 0.f}, -1.f}, kDt);
        EXPECT_GT(rev.steer * -side, 0.f) << "reversing, offset " << side;
        EXPECT_TRUE(rev.reverseGear);
    }
}

TEST(Follower, NoticesAnObstacleMovedOntoThePathAhead) {
    const PlanRequest r = scenarios::reverseBay();
    PathFollower follower(r.car);
    const PlanResult plan = planPath(r);
    follower.setPath(plan.points);
    EXPECT_FALSE(follower.pathAheadBlocked(r.obstacles, 0.f));
    std::vector<Obstacle> moved = r.obstacles;
    // A post 0.6 m square on the middle point of the plan. The follower has had no update yet, so
    // that point still lies ahead of it.
    moved.push_back({plan.points[plan.points.size() / 2].position, {0.3f, 0.3f}, 0.f});
    EXPECT_TRUE(follower.pathAheadBlocked(moved, 0.f));
}

}  // namespace
}  // namespace lumi::vehicle
