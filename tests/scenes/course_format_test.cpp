/*
 * Tests how courses are written to JSON, read back and refused, and how a folder of them is served
 * to the game. Most cases start from sample(), turn it into text with courseJson and change that
 * text or its parsed form before handing it to parse, which expects layout 17. A refusal comes
 * back as an empty result with one error line that names the file, the layout and what is wrong.
 * The CourseFolder tests go through real files in a temporary folder, where CourseLibrary puts the
 * fallback course in place of a layout it cannot read and logs why.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "scenes/course_format.hpp"

namespace lumi {
namespace {

using nlohmann::json;

// A small course with something in every list, as a file would hold it.
CourseLayout sample() {
    // The order in each list matters: the broken-file cases address entries by index, so obstacle
    // 3 has to stay the pillar and prop 3 the walker. Numbers matter as well, as some cases search
    // the written text for heading 45 or expect the 30 by 60 ground in a message.
    CourseLayout l;
    l.name = "Sample Lane";
    l.setting = CourseSetting::Night;
    l.groundSize = {30.f, 60.f};
    l.spawn = {{0.f, -25.f}, 0.f};
    l.bay = {{1.5f, 24.f}, 180.f};
    l.baySize = {3.2f, 6.1f};
    l.stars = {Vec3(0.f, 0.f, -12.f), Vec3(2.f, 0.5f, 0.f), Vec3(0.f, 0.f, 12.f)};
    l.stopLines.push_back({{{0.f, -5.f}, 0.f}, 6.5f});
    l.obstacles.push_back({ObstacleKind::Cone, {{-5.f, -20.f}, 0.f}, Vec3(0.f), 0});
    l.obstacles.push_back({ObstacleKind::Wall, {{-6.f, 0.f}, 90.f}, {6.f, 2.f, 0.4f}, 0});
    l.obstacles.push_back({ObstacleKind::ParkedCar, {{-2.5f, 24.f}, 180.f}, Vec3(0.f), 3});
    l.obstacles.push_back({ObstacleKind::Pillar, {{6.f, 10.f}, 45.f}, Vec3(0.f), 0});
    // x 17 lies beyond the ground, which ends at 15, and the file still loads: unlike stars, the
    // spawn and a walker's points, a decoration may stand outside.
    l.decorations.push_back({DecorationKind::LampPost, {{17.f, 0.f}, -90.f}, Vec3(0.f), 0});
    l.decorations.push_back({DecorationKind::Marking, {{0.f, 20.f}, 0.f}, {0.15f, 0.01f, 2.f}, 1});
    // One of each prop, with settings off their defaults where a kind has them.
    auto prop = [&](PropKind kind, Vec2 at) -> CourseProp& {
        CourseProp p;
        p.kind = kind;
        p.pose = {at, 90.f};
        // The reference is good only until the next call, which may move the vector's elements;
        // nod and walker are therefore filled in before another prop is added.
        return l.props.emplace_back(p);
    };
    prop(PropKind::SwingArm, {-4.f, 5.f}).phase = 7.f;
    prop(PropKind::Slider, {-4.f, 8.f}).range = 12.f;
    CourseProp& nod = prop(PropKind::Nodder, {-4.f, 11.f});
    nod.amplitude = 70.f;
    nod.speed = 12.f;
    CourseProp& walker = prop(PropKind::Walker, {-3.f, 14.f});
    walker.pose.heading = 0.f;
    walker.waypoints = {{-3.f, 14.f}, {3.f, 14.f}, {3.f, 16.f}};
    walker.loop = false;
    walker.pause = 2.5f;
    prop(PropKind::Thrower, {10.f, -20.f}).throwPoint = {10.f, 3.f, -19.f};
    prop(PropKind::Coin, {2.f, -8.f}).height = 1.5f;
    prop(PropKind::Blinker, {-4.f, -5.6f});
    prop(PropKind::FollowLight, {-8.f, 0.f}).height = 5.f;
    return l;
}

// The number is given twice, in the file name and as an argument, and the text's own layout field
// has to agree with it: sample text written for 17 passes, one saying 16 is refused.
std::optional<CourseLayout> parse(const std::string& text, std::string& error) {
    return parseCourse(text, "course_017.json", 17, error);
}

TEST(CourseFormat, WritesWhatItReadsBack) {
    const CourseLayout l = sample();
    std::string error;
    const auto back = parse(courseJson(l, 17), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->name, l.name);
    EXPECT_EQ(back->setting, l.setting);
    EXPECT_EQ(back->groundSize, l.groundSize);
    EXPECT_EQ(back->spawn.position, l.spawn.position);
    EXPECT_EQ(back->bay.heading, l.bay.heading);
    // Compared exactly although 3.2 and 6.1 have no exact binary form: the text has to carry
    // enough digits to give back the very same floats.
    EXPECT_EQ(back->baySize, l.baySize);
    EXPECT_EQ(back->stars, l.stars);
    ASSERT_EQ(back->stopLines.size(), 1u);
    EXPECT_FLOAT_EQ(back->stopLines[0].width, 6.5f);
    ASSERT_EQ(back->obstacles.size(), l.obstacles.size());
    for (std::size_t i = 0; i < l.obstacles.size(); ++i) {
        EXPECT_EQ(back->obstacles[i].kind, l.obstacles[i].kind) << i;
        EXPECT_EQ(back->obstacles[i].pose.position, l.obstacles[i].pose.position) << i;
        EXPECT_EQ(back->obstacles[i].pose.heading, l.obstacles[i].pose.heading) << i;
        EXPECT_EQ(back->obstacles[i].size, l.obstacles[i].size) << i;
        EXPECT_EQ(back->obstacles[i].variant, l.obstacles[i].variant) << i;
    }
    ASSERT_EQ(back->decorations.size(), 2u);
    EXPECT_EQ(back->decorations[1].kind, DecorationKind::Marking);
    EXPECT_EQ(back->decorations[1].variant, 1);
    ASSERT_EQ(back->props.size(), l.props.size());
    for (std::size_t i = 0; i < l.props.size(); ++i) {
        // Fields a kind does not use are compared too: a swing arm may not give a range in the
        // file, so its range has to come back as the default it had when written.
        const CourseProp &a = back->props[i], &b = l.props[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.pose.position, b.pose.position) << i;
        EXPECT_EQ(a.pose.heading, b.pose.heading) << i;
        EXPECT_EQ(a.phase, b.phase) << i;
        EXPECT_EQ(a.range, b.range) << i;
        EXPECT_EQ(a.amplitude, b.amplitude) << i;
        EXPECT_EQ(a.speed, b.speed) << i;
        EXPECT_EQ(a.waypoints, b.waypoints) << i;
        EXPECT_EQ(a.loop, b.loop) << i;
        EXPECT_EQ(a.pause, b.pause) << i;
        EXPECT_EQ(a.throwPoint, b.throwPoint) << i;
        EXPECT_EQ(a.height, b.height) << i;
    }
    // Written again, the text is the same: files stay stable under a load and save.
    EXPECT_EQ(courseJson(*back, 17), courseJson(l, 17));
}

// A file of the first format, which had no props, still loads; one that gives them is refused.
TEST(CourseFormat, ReadsTheFirstFormatWithoutProps) {
    json j = json::parse(courseJson(sample(), 17));
    // Relabelling the text as format 1 is not enough, as its props are still there; the message
    // shows that they are refused instead of dropped. With them erased, the rest, stop line
    // included, still loads.
    j["format"] = 1;
    std::string error;
    EXPECT_FALSE(parse(j.dump(), error));
    EXPECT_EQ(error, "course_017.json: layout 17: props: needs format 2");
    j.erase("props");
    const auto l = parse(j.dump(), error);
    ASSERT_TRUE(l) << error;
    EXPECT_TRUE(l->props.empty());
    EXPECT_EQ(l->stopLines.size(), 1u);
}

TEST(CourseFormat, OptionalFieldsTakeTheirDefaults) {
    json j = json::parse(courseJson(sample(), 17));
    j.erase("stopLines");
    j.erase("decorations");
    j["obstacles"][0].erase("size");
    // The sample gives this star a height of 0.5, so the 0 found below can only come from the
    // default.
    j["stars"][1].erase("height");
    std::string error;
    const auto l = parse(j.dump(), error);
    ASSERT_TRUE(l) << error;
    EXPECT_TRUE(l->stopLines.empty());
    EXPECT_TRUE(l->decorations.empty());
    EXPECT_EQ(l->obstacles[0].size, Vec3(0.f));
    EXPECT_EQ(l->stars[1].y, 0.f);
}

// A broken file: one change to the sample, and the one line the loader answers with.
struct Broken {
    const char* what;
    const char* pointer;  // JSON pointer of the changed value
    json value;           // null erases it
    const char* message;  // after "course_017.json: layout 17: "
};

class CourseRefusal : public ::testing::TestWithParam<Broken> {};

TEST_P(CourseRefusal, NamesFileLayoutAndField) {
    const Broken& b = GetParam();
    json j = json::parse(courseJson(sample(), 17));
    const json::json_pointer at(b.pointer);
    json& parent = j[at.parent_pointer()];
    // A value is erased through its parent, and an array needs a position where an object needs a
    // name: "/stars/2" takes element 2 out of stars and leaves two, "/bay" removes the member bay
    // from the root.
    if (b.value.is_null() && parent.is_array())
        parent.erase(std::stoul(at.back()));
    else if (b.value.is_null())
        parent.erase(at.back());
    else
        j[at] = b.value;
    std::string error;
    EXPECT_FALSE(parse(j.dump(), error));
    EXPECT_EQ(error, std::string("course_017.json: layout 17: ") + b.message);
}

// The ground is centred on the origin, so 30 by 60 allows x from -15 to 15 and z from -30 to 30: a
// star at x 40 and a spawn at z -31 both fall outside. 1e300 is a valid double that does not fit a
// float, which is why it is refused as not finite. Unknown fields get into the text by assigning
// to a key that was not there.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, CourseRefusal,
    ::testing::Values(
        Broken{"HeadingNotANumber", "/obstacles/3/pose/heading", "north",
               "obstacles[3].pose.heading: not a number"},
        Broken{"HeadingABool", "/spawn/heading", true, "spawn.heading: not a number"},
        Broken{"NumberOutOfFloat", "/obstacles/0/pose/x", 1e300,
               "obstacles[0].pose.x: not a finite number"},
        Broken{"FarAway", "/obstacles/1/pose/z", 9000,
               "obstacles[1].pose.z: 9000 is outside -500..500"},
        Broken{"BadHeading", "/bay/pose/heading", 1000,
               "bay.pose.heading: 1000 is outside -720..720"},
        Broken{"NoBay", "/bay", nullptr, "bay: missing"},
        Broken{"NoBaySize", "/bay/size", nullptr, "bay.size: missing"},
        Broken{"FlatBay", "/bay/size/0", 0, "bay.size[0]: 0 is not above 0"},
        Broken{"BaySizeShort", "/bay/size", json::array({3}),
               "bay.size: not an array of 2 numbers"},
        Broken{"NegativeGround", "/ground/1", -60, "ground[1]: -60 is not above 0"},
        Broken{"HugeGround", "/ground/0", 5000, "ground[0]: 5000 is above 400"},
        Broken{"TwoStars", "/stars/2", nullptr, "stars: 2 given, a course has exactly 3"},
        Broken{"StarsNotAList", "/stars", "three", "stars: not an array"},
        Broken{"StarOffTheGround", "/stars/0/x", 40,
               "stars[0]: (40, -12) is off the ground (30 by 60 around the origin)"},
        Broken{"StarTooHigh", "/stars/1/height", 50, "stars[1].height: 50 is outside 0..20"},
        Broken{"SpawnOffTheGround", "/spawn/z", -31,
               "spawn: (0, -31) is off the ground (30 by 60 around the origin)"},
        Broken{"UnknownSetting", "/setting", "Beach",
               "setting: unknown name \"Beach\" (one of CityLot, Harbour, Park, Garage, Street, "
               "Night, MultiStorey)"},
        Broken{"UnknownObstacle", "/obstacles/2/kind", "Boulder",
               "obstacles[2].kind: unknown name \"Boulder\" (one of Cone, Barrier, Wall, Planter, "
               "ParkedCar, Kerb, "
               "Pillar, Fence)"},
        Broken{"KindNotAString", "/decorations/0/kind", 3, "decorations[0].kind: not a string"},
        Broken{"MisspeltField", "/obstacles/1/heding", 5, "obstacles[1].heding: unknown field"},
        Broken{"StrayTopField", "/colour", "red", "colour: unknown field"},
        Broken{"SizeOfTwo", "/obstacles/1/size", json::array({1, 2}),
               "obstacles[1].size: not an array of 3 numbers"},
        Broken{"ZeroSize", "/decorations/1/size/2", 0, "decorations[1].size[2]: 0 is not above 0"},
        Broken{"FractionalVariant", "/obstacles/2/variant", 1.5,
               "obstacles[2].variant: not a whole number"},
        Broken{"NegativeVariant", "/obstacles/2/variant", -1,
               "obstacles[2].variant: -1 is outside 0..999"},
        Broken{"PoseNotAnObject", "/obstacles/0/pose", json::array({1, 2, 0}),
               "obstacles[0].pose: not an object"},
        Broken{"StopLineNarrow", "/stopLines/0/width", 0, "stopLines[0].width: 0 is not above 0"},
        Broken{"NoObstacleList", "/obstacles", nullptr, "obstacles: missing"},
        Broken{"EmptyName", "/name", "", "name: empty"},
        Broken{"NewerFormat", "/format", 3,
               "format: version 3 is not read by this game (it reads 1 to 2)"},
        Broken{"NoFormat", "/format", nullptr, "format: missing"},
        Broken{"UnknownProp", "/props/0/kind", "Windmill",
               "props[0].kind: unknown name \"Windmill\" (one of SwingArm, Slider, Nodder, "
               "Walker, Thrower, Coin, Blinker, FollowLight)"},
        Broken{"FieldOfAnotherKind", "/props/0/range", 10, "props[0].range: unknown field"},
        Broken{"PhaseNotWhole", "/props/0/phase", 6.5, "props[0].phase: not a whole number"},
        Broken{"SliderRunsTooFar", "/props/1/range", 100, "props[1].range: 100 is outside 1..60"},
        Broken{"WalkerWithOnePoint", "/props/3/waypoints", json::array({json::array({0, 0})}),
               "props[3].waypoints: 1 given, a walker needs at least 2"},
        Broken{"WalkerOffTheGround", "/props/3/waypoints/1/0", 40,
               "props[3].waypoints[1]: (40, 14) is off the ground (30 by 60 around the origin)"},
        Broken{"LoopNotABool", "/props/3/loop", 1, "props[3].loop: not true or false"},
        Broken{"ThrowerWithoutPoint", "/props/4/throwPoint", nullptr,
               "props[4].throwPoint: missing"},
        Broken{"ThrowFromTheSky", "/props/4/throwPoint/1", 80,
               "props[4].throwPoint[1]: 80 is outside 0..30"},
        Broken{"OtherLayout", "/layout", 16, "layout: the file says 16, its name says 17"}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.what); });

TEST(CourseFormat, RefusesWhatIsNotACourseObject) {
    for (const char* text : {"", "{\"format\": 1,", "[1, 2, 3]", "42"}) {
        std::string error;
        EXPECT_FALSE(parse(text, error)) << text;
        EXPECT_EQ(error.rfind("course_017.json: layout 17: ", 0), 0u) << error;
        // "[" and "4" begin the two texts that are valid JSON of the wrong type. For the empty
        // text, text[0] is the terminating zero, so it is expected to be invalid JSON.
        EXPECT_NE(error.find(text[0] == '[' || text[0] == '4' ? "not an object" : "not valid JSON"),
                  std::string::npos)
            << error;
    }
}

// Failures the JSON library reports in ways of its own: each is still the one refusal line.
TEST(CourseFormat, RefusesEveryKindOfBrokenText) {
    const std::string good = courseJson(sample(), 17);
    const auto replaced = [&](std::string_view from, std::string_view to) {
        // Works on the exact text courseJson writes, spaces included: "layout": 17 has one after
        // the colon and "heading":45 has none. If the writer's spacing changes, find gives npos,
        // the check fails and replace throws std::out_of_range.
        std::string t = good;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // a part of the line after "course_017.json: layout 17: "
    };
    // 1e400 is past the largest double, about 1.8e308, so the parser itself stops.
    // 123456789012345678901 does not fit 64 bits and is read as a floating-point number, hence not
    // whole, while 18446744073709551615 is 2^64 - 1, still an integer but out of range. Trailing
    // spaces are valid JSON, so the size limit alone can refuse the padded text. The 100000 nested
    // arrays take 200000 bytes, under that limit, and parse as an array.
    const Case cases[] = {
        {"beyond a double", replaced("\"heading\":45", "\"heading\":1e400"),
         "not valid JSON: number overflow"},
        {"below a double", replaced("\"heading\":45", "\"heading\":-1e400"),
         "not valid JSON: number overflow"},
        {"integer past 64 bits", replaced("\"layout\": 17", "\"layout\": 123456789012345678901"),
         "layout: not a whole number"},
        {"largest unsigned", replaced("\"layout\": 17", "\"layout\": 18446744073709551615"),
         "layout: 18446744073709551615 is out of range"},
        {"not UTF-8", replaced("Sample Lane", "Sample \xff Lane"), "not valid JSON"},
        {"too large", good + std::string(kCourseMaxBytes, ' '), "larger than 1048576 bytes"},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), "not an object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.text, error)) << c.what;
        EXPECT_EQ(error.rfind("course_017.json: layout 17: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// Gives each test an empty folder of its own and a log to read back. A CourseLibrary made in a
// test body is gone before log is, which matters because it reports on a course when that course
// is first asked for.
class CourseFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("lumiroad-courses-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // A process id can come round again, so a folder left by an earlier run that did not reach
        // TearDown is cleared first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        log.setQuiet(true);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    Log log;
};

TEST_F(CourseFolder, ARefusedOrMissingFileCostsOneLineAndPlaysTheFallback) {
    CourseLayout good = sample();
    ASSERT_TRUE(saveCourseFile(dir / courseFileName(0), good, 0));
    // Written for layout 1 so that the heading is the one thing wrong with it; a file saying 0
    // would be refused for its layout number.
    json broken = json::parse(courseJson(good, 1));
    broken["obstacles"][3]["pose"]["heading"] = "north";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the library opens it.
    std::ofstream(dir / courseFileName(1)) << broken.dump();
    // Layout 2 has no file at all.

    const CourseLibrary courses(dir, log, 3);
    ASSERT_EQ(courses.size(), 3u);
    EXPECT_TRUE(log.recent().empty());  // nothing is read before it is needed
    EXPECT_EQ(courses[0].name, "Sample Lane");
    EXPECT_EQ(courses[1].name, fallbackCourse().name);
    EXPECT_EQ(courses[2].name, fallbackCourse().name);
    EXPECT_EQ(courses[7].name, fallbackCourse().name);  // past the end
    EXPECT_TRUE(log.contains(
        "course_001.json: layout 1: obstacles[3].pose.heading: not a number; the level plays "
        "the fallback course"));
    EXPECT_TRUE(log.contains("course_002.json: layout 2: cannot be read"));
    EXPECT_FALSE(log.contains("course_000.json"));
    // Asked again, a refused layout is not read (or reported) again.
    const std::size_t lines = log.recent().size();
    EXPECT_EQ(courses[1].name, fallbackCourse().name);
    EXPECT_EQ(log.recent().size(), lines);
    EXPECT_EQ(&courses[0], &courses[0]);
}

TEST_F(CourseFolder, NoFolderMeansEveryLevelPlaysTheFallback) {
    // The folder is never created. The size still comes from the count passed in, and the missing
    // folder gets no log line of its own: the 4 lines counted below are one for each layout asked
    // for.
    const CourseLibrary courses(dir / "gone", log, 4);
    ASSERT_EQ(courses.size(), 4u);
    for (std::size_t i = 0; i < courses.size(); ++i)
        EXPECT_EQ(courses[i].name, fallbackCourse().name);
    EXPECT_EQ(log.recent().size(), 4u);
}

TEST_F(CourseFolder, SavingReplacesTheFileWhole) {
    const auto file = dir / courseFileName(5);
    std::ofstream(file) << "old";
    std::string why;
    ASSERT_TRUE(saveCourseFile(file, sample(), 5, &why)) << why;
    std::string error;
    EXPECT_TRUE(loadCourseFile(file, 5, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / (courseFileName(5) + ".tmp")));
    EXPECT_FALSE(saveCourseFile(dir / "no" / "such" / "dir.json", sample(), 5, &why));
    EXPECT_FALSE(why.empty());
}

TEST(CourseFormat, AssetFolderCanBeOverridden) {
    const char* before = std::getenv("LUMI_ASSET_DIR");
    // Copied before setenv is called, since that may overwrite or free the memory getenv pointed
    // at.
    const std::string saved = before ? before : "";
    setenv("LUMI_ASSET_DIR", "/somewhere/else", 1);
    EXPECT_EQ(courseDirectory(), std::filesystem::path("/somewhere/else/courses"));
    // Put back before the last check, which needs the real course folder, and for other tests in
    // this process. A variable that was unset is removed, not set to an empty string.
    // courseDirectory has to look the variable up at each call for both checks to hold.
    if (before)
        setenv("LUMI_ASSET_DIR", saved.c_str(), 1);
    else
        unsetenv("LUMI_ASSET_DIR");
    EXPECT_TRUE(std::filesystem::is_regular_file(courseDirectory() / courseFileName(0)));
}

}  // namespace
}  // namespace lumi
