/*
 * Tests the course checker and then holds the game's own course files to it. The first part starts
 * from the fallback course, which must pass, and spoils one thing at a time to see that the
 * checker reports it. The second part loads the numbered layouts through gameLayouts, which puts
 * the fallback course in place of one that fails to load so that indices stay true. Those layouts
 * are checked for playability, built into scenes whose tagged objects are counted, and compared
 * with one another as a set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "scenes/cars.hpp"
#include "scenes/course.hpp"
#include "scenes/course_check.hpp"
#include "scenes/course_format.hpp"

namespace lumi {
namespace {

// One message to a line, and an empty string when there are none, so it serves both as failure
// output and as the text that CourseFault searches.
std::string problems(const CourseCheck& c) {
    std::string out;
    for (const auto& p : c.problems) out += p + "\n";
    return out;
}

TEST(CourseCheck, TheLargestCarIsTheGaragesEnvelope) {
    const vehicle::CarShape big = largestCarShape();
    for (int i = 0; i < kCarCount; ++i) {
        const Vec3 body = carDesign(i).bodySize;
        EXPECT_GE(big.length, body.z) << i;
        EXPECT_GE(big.width, body.x) << i;
    }
    // Length and width say nothing about steering, so the turning radius is compared car by car
    // too. The 1e-4 slack keeps float rounding from failing a car whose radius equals the
    // envelope's.
    for (int i = 0; i < kCarCount; ++i)
        EXPECT_GE(vehicle::turningRadius(big),
                  vehicle::turningRadius(vehicle::Autopilot::shapeOf(carDesign(i))) - 1e-4f);
}

TEST(CourseCheck, TheFallbackCourseIsPlayable) {
    const CourseCheck c = checkCourse(fallbackCourse());
    EXPECT_TRUE(c.ok()) << problems(c);
    EXPECT_TRUE(c.route.found);
}

// One fault put into the fallback course, and what the check must say about it.
struct Fault {
    // Becomes the test's name, so it has to be unique in the list and made of letters, digits and
    // underscores.
    const char* what;
    std::function<void(CourseLayout&)> apply;
    const char* says;
};

class CourseFault : public ::testing::TestWithParam<Fault> {};

// Other problems may turn up beside the expected one, since a single change can break several
// rules; the case passes as long as its own text is among them.
TEST_P(CourseFault, IsFound) {
    CourseLayout l = fallbackCourse();
    GetParam().apply(l);
    const CourseCheck c = checkCourse(l);
    EXPECT_NE(problems(c).find(GetParam().says), std::string::npos) << problems(c);
}

CourseObstacle at(ObstacleKind kind, Vec2 p, float heading = 0.f, Vec3 size = Vec3(0.f)) {
    return {kind, {p, heading}, size, 0};
}
// A prop facing +z, so that what it moves reaches towards +x.
CourseProp prop(PropKind kind, Vec2 p) {
    CourseProp out;
    out.kind = kind;
    out.pose = {p, 0.f};
    return out;
}

// Positions taken from the bay or the spawn follow the fallback course if it changes, but fixed
// ones, such as the star at (-4, 32) and the tree at (0, -8), count on where its planters and lane
// are now. SpawnOffTheGround puts the car's centre 1 m inside the edge: on ground 60 m long that
// is z -29, so it is the body that sticks out.
INSTANTIATE_TEST_SUITE_P(
    Faults, CourseFault,
    ::testing::Values(
        Fault{"BayTooNarrow",
              [](CourseLayout& l) {
                  l.baySize = {2.1f, 6.f};
              },
              "too small for the largest car"},
        Fault{"BayTooShort",
              [](CourseLayout& l) {
                  l.baySize = {3.4f, 5.f};
              },
              "too small for the largest car"},
        Fault{
            "ConeInTheBay",
            [](CourseLayout& l) { l.obstacles.push_back(at(ObstacleKind::Cone, l.bay.position)); },
            "overlaps the bay"},
        Fault{"ParkedCarAcrossTheBay",
              [](CourseLayout& l) {
                  l.obstacles.push_back(
                      at(ObstacleKind::ParkedCar, l.bay.position + Vec2(2.5f, 0.f), 90.f));
              },
              "overlaps the bay"},
        Fault{"BarrierOnTheSpawn",
              [](CourseLayout& l) {
                  l.obstacles.push_back(
                      at(ObstacleKind::Barrier, l.spawn.position + Vec2(0.f, 2.f)));
              },
              "overlaps the car at the spawn"},
        Fault{"SpawnInTheBay",
              [](CourseLayout& l) { l.spawn.position = l.bay.position - Vec2(0.f, 3.f); },
              "starts in or beside the bay"},
        Fault{"SpawnOffTheGround",
              [](CourseLayout& l) { l.spawn.position.y = -l.groundSize.y * 0.5f + 1.f; },
              "reaches off the ground"},
        Fault{"StarInAPlanter", [](CourseLayout& l) { l.stars[2] = Vec3(-4.f, 0.f, 32.f); },
              "star 2 touches a hurdle"},
        Fault{"StarInTheBay", [](CourseLayout& l) { l.stars[1] = worldPoint(l.bay.position); },
              "star 1 is in the bay"},
        Fault{"StarAtTheSpawn",
              [](CourseLayout& l) { l.stars[0] = worldPoint(l.spawn.position + Vec2(0.f, 2.f)); },
              "star 0 is at the spawn"},
        Fault{"StarsOnTopOfEachOther",
              [](CourseLayout& l) { l.stars[1] = l.stars[0] + Vec3(1.f, 0.f, 0.f); },
              "stars 0 and 1 are on top of each other"},
        Fault{"StarOutOfReach", [](CourseLayout& l) { l.stars[1].y = 4.f; },
              "star 1 hangs too high"},
        Fault{
            "StarInAPen",
            [](CourseLayout& l) {
                // Beyond the cone line, fenced in on every side: the car cannot get there.
                const Vec2 c{9.5f, 0.f};
                // The pen is a closed square: fences 7 m long stand 3.5 m from this point on its
                // four sides and meet at the corners, covering x 6 to 13 and z -3.5 to 3.5.
                // Shorter fences would leave gaps there.
                l.stars[1] = worldPoint(c);
                for (Vec2 d : {Vec2(0.f, 3.5f), Vec2(0.f, -3.5f)})
                    l.obstacles.push_back(at(ObstacleKind::Fence, c + d, 0.f, {7.f, 1.2f, 0.12f}));
                for (Vec2 d : {Vec2(3.5f, 0.f), Vec2(-3.5f, 0.f)})
                    l.obstacles.push_back(at(ObstacleKind::Fence, c + d, 90.f, {7.f, 1.2f, 0.12f}));
            },
            "star 1 cannot be reached"},
        Fault{"WallAcrossTheLane",
              [](CourseLayout& l) {
                  l.obstacles.push_back(at(ObstacleKind::Wall, {0.f, 8.f}, 0.f, {26.f, 2.f, 0.4f}));
              },
              "no route from the spawn to the bay"},
        Fault{
            "BarrierPostInTheWay",
            [](CourseLayout& l) {
                // A stop line so narrow that its post stands in the bay.
                l.stopLines.push_back({{l.bay.position + Vec2(1.2f, -kBarrierSetBack), 0.f}, 0.1f});
            },
            "overlaps the bay"},
        Fault{"SwingArmOverTheBay",
              [](CourseLayout& l) {
                  // Standing 3 m towards -x, it reaches back over the bay with its arm. The
                  // message names prop 0, so this case counts on the fallback course having no
                  // props of its own.
                  l.props.push_back(prop(PropKind::SwingArm, l.bay.position - Vec2(3.f, 0.f)));
              },
              "prop 0 reaches into the bay"},
        Fault{"WalkerThroughTheSpawn",
              [](CourseLayout& l) {
                  CourseProp p = prop(PropKind::Walker, l.spawn.position);
                  // Waypoints are places on the course, not offsets from the prop's pose: this 8 m
                  // walk has the spawn at its middle.
                  p.waypoints = {l.spawn.position - Vec2(4.f, 0.f),
                                 l.spawn.position + Vec2(4.f, 0.f)};
                  l.props.push_back(p);
              },
              "prop 0 reaches the car at the spawn"},
        Fault{"BarrierFacingTheWayBack",
              [](CourseLayout& l) {
                  // Its arm comes before its line on the way to the bay.
                  l.stopLines.push_back({{{0.f, 0.f}, 180.f}, 7.f});
              },
              "meets the barrier of stop line 0 before its line"},
        Fault{"SwingArmsTooCloseToWaitBetween",
              [](CourseLayout& l) {
                  // The arms share x -4 and stand 4 m apart along z, too little for a car to stop
                  // short of the second without being in the sweep of the first.
                  l.props.push_back(prop(PropKind::SwingArm, {-4.f, -4.f}));
                  l.props.push_back(prop(PropKind::SwingArm, {-4.f, 0.f}));
              },
              "waiting for one moving part stands in another"},
        Fault{"ThrowerBesideTheSpawn",
              [](CourseLayout& l) {
                  CourseProp p = prop(PropKind::Thrower, l.spawn.position + Vec2(8.f, 4.f));
                  p.throwPoint = worldPoint(p.pose.position, 3.f);
                  l.props.push_back(p);
              },
              "throws from within 26 m"},
        Fault{"TreeOnTheRoute",
              [](CourseLayout& l) {
                  l.decorations.push_back({DecorationKind::Tree, {{0.f, -8.f}, 0.f}, Vec3(0.f), 0});
              },
              "drives through a decoration"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.what); });

// --- the game's courses ---

// Layouts from … to − 1 of the game, as their files say; one that does not load is a failure.
std::vector<CourseLayout> gameLayouts(int from = 0, int to = kCourseCount) {
    std::vector<CourseLayout> all;
    for (int i = from; i < std::min(to, kCourseCount); ++i) {
        std::string error;
        auto l = loadCourseFile(courseDirectory() / courseFileName(i), i, error);
        EXPECT_TRUE(l) << error;
        // The fallback course keeps all[k] standing for layout from + k after a failed load, and
        // lets callers use front() on a range of one; the failure has been recorded by then.
        all.push_back(l ? std::move(*l) : fallbackCourse());
    }
    return all;
}

std::string layoutName(const ::testing::TestParamInfo<int>& info) {
    return fmt::format("{:03}", info.param);
}

// Every layout: it loads, the car fits, the stars can be had and the largest car has a
// route into the bay.
class GameCourse : public ::testing::TestWithParam<int> {};

TEST_P(GameCourse, IsPlayable) {
    const CourseCheck c = checkCourse(gameLayouts(GetParam(), GetParam() + 1).front());
    EXPECT_TRUE(c.ok()) << courseFileName(GetParam()) << ":\n" << problems(c);
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, GameCourse, ::testing::Range(0, kCourseCount), layoutName);

// Built into a scene: one spawn, one bay, three stars, and a solid hurdle for every obstacle.
// Thirteen layouts to a scene: a fraction of a scene's cost each, and eight runs in parallel.
class GameCourseParts : public testing::GameFixture, public ::testing::WithParamInterface<int> {};

TEST_P(GameCourseParts, BuildOneSpawnOneBayThreeStars) {
    const int first = GetParam() * 13;
    const std::vector<CourseLayout> all = gameLayouts(first, first + 13);
    std::vector<Object*> built;
    load("Courses", [&](Scene& s) {
        Object& levels = s.create("Levels");
        for (std::size_t i = 0; i < all.size(); ++i)
            built.push_back(&buildCourse(levels, all[i], first + static_cast<int>(i)));
    });
    // The loop below indexes built by the position in all, so a short list has to stop the test
    // here.
    ASSERT_EQ(built.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string file = courseFileName(first + static_cast<int>(i));
        std::map<std::string, int> tags;
        std::function<void(const Object&)> walk = [&](const Object& o) {
            ++tags[o.tag];
            for (std::size_t c = 0; c < o.childCount(); ++c) walk(*o.child(c));
        };
        walk(*built[i]);
        const CourseLayout& l = all[i];
        EXPECT_EQ(tags["spawnpointtag"], 1) << file;
        EXPECT_EQ(tags["Finish"], 1) << file;
        EXPECT_EQ(tags["star"], 3) << file;
        EXPECT_EQ(tags["atstop"], static_cast<int>(l.stopLines.size())) << file;
        // Each stop line's post and arm; a swing arm's or a nodder's foot and arm, a thrower and
        // its ball, a slider's block, a walker.
        int expected = static_cast<int>(l.obstacles.size() + 2 * l.stopLines.size());
        // A prop with a base adds two hurdles, one that moves without a base adds one, and the
        // rest add none. With 4 obstacles, 1 stop line, a swing arm and a walker that makes 4 + 2
        // + 2 + 1 = 9.
        for (const CourseProp& p : l.props)
            expected += propBaseSize(p.kind) != Vec2(0.f) ? 2 : propMoves(p.kind) ? 1 : 0;
        EXPECT_EQ(tags["hurdle"], expected) << file;
    }
}

// Rounds up so that a last, partly filled group still gets its scene: 104 layouts give 8 groups,
// 105 give 9.
INSTANTIATE_TEST_SUITE_P(AllLayouts, GameCourseParts,
                         ::testing::Range(0, (kCourseCount + 12) / 13));

// The set as a whole: every layout there, no two alike, the later ones bigger.
TEST(GameCourses, FormAVariedSetThatGrows) {
    const std::vector<CourseLayout> all = gameLayouts();
    std::set<std::string> names;
    std::map<CourseSetting, int> settings;
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(names.insert(all[i].name).second) << "two layouts called " << all[i].name;
        ++settings[all[i].setting];
        if (i > 0) {
            EXPECT_NE(all[i - 1].setting, all[i].setting)
                << "layouts " << i - 1 << " and " << i << " look alike";
        }
    }
    EXPECT_EQ(settings.size(), 7u);
    for (const auto& [setting, count] : settings) EXPECT_GE(count, 5) << static_cast<int>(setting);
    // Mean ground area of the layouts from up to but not including to. The indices are not
    // checked, so the set must hold at least 104 layouts for the comparison below.
    auto area = [&](int from, int to) {
        float sum = 0.f;
        for (int i = from; i < to; ++i)
            sum += all[static_cast<std::size_t>(i)].groundSize.x *
                   all[static_cast<std::size_t>(i)].groundSize.y;
        return sum / static_cast<float>(to - from);
    };
    // Layouts 78 to 103 against 0 to 25: if the early ones average 1800 square metres, the late
    // ones need more than 3600.
    EXPECT_GT(area(78, 104), 2.f * area(0, 26));
}

}  // namespace
}  // namespace lumi
