#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math.hpp"

// A course of the level scene described as plain data, and the builder that turns one into
// scene objects. Ground-plane conventions: a 2D point is (x, z); a heading of 0 faces +z
// and grows as the nose turns towards +x (seen from above), in degrees.
namespace lumi {

class Object;

struct CoursePose {
    Vec2 position{0.f};   // (x, z)
    float heading = 0.f;  // degrees
};

// What a course looks like around the drivable area.
enum class CourseSetting {
    CityLot,      // asphalt lot, lawns, town blocks
    Harbour,      // concrete quay, water, containers
    Park,         // lanes through grass and trees
    Garage,       // a covered car park: concrete, pillars, strip lights
    Street,       // a town street: asphalt between pavements and house fronts
    Night,        // a lot after dark, lit by its lamp posts
    MultiStorey,  // an open deck of a multi-storey car park
};

enum class ObstacleKind { Cone, Barrier, Wall, Planter, ParkedCar, Kerb, Pillar, Fence };

struct CourseObstacle {
    ObstacleKind kind = ObstacleKind::Cone;
    CoursePose pose;
    // Width (x), height and length (z) before the heading turns it; zero takes the kind's
    // usual size.
    Vec3 size{0.f};
    int variant = 0;  // colour choice (parked cars)
};

// A stop line across the lane; a barrier stands just beyond it (towards the heading).
struct CourseStopLine {
    CoursePose pose;  // centre of the line; the heading is the direction of travel
    float width = 7.f;
};

// Markings are paint on the ground (variant 0 a line, 1 an empty bay, 2 an arrow, 3 hatching);
// a verge is a patch of the ground beside the paving (lawn, pavement, water) laid over the dead
// space between lanes. Both are flat: their size is (width, unused, length).
enum class DecorationKind { Tree, Bush, LampPost, Building, Container, Bench, Marking, Verge };

struct CourseDecoration {
    DecorationKind kind = DecorationKind::Tree;
    CoursePose pose;
    Vec3 size{0.f};  // zero takes the kind's usual size
    int variant = 0;
};

// The moving and living parts of a course. Those that move are hurdles; coins and lights are
// decoration. For the kinds that cross a lane the pose's heading runs along the lane, and what
// moves reaches across it, to the heading's right.
enum class PropKind {
    SwingArm,     // an arm on a hinge: lies across the lane, swings upright, swings back
    Slider,       // a block that runs back and forth across the lane
    Nodder,       // an upright arm that tips down across the lane and back
    Walker,       // a pedestrian going from point to point
    Thrower,      // throws a ball towards the car now and then
    Coin,         // spins by the lane
    Blinker,      // a warning lamp that blinks
    FollowLight,  // a lamp that turns to face the car
};

struct CourseProp {
    PropKind kind = PropKind::Coin;
    CoursePose pose;                 // hinge, start of the run, foot, or where it stands
    float length = 0.f;              // arm or block width across the lane; 0 takes the usual
    float range = 30.f;              // slider: how far it runs
    float phase = 0.f;               // swing arm: seconds up and down (5..9); 0 picks at start
    float amplitude = 90.f;          // nodder: degrees it tips
    float speed = 0.f;               // nodder degrees a second, walker metres a second; 0: usual
    std::vector<Vec2> waypoints;     // walker: it starts at the first
    bool loop = true;                // walker: starts again after the last point
    float pause = 0.f;               // walker: seconds at each point
    Vec3 throwPoint{0.f, 3.f, 0.f};  // thrower: where its balls appear (x, height, z)
    float height = 0.f;              // coin, follow light: above the ground; 0 takes the usual
};

struct CourseLayout {
    std::string name;
    CourseSetting setting = CourseSetting::CityLot;
    Vec2 groundSize{60.f, 90.f};  // the paved area, centred on the origin
    CoursePose spawn;             // the car's body centre
    CoursePose bay;               // centre of the parking bay; the heading points into it
    Vec2 baySize{3.4f, 6.f};      // width, length
    std::vector<CourseObstacle> obstacles;
    std::array<Vec3, 3> stars{};  // pick-ups; y is the height above the ground
    std::vector<CourseStopLine> stopLines;
    std::vector<CourseDecoration> decorations;
    std::vector<CourseProp> props;
};

// Usual size of each kind (width, height, length).
Vec3 defaultSize(ObstacleKind kind);
Vec3 defaultSize(DecorationKind kind);
// The collider box an obstacle gets (width, height, length): a parked car takes its car's body.
Vec3 colliderSize(const CourseObstacle& obstacle);
// Where a stop line's barrier post stands (a hurdle of kBarrierPostSize), on the ground plane.
inline constexpr Vec3 kBarrierPostSize{0.5f, 1.1f, 0.5f};
Vec2 barrierPostPosition(const CourseStopLine& line);
// The barrier's arm closes the lane this far beyond its stop line, so that a car held before the
// arm stands in the barrier's volume, past the line.
inline constexpr float kBarrierSetBack = 5.5f;
// The closed arm's box on the ground plane: centre, half extents (across, along) and heading.
struct GroundBox {
    Vec2 centre{0.f};
    Vec2 halfExtents{0.f};
    float heading = 0.f;  // degrees
};
GroundBox barrierArmBox(const CourseStopLine& line);
// The usual sizes of the props that move (width across the lane, height, depth along it).
inline constexpr float kSwingArmLength = 7.f;
inline constexpr float kNodderLength = 6.f;
inline constexpr Vec3 kSliderBlock{2.f, 1.2f, 0.6f};
inline constexpr float kWalkerRadius = 0.3f;
inline constexpr float kBallRadius = 0.35f;
// What a prop may occupy at some time, as ground boxes (a walker's path, an arm's sweep);
// empty for decoration and for throwers, whose balls land where the car leads them.
std::vector<GroundBox> propSweep(const CourseProp& prop);
bool propMoves(PropKind kind);

// The courses made in code, in layout order.
const std::vector<CourseLayout>& builtinCourses();

// Names of the parts of a built course.
namespace courseparts {
inline constexpr const char* kSpawnPoint = "SpawnPoint";
inline constexpr const char* kBay = "Bay";
inline constexpr const char* kObstacles = "Obstacles";
inline constexpr const char* kStars = "Stars";
inline constexpr const char* kStopLines = "StopLines";
inline constexpr const char* kBoomArm = "BoomArm";  // the barrier's arm, beside each stop line
inline constexpr const char* kProps = "Props";
}  // namespace courseparts

// Builds the layout object "Course<index>" under `levelsParent`, hidden: a spawn point
// tagged "spawnpointtag", a parking bay tagged "Finish" (a trigger, drawn as a marked bay
// that turns green while the car is inside), obstacles tagged "hurdle" (static colliders),
// three stars tagged "star" (triggers) and stop lines tagged "atstop" with their barriers,
// on its ground and among its decoration.
Object& buildCourse(Object& levelsParent, const CourseLayout& layout, int index);

// The world pose of a ground-plane pose at height `y`.
Vec3 worldPoint(Vec2 groundPoint, float y = 0.f);
Quat headingRotation(float headingDeg);

}  // namespace lumi
