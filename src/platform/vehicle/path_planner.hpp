#pragma once

// Path planning for the autopilot: finds a drivable route for the car's footprint from its pose to
// a parking bay, forwards and in reverse, around oriented rectangular obstacles.
//
// Ground-plane conventions: a 2D point is (x, z); heading 0 faces +z and the forward vector of
// heading h is (sin h, cos h). Heading grows when the car turns towards +x while facing +z.
// Poses are of the body centre (the centre of the footprint rectangle).

#include <cmath>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace lumi::vehicle {

// The unit vector a heading faces, and the one a positive steer turns towards.
inline glm::vec2 forwardOf(float heading) {
    return {std::sin(heading), std::cos(heading)};
}
inline glm::vec2 sideOf(float heading) {
    return {std::cos(heading), -std::sin(heading)};
}
// An angle brought into [-pi, pi).
float wrapAngle(float radians);

struct Pose2 {
    glm::vec2 position{0.f};
    float heading = 0.f;
};

// An oriented rectangle. halfExtents.y runs along the forward vector of `heading` and
// halfExtents.x across it, so at heading 0 they are the x and z half sizes.
struct Obstacle {
    glm::vec2 center{0.f};
    glm::vec2 halfExtents{0.f};
    float heading = 0.f;
};

struct CarShape {
    float length = 4.5f;
    float width = 1.9f;
    float wheelbase = 2.7f;
    float rearAxleToCentre = 1.35f;  // from the rear axle forward to the body centre
    float maxSteer = 0.6f;           // front wheel angle at full lock, radians
};

struct PlanRequest {
    Pose2 start;
    Pose2 goal;
    CarShape car;
    std::vector<Obstacle> obstacles;
    glm::vec2 boundsMin{-50.f};  // the footprint must stay inside these
    glm::vec2 boundsMax{50.f};
    float clearance = 0.25f;  // extra margin kept from obstacles
    float goalPositionTolerance = 0.3f;
    float goalHeadingTolerance = 0.1f;
    bool goalEitherDirection = false;  // the bay may be entered nose-in or tail-in
    float reverseCost = 2.f;           // cost per metre reversing, relative to driving forwards
    float gearSwitchCost = 5.f;        // cost of each stop to change gear, in metres
    int maxExpansions = 200000;
};

struct PathPoint {
    glm::vec2 position{0.f};  // body centre
    float heading = 0.f;
    bool reverse = false;  // gear used through this point; a gear change repeats the pose
};

struct PlanResult {
    bool found = false;
    std::vector<PathPoint> points;  // about 0.25 m apart, starting at the start pose
    std::string failure;            // why nothing was found
    int expansions = 0;
};

// Hybrid A* over (x, z, heading) with Reeds-Shepp shortcuts to the goal, searched from both ends
// at once. Turns stay within 90% of full lock so a follower has steering in hand. Bounded by
// request.maxExpansions; never throws on bad input (reports it in `failure`).
PlanResult planPath(const PlanRequest& request);

// Where a pose ends after driving `distance` metres (negative reverses) along an arc of
// `curvature` (1/m; positive turns towards sideOf).
Pose2 driveArc(const Pose2& from, float curvature, float distance);

// True when the car's footprint, grown by `clearance` on every side, overlaps an obstacle.
bool poseCollides(const CarShape& car, const Pose2& pose, const std::vector<Obstacle>& obstacles,
                  float clearance);

// Tightest turning radius of the rear axle.
float turningRadius(const CarShape& car);

// Shortest Reeds-Shepp path between two poses of a point that turns no tighter than `radius`,
// ignoring obstacles: poses at most `step` apart, a gear change repeating the pose. The planner's
// heuristic and goal shortcut; exposed for tests.
std::vector<PathPoint> reedsSheppPath(const Pose2& from, const Pose2& to, float radius, float step);
float reedsSheppLength(const Pose2& from, const Pose2& to, float radius);

}  // namespace lumi::vehicle
