#pragma once

#include <string>
#include <vector>

#include "platform/vehicle/path_planner.hpp"
#include "scenes/course.hpp"

// The rules a playable course keeps, checked on its data: the car fits at the spawn and in
// the bay, nothing stands in either, the stars can be picked up, and a route exists from the
// spawn to the bay for the largest of the garage's cars.
namespace lumi {

// The longest, widest, widest-turning car the garage has, as the autopilot sees it: every
// course must fit it.
vehicle::CarShape largestCarShape();

// The hurdles of a course on the ground plane: its obstacles, the barrier posts and the props'
// fixed parts (a swing arm's post, a thrower).
std::vector<vehicle::Obstacle> courseHurdles(const CourseLayout& layout);
// The fixed part a prop stands on, on the ground plane; zero when it has none that is solid.
Vec2 propBaseSize(PropKind kind);
// Everything the moving parts may reach: the barriers' closed arms and the props' sweeps.
// `owners`, when given, gets for each box its stop line (0 .. lines - 1) or lines + its prop.
std::vector<vehicle::Obstacle> propSweeps(const CourseLayout& layout,
                                          std::vector<std::size_t>* owners = nullptr);
// What the autopilot keeps from a moving part, and the stretch of route before one where it
// may stand waiting: just short of a barrier's arm (the car opens it from there), a run-up's
// length short of anything else.
inline constexpr float kHazardClearance = 0.3f;
inline constexpr float kBarrierHoldRoom = 1.5f;
inline constexpr float kPropHoldRoom = 6.5f;

// How far round the spawn and the bay the autopilot looks for its route.
inline constexpr float kAutopilotReach = 15.f;

// From the spawn to the bay, nose or tail first, inside the paved ground and, unless
// `wholeGround`, within the autopilot's reach.
vehicle::PlanRequest courseRoute(const CourseLayout& layout, const vehicle::CarShape& car,
                                 bool wholeGround = false);

// Room kept around the car: at the spawn, and when the planner looks for the route.
inline constexpr float kCourseClearance = 0.25f;
// What a bay must add to the largest car's width and length.
inline constexpr float kBayMargin = 0.4f;
// Radius of a star's pick-up volume.
inline constexpr float kStarRadius = 0.9f;

struct CourseCheck {
    std::vector<std::string> problems;  // empty when the course is playable
    vehicle::PlanResult route;          // spawn to bay, when it was searched
    // Distance of each star from the route (body centre), metres; 0 when not searched.
    std::vector<float> starDetour;
    bool ok() const { return problems.empty(); }
};

// With `searchRoute` false the planner is not run, and neither are the checks that need it.
CourseCheck checkCourse(const CourseLayout& layout, bool searchRoute = true);

}  // namespace lumi
