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

}  // namespace
}  // namespace lumi::e2e
