/*
 * Judges a course layout from its data alone and gathers a sentence for each rule it finds broken.
 * checkCourse first turns the layout into flat boxes, courseHurdles giving what stands still and
 * propSweeps what moves, and tests them against the bay, the spawn and the stars. Only then does
 * it ask the planner for a route, because the crossing, decoration and detour checks all walk
 * along that route's points. Course headings are in degrees and the vehicle code takes radians, so
 * they are converted as the boxes and poses are built.
 */
#include "scenes/course_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "platform/vehicle/autopilot.hpp"
#include "scenes/cars.hpp"

namespace lumi {
namespace {

using vehicle::CarShape;
using vehicle::Obstacle;
using vehicle::Pose2;

constexpr float kPi = std::numbers::pi_v<float>;

float radians(float degrees) {
    return degrees * kPi / 180.f;
}
// Converts the heading on the way to the vehicle code: 90 degrees becomes about 1.571 radians.
Pose2 pose2(const CoursePose& p) {
    return {p.position, radians(p.heading)};
}
// Obstacle holds half extents, so the full size is halved here: a 2 by 4 m box is stored as 1 by
// 2.
Obstacle box(const CoursePose& p, Vec2 size) {
    return {p.position, size * 0.5f, radians(p.heading)};
}
// A rectangle tested as if it were a car.
CarShape rectangle(Vec2 size) {
    // The y of a size lies along the heading and becomes the length, the x becomes the width.
    // checkCourse pairs them the same way when it compares a bay with a car.
    return {size.y, size.x, 1.f, 0.f, 0.5f};
}

// Testing the four corners is enough, because the ground is a rectangle centred on the origin.
// Heading 0 points along the second axis: a car 4 m long and 2 m wide at (9, 0) on ground 20 m
// wide has corners at x 8 and 10, and 10 is not beyond the half width of 10, so it counts as
// inside.
bool insideGround(const CarShape& car, const Pose2& p, Vec2 ground) {
    const Vec2 f = Vec2(std::sin(p.heading), std::cos(p.heading)) * (0.5f * car.length);
    const Vec2 s = Vec2(std::cos(p.heading), -std::sin(p.heading)) * (0.5f * car.width);
    const Vec2 h = ground * 0.5f;
    for (const Vec2 c :
         {p.position + f + s, p.position + f - s, p.position - f + s, p.position - f - s})
        if (std::fabs(c.x) > h.x || std::fabs(c.y) > h.y) return false;
    return true;
}

bool standsUp(DecorationKind kind) {
    return kind != DecorationKind::Marking && kind != DecorationKind::Verge;
}

std::vector<Obstacle> standingDecorations(const CourseLayout& l) {
    std::vector<Obstacle> out;
    for (const CourseDecoration& d : l.decorations) {
        if (!standsUp(d.kind)) continue;
        // A size of zero means the course gave none, so the kind's default stands in. Only x and z
        // matter on the ground plane; y is the height.
        const Vec3 s = d.size == Vec3(0.f) ? defaultSize(d.kind) : d.size;
        out.push_back(box(d.pose, {s.x, s.z}));
    }
    return out;
}

// Along the route: each barrier's stop line comes before its arm, and the car can wait short of
// every sweep without standing in another.
template <typename Problem>
void checkCrossings(const CourseLayout& l, const CarShape& car,
                    const std::vector<vehicle::PathPoint>& route,
                    const std::vector<Obstacle>& sweeps, const std::vector<std::size_t>& owners,
                    Problem problem) {
    // Distance driven from the start of the route to each of its points, so that waiting room can
    // be measured along the path and not as the crow flies.
    std::vector<float> along(route.size(), 0.f);
    for (std::size_t i = 1; i < route.size(); ++i)
        along[i] = along[i - 1] + glm::length(route[i].position - route[i - 1].position);
    auto touches = [&](std::size_t i, const Obstacle& o, float clearance) {
        return vehicle::poseCollides(car, {route[i].position, route[i].heading}, {o}, clearance);
    };
    for (std::size_t k = 0; k < sweeps.size(); ++k) {
        std::size_t first = route.size();
        // Finds the first route point where the car comes within kHazardClearance of this sweep.
        // The value route.size() stands for "never", and such a sweep needs no place to wait.
        for (std::size_t i = 0; i < route.size() && first == route.size(); ++i)
            if (touches(i, sweeps[k], kHazardClearance)) first = i;
        if (first == route.size()) continue;
        // Owners below the number of stop lines are barriers, those from there on are props; only
        // a barrier has a line to cross first.
        if (owners[k] < l.stopLines.size()) {
            const CourseStopLine& sl = l.stopLines[owners[k]];
            // The line is tested as a strip 0.8 m deep across its width. The car must touch it at
            // a point strictly before the first contact with the arm; touching both at the same
            // point is still reported.
            const Obstacle line = box(sl.pose, {sl.width, 0.8f});
            bool crossed = false;
            for (std::size_t i = 0; i < first && !crossed; ++i) crossed = touches(i, line, 0.f);
            if (!crossed)
                problem(fmt::format("the route meets the barrier of stop line {} before its line",
                                    owners[k]));
        }
        // Waiting takes place on the last stretch before the contact. If a prop is first met 20 m
        // along, its 6.5 m of room covers the points from 13.5 to 20 m; for a barrier it would be
        // 18.5 to 20 m.
        const float room = owners[k] < l.stopLines.size() ? kBarrierHoldRoom : kPropHoldRoom;
        if (along[first] < room)
            problem(fmt::format("the car starts too near {} to wait for it",
                                owners[k] < l.stopLines.size()
                                    ? fmt::format("the barrier of stop line {}", owners[k])
                                    : fmt::format("prop {}", owners[k] - l.stopLines.size())));
        for (std::size_t i = 0; i <= first; ++i) {
            if (along[i] < along[first] - room) continue;
            // Boxes of the same owner are skipped: one prop can have several, and waiting for a
            // prop naturally brings the car near its other boxes.
            for (std::size_t j = 0; j < sweeps.size(); ++j)
                if (owners[j] != owners[k] && touches(i, sweeps[j], kHazardClearance)) {
                    problem(
                        fmt::format("the car waiting for one moving part stands in another at "
                                    "({:.1f}, {:.1f})",
                                    route[i].position.x, route[i].position.y));
                    // One report ends the whole check, since neighbouring points would repeat the
                    // same message.
                    return;
                }
        }
    }
}

}  // namespace

Vec2 propBaseSize(PropKind kind) {
    switch (kind) {
        case PropKind::SwingArm:
            return {0.6f, 0.6f};
        case PropKind::Nodder:
            return {0.7f, 0.7f};
        case PropKind::Thrower:
            return {1.f, 1.f};
        // Zero tells courseHurdles that this kind adds no hurdle, so a new kind with a solid foot
        // needs its own case above.
        default:
            break;
    }
    return Vec2(0.f);
}

// Blends the cars into one that may match none of them: from 4.5 by 1.8 m and 4.0 by 1.9 m it
// makes 4.5 by 1.9 m. The axle offset is taken together with the longest wheelbase, because it
// belongs to that wheelbase, and the smallest steering limit wins.
CarShape largestCarShape() {
    CarShape big = vehicle::Autopilot::shapeOf(carDesign(0));
    for (int i = 1; i < kCarCount; ++i) {
        const CarShape c = vehicle::Autopilot::shapeOf(carDesign(i));
        big.length = std::max(big.length, c.length);
        big.width = std::max(big.width, c.width);
        if (c.wheelbase > big.wheelbase) {
            big.wheelbase = c.wheelbase;
            big.rearAxleToCentre = c.rearAxleToCentre;
        }
        big.maxSteer = std::min(big.maxSteer, c.maxSteer);
    }
    return big;
}

std::vector<Obstacle> courseHurdles(const CourseLayout& l) {
    std::vector<Obstacle> out;
    out.reserve(l.obstacles.size() + l.stopLines.size());
    for (const CourseObstacle& o : l.obstacles) {
        const Vec3 s = colliderSize(o);
        out.push_back(box(o.pose, {s.x, s.z}));
    }
    for (const CourseStopLine& s : l.stopLines)
        out.push_back(box({barrierPostPosition(s), s.pose.heading},
                          {kBarrierPostSize.x, kBarrierPostSize.z}));
    for (const CourseProp& p : l.props) {
        const Vec2 size = propBaseSize(p.kind);
        if (size != Vec2(0.f)) out.push_back(box(p.pose, size));
    }
    return out;
}

// The boxes and `owners` grow in step, so the same index serves both. Owners are appended without
// clearing, so pass an empty vector. With 2 stop lines, all boxes of prop 0 get owner 2.
std::vector<Obstacle> propSweeps(const CourseLayout& l, std::vector<std::size_t>* owners) {
    std::vector<Obstacle> out;
    auto add = [&](const GroundBox& b, std::size_t owner) {
        out.push_back({b.centre, b.halfExtents, radians(b.heading)});
        if (owners) owners->push_back(owner);
    };
    for (std::size_t i = 0; i < l.stopLines.size(); ++i) add(barrierArmBox(l.stopLines[i]), i);
    for (std::size_t i = 0; i < l.props.size(); ++i)
        for (const GroundBox& b : propSweep(l.props[i])) add(b, l.stopLines.size() + i);
    return out;
}

vehicle::PlanRequest courseRoute(const CourseLayout& l, const CarShape& car, bool wholeGround) {
    vehicle::PlanRequest r;
    r.start = pose2(l.spawn);
    r.goal = pose2(l.bay);
    r.car = car;
    r.obstacles = courseHurdles(l);
    r.boundsMin = -l.groundSize * 0.5f;
    r.boundsMax = l.groundSize * 0.5f;
    if (!wholeGround) {
        // Narrows the ground to the rectangle around spawn and bay, widened by kAutopilotReach.
        // With the spawn at (0, 0) and the bay at (10, 20) on large ground, the search runs over x
        // -15 to 25 and z -15 to 35.
        r.boundsMin = glm::max(r.boundsMin,
                               glm::min(l.spawn.position, l.bay.position) - Vec2(kAutopilotReach));
        r.boundsMax = glm::min(r.boundsMax,
                               glm::max(l.spawn.position, l.bay.position) + Vec2(kAutopilotReach));
    }
    r.clearance = kCourseClearance;
    r.goalEitherDirection = true;
    return r;
}

// Problems are collected and the checks go on, so one run reports as much as it can. The
// exceptions are the two early returns, where the later checks would have no route to work on.
CourseCheck checkCourse(const CourseLayout& l, bool searchRoute) {
    CourseCheck out;
    auto problem = [&](std::string text) { out.problems.push_back(std::move(text)); };
    const CarShape car = largestCarShape();
    const std::vector<Obstacle> hurdles = courseHurdles(l);
    const Pose2 spawn = pose2(l.spawn), bay = pose2(l.bay);
    const CarShape bayShape = rectangle(l.baySize);
    const Obstacle bayBox = box(l.bay, l.baySize);

    // The bay.
    if (l.baySize.x < car.width + kBayMargin || l.baySize.y < car.length + kBayMargin)
        problem(
            fmt::format("bay {:.2f} x {:.2f} m is too small for the largest car ({:.2f} x {:.2f} m "
                        "and {} m room)",
                        l.baySize.x, l.baySize.y, car.width, car.length, kBayMargin));
    if (!insideGround(bayShape, bay, l.groundSize)) problem("bay reaches off the ground");
    // Hurdles are tested one by one so that the message can name the culprit. The slightly
    // negative clearance keeps one that stands flush with the bay's edge from being reported.
    for (std::size_t i = 0; i < hurdles.size(); ++i)
        if (vehicle::poseCollides(bayShape, bay, {hurdles[i]}, -0.02f))
            problem(fmt::format("hurdle {} at ({:.1f}, {:.1f}) overlaps the bay", i,
                                hurdles[i].center.x, hurdles[i].center.y));

    // The spawn.
    if (!insideGround(car, spawn, l.groundSize)) problem("spawn: the car reaches off the ground");
    for (std::size_t i = 0; i < hurdles.size(); ++i)
        if (vehicle::poseCollides(car, spawn, {hurdles[i]}, kCourseClearance))
            problem(fmt::format("hurdle {} at ({:.1f}, {:.1f}) overlaps the car at the spawn", i,
                                hurdles[i].center.x, hurdles[i].center.y));
    if (vehicle::poseCollides(car, spawn, {bayBox}, 1.f))
        problem("the car starts in or beside the bay");

    // What moves keeps off the car at the spawn and out of the bay, where the car stands still.
    std::vector<std::size_t> owners;
    // `owners` is used again by checkCrossings below, so it must stay paired with `sweeps`.
    const std::vector<Obstacle> sweeps = propSweeps(l, &owners);
    for (std::size_t i = 0; i < sweeps.size(); ++i) {
        const std::string what = owners[i] < l.stopLines.size()
                                     ? fmt::format("the barrier of stop line {}", owners[i])
                                     : fmt::format("prop {}", owners[i] - l.stopLines.size());
        if (vehicle::poseCollides(car, spawn, {sweeps[i]}, 1.f))
            problem(what + " reaches the car at the spawn");
        if (vehicle::poseCollides(bayShape, bay, {sweeps[i]}, 1.f))
            problem(what + " reaches into the bay");
    }
    for (std::size_t i = 0; i < l.props.size(); ++i) {
        const CourseProp& p = l.props[i];
        if (p.kind != PropKind::Thrower) continue;
        // Measured on the ground plane between points; the height of the throw point plays no
        // part.
        const Vec2 at{p.throwPoint.x, p.throwPoint.z};
        if (glm::length(at - spawn.position) < 26.f || glm::length(at - bay.position) < 26.f)
            problem(fmt::format("prop {} throws from within 26 m of the spawn or the bay", i));
    }

    // The stars: apart, clear of every hurdle, neither at the start nor in the bay.
    const CarShape starShape = rectangle(Vec2(2.f * kStarRadius));
    // The star is tested as an upright square 1.8 m wide, twice kStarRadius, so its corners reach
    // a little further than the round pick-up volume.
    for (std::size_t i = 0; i < l.stars.size(); ++i) {
        const Pose2 at{{l.stars[i].x, l.stars[i].z}, 0.f};
        if (l.stars[i].y > 2.f) problem(fmt::format("star {} hangs too high to pick up", i));
        if (vehicle::poseCollides(starShape, at, hurdles, 0.1f))
            problem(fmt::format("star {} touches a hurdle", i));
        if (vehicle::poseCollides(starShape, at, {bayBox}, 0.5f))
            problem(fmt::format("star {} is in the bay", i));
        if (glm::length(at.position - spawn.position) < 4.f)
            problem(fmt::format("star {} is at the spawn", i));
        // Looking only at earlier stars reports each pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (glm::length(Vec2(l.stars[i].x - l.stars[j].x, l.stars[i].z - l.stars[j].z)) < 3.f)
                problem(fmt::format("stars {} and {} are on top of each other", j, i));
    }
    // Without a search the route stays at its default and starDetour stays empty.
    if (!searchRoute) return out;

    // A route for the largest car from the spawn into the bay.
    out.route = vehicle::planPath(courseRoute(l, car));
    if (!out.route.found) {
        problem("no route from the spawn to the bay: " + out.route.failure);
        return out;
    }
    // Decorations are not among the planner's hurdles, so the route it finds may run through one
    // and has to be checked afterwards.
    const std::vector<Obstacle> decor = standingDecorations(l);
    checkCrossings(l, car, out.route.points, sweeps, owners, problem);
    for (const vehicle::PathPoint& p : out.route.points)
        if (vehicle::poseCollides(car, {p.position, p.heading}, decor, 0.f)) {
            problem(fmt::format("the route drives through a decoration at ({:.1f}, {:.1f})",
                                p.position.x, p.position.y));
            // The next points are likely inside the same decoration, so the first hit is enough.
            break;
        }

    // A star off the route must be reachable on a detour: the car can drive to it.
    const float touch = 0.5f * car.width + kStarRadius;
    // A star within half the car's width plus kStarRadius of the route is picked up in passing:
    // with a car 2 m wide that is 1.9 m. Stars further away need a plan of their own.
    for (std::size_t i = 0; i < l.stars.size(); ++i) {
        const Vec2 at{l.stars[i].x, l.stars[i].z};
        float best = std::numeric_limits<float>::infinity();
        float heading = 0.f;
        for (const vehicle::PathPoint& p : out.route.points) {
            const float d = glm::length(p.position - at);
            if (d < best) best = d, heading = p.heading;
        }
        // Stored before any `continue`, so that starDetour keeps one entry per star in the same
        // order.
        out.starDetour.push_back(best);
        if (vehicle::poseCollides(starShape, {at, 0.f}, decor, 0.f))
            problem(fmt::format("star {} is in a decoration", i));
        if (best <= touch) continue;
        // Somewhere on the star the car must fit, facing some way.
        // A player drives anywhere on the ground.
        vehicle::PlanRequest detour = courseRoute(l, car, true);
        // Tries eight headings 45 degrees apart, beginning with the route's heading at its nearest
        // point. The loop leaves the first one that fits in detour.goal, and the planner then aims
        // for it from the spawn.
        bool room = false;
        for (int k = 0; k < 8 && !room; ++k) {
            detour.goal = {at, heading + static_cast<float>(k) * kPi / 4.f};
            room = !vehicle::poseCollides(car, detour.goal, hurdles, 0.05f) &&
                   insideGround(car, detour.goal, l.groundSize);
        }
        if (!room) {
            problem(fmt::format("star {} is off the route, where the car has no room", i));
            continue;
        }
        detour.goalPositionTolerance = 0.5f;
        // Half a turn either way accepts every heading on arrival; only the position, within half
        // a metre, counts.
        detour.goalHeadingTolerance = kPi;
        if (!vehicle::planPath(detour).found) problem(fmt::format("star {} cannot be reached", i));
    }
    return out;
}

}  // namespace lumi
