/*
 * Checks the planner from the whole plan down to the geometry under it. The scenario tests pass a
 * lot to planPath and either walk the returned points through expectDrivable or look for the
 * expected words in the failure text. The remaining tests cover malformed requests, the rectangle
 * test in poseCollides, and the Reeds-Shepp curves that join two poses with a limited turning
 * radius. expectDrivable itself relies on poseCollides, so a fault there would also show up in the
 * scenario results.
 */
#include "platform/vehicle/path_planner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/vehicle/parking_scenarios.hpp"

namespace lumi::vehicle {
namespace {

using scenarios::kPi;

// A goal heading of pi may come back as -pi. The difference of a full turn wraps to about zero, so
// the two count as equal.
float angleBetween(float a, float b) {
    return std::fabs(wrapAngle(a - b));
}

// Checks the four corners of the car around its centre. The bounds are an axis-aligned rectangle,
// so when the corners are inside, the whole body is. A corner exactly on the edge counts as
// inside.
bool footprintInside(const PlanRequest& r, const PathPoint& p) {
    const glm::vec2 f = forwardOf(p.heading) * (0.5f * r.car.length);
    const glm::vec2 s = sideOf(p.heading) * (0.5f * r.car.width);
    for (const glm::vec2 c :
         {p.position + f + s, p.position + f - s, p.position - f + s, p.position - f - s}) {
        if (c.x < r.boundsMin.x || c.y < r.boundsMin.y || c.x > r.boundsMax.x ||
            c.y > r.boundsMax.y) {
            return false;
        }
    }
    return true;
}

// Everything the follower relies on: starts at the car, ends in the bay, never touches anything,
// is continuous, turns no tighter than the car can and moves the way its gear says.
// `clearance` is what the path keeps from obstacles (the request's unless the start is tighter).
void expectDrivable(const PlanRequest& r, const PlanResult& result, float clearance) {
    // A failed ASSERT leaves this helper only, which is why it returns void. These two come first
    // because front() and back() below need points to read.
    ASSERT_TRUE(result.found) << result.failure;
    ASSERT_GE(result.points.size(), 2u);
    const std::vector<PathPoint>& pts = result.points;
    EXPECT_LT(glm::distance(pts.front().position, r.start.position), 1e-3f);
    EXPECT_LT(angleBetween(pts.front().heading, r.start.heading), 1e-3f);
    EXPECT_LE(glm::distance(pts.back().position, r.goal.position), r.goalPositionTolerance);
    float headingOff = angleBetween(pts.back().heading, r.goal.heading);
    // With either direction allowed, facing the opposite way is as good: a difference of 3.1
    // becomes about 0.04.
    if (r.goalEitherDirection) headingOff = std::min(headingOff, kPi - headingOff);
    EXPECT_LE(headingOff, r.goalHeadingTolerance);

    const float radius = turningRadius(r.car);
    float travelled = 0.f;
    int moves = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const PathPoint& p = pts[i];
        // The millimetre taken off lets a path run exactly at the clearance without failing on
        // rounding.
        ASSERT_FALSE(poseCollides(r.car, {p.position, p.heading}, r.obstacles, clearance - 1e-3f))
            << "point " << i << " at " << p.position.x << ", " << p.position.y;
        ASSERT_TRUE(footprintInside(r, p)) << "point " << i;
        if (i == 0) continue;
        const PathPoint& q = pts[i - 1];
        const float step = glm::distance(p.position, q.position);
        // Twice the nominal spacing of 0.25 m. A larger gap would leave poses between points that
        // the collision check above does not see.
        ASSERT_LE(step, 0.5f) << "gap before point " << i;
        // The step is measured straight from point to point, which is a little shorter than the
        // arc driven. The 5% and the small constant make up for that and for rounding.
        ASSERT_LE(angleBetween(p.heading, q.heading), step / radius * 1.05f + 1e-3f)
            << "turn tighter than the car can at point " << i;
        // A pair that spans a gear change, or points that nearly coincide, gives no dependable
        // direction of travel, so both are left out of the direction check and the average.
        if (step > 1e-3f && p.reverse == q.reverse) {
            // The projection on the previous heading is negative when the car backed up, and this
            // must agree with the reverse flag.
            const float along = glm::dot(p.position - q.position, forwardOf(q.heading));
            ASSERT_EQ(along < 0.f, p.reverse) << "moves against its gear at point " << i;
            travelled += step;
            ++moves;
        }
    }
    // Guards the division below. The average may lie between 0.20 and 0.30 m, while single steps
    // may be shorter where a segment ends.
    ASSERT_GT(moves, 0);
    EXPECT_NEAR(travelled / static_cast<float>(moves), 0.25f, 0.05f);
}

struct Case {
    std::string name;
    PlanRequest request;
    bool found;
    std::string failureMentions;
    float clearance = -1.f;  // kept from obstacles, when not the request's
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PlannerScenario : public testing::TestWithParam<Case> {};

TEST_P(PlannerScenario, FindsADrivablePathOrSaysWhyNot) {
    const Case& c = GetParam();
    const PlanResult result = planPath(c.request);
    if (c.found) {
        // A negative clearance in the case means the request's own applies. Zero cannot serve as
        // that mark because it is a real value, used by the case that starts close to a wall.
        expectDrivable(c.request, result, c.clearance < 0.f ? c.request.clearance : c.clearance);
    } else {
        EXPECT_FALSE(result.found);
        // A failed plan must not hand back a partial path that a caller could drive.
        EXPECT_TRUE(result.points.empty());
        EXPECT_NE(result.failure.find(c.failureMentions), std::string::npos) << result.failure;
        EXPECT_LE(result.expansions, c.request.maxExpansions);
    }
}

// Takes the request by value, so the caller's copy keeps its limit. The limit also turns up in the
// failure text that the ExpansionLimit case looks for.
PlanRequest withExpansionLimit(PlanRequest r, int limit) {
    r.maxExpansions = limit;
    return r;
}

PlanRequest eitherWay(PlanRequest r) {
    r.goalEitherDirection = true;
    return r;
}

PlanRequest tightStart() {
    // Starts 0.05 m off a wall, closer than the clearance asked for.
    PlanRequest r = scenarios::straightShot();
    // The wall's centre line is at x = -1.05 and it is 0.1 thick, so its near face is at -1.00.
    // The car's side is at -0.95, which leaves 0.05 m.
    r.obstacles.push_back(scenarios::wall({-1.05f, -6.f}, {-1.05f, 6.f}, 0.1f));
    return r;
}

// Failure cases name a fragment of the reason, so a plan that fails for a different cause does not
// pass. The start close to the wall is checked with a clearance of 0, since it cannot keep the
// requested one from its first point.
INSTANTIATE_TEST_SUITE_P(
    Lots, PlannerScenario,
    testing::Values(Case{"Straight", scenarios::straightShot(), true, ""},
                    Case{"RoundAWall", scenarios::aroundWall(), true, ""},
                    Case{"ReverseIntoBay", scenarios::reverseBay(), true, ""},
                    Case{"ForwardIntoBay", scenarios::forwardBay(), true, ""},
                    Case{"BayEitherWay", eitherWay(scenarios::reverseBay()), true, ""},
                    Case{"ParallelPark", scenarios::parallelPark(), true, ""},
                    Case{"Slalom", scenarios::slalom(), true, ""},
                    Case{"LongRoute", scenarios::longRoute(), true, ""},
                    Case{"StartCloserThanClearance", tightStart(), true, "", 0.f},
                    Case{"GoalWalledIn", scenarios::walledInGoal(), false, "walled off"},
                    Case{"StartInsideObstacle", scenarios::startInObstacle(), false,
                         "start pose collides"},
                    Case{"ExpansionLimit", withExpansionLimit(scenarios::longRoute(), 50), false,
                         "within 50 expansions"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Planner, RejectsBadRequestsWithAReason) {
    // Each request starts from a lot of the scenarios and has one thing broken, so the refusal can
    // be put down to that field.
    PlanRequest nan = scenarios::straightShot();
    nan.goal.position.x = std::nanf("");
    PlanRequest noCar = scenarios::straightShot();
    noCar.car.wheelbase = 0.f;
    PlanRequest noLot = scenarios::straightShot();
    noLot.boundsMax = noLot.boundsMin;
    PlanRequest goalInWall = scenarios::reverseBay();
    // The centre of the car parked in the next bay, so the goal pose lies on top of it.
    goalInWall.goal.position = {2.6f, 2.5f};
    for (const PlanRequest& r : {nan, noCar, noLot, goalInWall}) {
        const PlanResult result = planPath(r);
        EXPECT_FALSE(result.found);
        EXPECT_FALSE(result.failure.empty());
    }
}

TEST(PoseCollides, MatchesRectangleOverlapIncludingRotationAndClearance) {
    const CarShape car = scenarios::testCar();  // 4.5 x 1.9
    const Obstacle post{{0.f, 0.f}, {0.5f, 0.5f}, 0.f};
    struct Probe {
        Pose2 pose;
        float clearance;
        bool hits;
    };
    const Obstacle diamond{{0.f, 0.f}, {0.5f, 0.5f}, kPi / 4.f};  // reaches 0.707 along x
    // The car reaches 0.95 m sideways and 2.25 m lengthwise from its centre. At (2.2, 2.2) and 45
    // degrees its centre is 3.11 m from the post's, so its tail is 0.86 m away, while the post's
    // corner reaches 0.71 m along that diagonal. A test of bounding boxes alone would report a hit
    // there.
    const Probe probes[] = {
        {{{1.4f, 0.f}, 0.f}, 0.f, true},   // side at 0.45, inside the post
        {{{1.5f, 0.f}, 0.f}, 0.f, false},  // 0.05 m apart
        {{{1.5f, 0.f}, 0.f}, 0.1f, true},  // ... which the clearance closes
        {{{0.f, 2.8f}, 0.f}, 0.f, false},  // tail 0.05 m short of the post
        {{{0.f, 2.7f}, 0.f}, 0.f, true},
        {{{0.f, 2.8f}, kPi / 2.f}, 0.f, false},  // turned across: side clear
        {{{2.6f, 0.f}, kPi / 2.f}, 0.f, true},   // turned along x: the tail reaches the post
        // Diagonal: bounding boxes overlap, the rectangles do not.
        {{{2.2f, 2.2f}, kPi / 4.f}, 0.f, false},
        {{{1.2f, 1.2f}, kPi / 4.f}, 0.f, true},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(poseCollides(car, p.pose, {post}, p.clearance), p.hits)
            << p.pose.position.x << ", " << p.pose.position.y << " heading " << p.pose.heading;
    }
    // The obstacle's own heading counts.
    EXPECT_TRUE(poseCollides(car, {{1.6f, 0.f}, 0.f}, {diamond}, 0.f));
    // The car's side is at 0.75 here, past the diamond's tip at 0.707. At 1.6 it was at 0.65 and
    // touched.
    EXPECT_FALSE(poseCollides(car, {{1.7f, 0.f}, 0.f}, {diamond}, 0.f));
    EXPECT_FALSE(poseCollides(car, {{1.f, 1.f}, 0.3f}, {}, 1.f));
}

TEST(ReedsShepp, JoinsAnyTwoPosesWithinTheTurningLimit) {
    // The fixed seed repeats the same 400 pairs on every run, so a failure can be reproduced.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> coord(-12.f, 12.f), angle(-kPi, kPi);
    const float radius = 4.f, step = 0.25f;
    for (int i = 0; i < 400; ++i) {
        const Pose2 a{{coord(rng), coord(rng)}, angle(rng)};
        Pose2 b{{coord(rng), coord(rng)}, angle(rng)};
        // Every third pair is put within 1.2 m per axis, far less than the turning radius of 4, so
        // that short hops needing awkward manoeuvres are covered too.
        if (i % 3 == 0) b.position = a.position + glm::vec2(coord(rng), coord(rng)) * 0.1f;
        const std::vector<PathPoint> path = reedsSheppPath(a, b, radius, step);
        ASSERT_GE(path.size(), 1u);
        EXPECT_LT(glm::distance(path.back().position, b.position), 2e-3f);
        EXPECT_LT(angleBetween(path.back().heading, b.heading), 2e-3f);
        float length = 0.f;
        for (std::size_t k = 1; k < path.size(); ++k) {
            const float d = glm::distance(path[k].position, path[k - 1].position);
            ASSERT_LE(d, step + 1e-4f);
            // The distance is a chord. For a 0.25 m arc on a radius of 4 it falls short by about
            // 0.00004 m, which the added slack covers.
            ASSERT_LE(angleBetween(path[k].heading, path[k - 1].heading), d / radius + 1e-4f);
            length += d;
        }
        const float shortest = reedsSheppLength(a, b, radius);
        // The sampled path must be as long as the length function claims. The 1% allows for chords
        // cutting the arcs, and the constant covers paths of almost no length.
        EXPECT_NEAR(length, shortest, 0.01f * shortest + 1e-3f);
        // No route can beat the straight line. The next check holds because a path driven
        // backwards joins the same poses in the other order at the same length.
        EXPECT_GE(shortest + 1e-3f, glm::distance(a.position, b.position));
        EXPECT_NEAR(shortest, reedsSheppLength(b, a, radius), 1e-3f) << "reversible";
    }
}

TEST(ReedsShepp, KnownShortestLengths) {
    const float r = 4.f;
    const Pose2 origin{{0.f, 0.f}, 0.f};
    EXPECT_NEAR(reedsSheppLength(origin, {{0.f, 10.f}, 0.f}, r), 10.f, 1e-4f);   // ahead
    EXPECT_NEAR(reedsSheppLength(origin, {{0.f, -10.f}, 0.f}, r), 10.f, 1e-4f);  // behind
    // A quarter turn on the tightest circle, either side.
    EXPECT_NEAR(reedsSheppLength(origin, {{r, r}, kPi / 2.f}, r), r * kPi / 2.f, 1e-3f);
    // The mirror image of the turn above: the car circles (-4, 0) and ends at (-4, 4) facing -x,
    // after an arc of 4 * pi / 2, about 6.28 m.
    EXPECT_NEAR(reedsSheppLength(origin, {{-r, r}, -kPi / 2.f}, r), r * kPi / 2.f, 1e-3f);
    // A quarter turn ending behind is the same arc driven backwards.
    EXPECT_NEAR(reedsSheppLength(origin, {{r, -r}, -kPi / 2.f}, r), r * kPi / 2.f, 1e-3f);
    const std::vector<PathPoint> back = reedsSheppPath(origin, {{0.f, -3.f}, 0.f}, r, 0.25f);
    // The gear is read from the second point, the first one reached by moving, so there must be at
    // least two.
    ASSERT_GE(back.size(), 2u);
    EXPECT_TRUE(back[1].reverse);
}

}  // namespace
}  // namespace lumi::vehicle
