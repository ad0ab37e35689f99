#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "e2e/e2e_support.hpp"

namespace lumi::e2e {
namespace {

// The real game finds its course files, plays a level on one and, when a file is refused,
// says so once and plays the fallback course instead.
class CourseFiles : public E2eTest {
protected:
    // Easy `level` with the autopilot, from the level scene straight away.
    RunResult park(int level) {
        const auto script =
            writeScript("park.txt",
                        "set-pref int modeselectionz 1\n"
                        "set-pref int timercheckex " +
                            std::to_string(level) +
                            "\n"
                            "load-scene GamePlay\n"
                            "wait-seconds 3.2\n"
                            "autopilot on\n"
                            "click Prompts/Key_Car_start/Box/Card/KeyButton\n"
                            "wait-until-pref pausefailcompleteStatus completed 120\n"
                            "expect-pref failedduetotime no\n");
        return runGame("--headless --scene Placeholder " + dataArgs() + " --script '" +
                       script.string() + "'");
    }
};

TEST_F(CourseFiles, ALateLayoutIsParkedFromItsFile) {
    const RunResult r = park(74);  // layout 73, a harbour zigzag
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("fallback course"), std::string::npos) << r.output;
}

TEST_F(CourseFiles, ARefusedFileIsReportedAndTheLevelStillPlays) {
    const auto courses = dir_ / "assets" / "courses";
    std::filesystem::create_directories(courses);
    std::ofstream(courses / "course_000.json")
        << R"({"format": 1, "layout": 0, "name": "Broken", "setting": "Moon"})";
    setenv("LUMI_ASSET_DIR", (dir_ / "assets").c_str(), 1);
    const RunResult r = park(1);
    unsetenv("LUMI_ASSET_DIR");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("course_000.json: layout 0: setting: unknown name \"Moon\""),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("the level plays the fallback course"), std::string::npos) << r.output;
}

// A long straight lane past one of every prop: the barrier opens after the stop, the autopilot
// waits its turn at the swing arm, the slider, the nodder and the walker, and the thrower's balls
// land behind it; coins and lights look on.
TEST_F(CourseFiles, EveryKindOfPropIsPassedOnTheWayToTheBay) {
    const auto courses = dir_ / "assets" / "courses";
    std::filesystem::create_directories(courses);
    std::ofstream(courses / "course_000.json") << R"({
  "format": 2, "layout": 0, "name": "Prop Parade", "setting": "CityLot",
  "ground": [70, 140],
  "spawn": {"x": 0, "z": -62, "heading": 0},
  "bay": {"pose": {"x": 0, "z": 62, "heading": 0}, "size": [3.4, 6.3]},
  "stars": [{"x": 0, "z": -15}, {"x": 0, "z": 18}, {"x": 0, "z": 42}],
  "stopLines": [{"pose": {"x": 0, "z": -48, "heading": 0}, "width": 7}],
  "obstacles": [],
  "props": [
    {"kind": "SwingArm", "pose": {"x": -4, "z": -26, "heading": 0}, "length": 7.5, "phase": 6},
    {"kind": "Slider", "pose": {"x": -3.5, "z": -6, "heading": 0}, "length": 1.2},
    {"kind": "Nodder", "pose": {"x": -4, "z": 12, "heading": 0}, "amplitude": 70},
    {"kind": "Walker", "waypoints": [[-4, 30], [4, 30]], "pause": 3},
    {"kind": "Thrower", "pose": {"x": 30, "z": -50, "heading": -90}, "throwPoint": [29, 2.5, -50]},
    {"kind": "Coin", "pose": {"x": 3, "z": -35, "heading": 0}},
    {"kind": "Blinker", "pose": {"x": -5, "z": -48.6, "heading": 0}},
    {"kind": "FollowLight", "pose": {"x": -7, "z": 0, "heading": 0}}
  ]
})";
    setenv("LUMI_ASSET_DIR", (dir_ / "assets").c_str(), 1);
    const RunResult r = park(1);
    unsetenv("LUMI_ASSET_DIR");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("fallback course"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace lumi::e2e
