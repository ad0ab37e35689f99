/*
 * Plays levels headless from scripts of input and expectations: a win in each of two modes, a
 * crash and a lapsed time limit. play() wraps a test's script lines between the set-up of the
 * level and a preference dump, and prefs() reads that dump back. A failed expectation comes back
 * as the exit code, so the tests check that code first and look at the dump only after a run that
 * ended with 0.
 */
#include <nlohmann/json.hpp>

#include "e2e/e2e_support.hpp"

namespace lumi::e2e {
namespace {

// Runs of the real game straight into the level scene, from a fresh data folder. Each script
// picks mode, level and car, then reloads the level with them.
class LevelPlayE2e : public E2eTest {
protected:
    RunResult play(int mode, int level, const std::string& body) {
        // `body` has to end in a newline: dump-prefs is appended straight after it and would
        // otherwise run into the body's last command.
        const std::string script = "set-pref int modeselectionz " + std::to_string(mode) +
                                   "\nset-pref int timercheckex " + std::to_string(level) +
                                   "\nset-pref int carUnlocked_Permanent 0\nplay-level " +
                                   std::to_string(level) + "\nwait-frames 2\n" + body +
                                   "dump-prefs " + (dir_ / "prefs.json").string() + "\n";
        const auto path = writeScript("level.txt", script);
        return runGame("--headless --quiet --scene GamePlay " + dataArgs() + " --script '" +
                       path.string() + "'");
    }
    nlohmann::json prefs() {
        std::ifstream in(dir_ / "prefs.json");
        // With exceptions off, a missing or broken dump gives a discarded value, which a test can
        // assert on instead of being ended by a throw.
        return nlohmann::json::parse(in, nullptr, false);
    }
    static constexpr const char* kLever = "Canvas1/gameplaypanel/rightgm/GearLever/Track";
    static constexpr const char* kStart = R"(wait-seconds 3.2
click Prompts/seatbel/SeatbeltButton
click Prompts/Key_Car_start/Box/Card/KeyButton
wait-seconds 2.3
expect-pref voff 10
)";
};

TEST_F(LevelPlayE2e, EasyLevelOneFromTheKeyToTheCompletionPanel) {
    // The raw string's leading space and 0 finish the drag command; the crash test drags the same
    // lever to 1 for reverse. The final total of 1800 is the 800 collected plus 1000 more.
    const auto r = play(1, 1, std::string(kStart) + "drag " + kLever + R"( 0
expect-pref voff 0
autopilot on
wait-until-pref pausefailcompleteStatus completed 60
expect-shown Panels/completeimg true
wait-seconds 3.2
expect-shown Panels/completed true
expect-pref levels01 1
wait-seconds 3
expect-pref totalCash 1800
expect-text Panels/completed/Box/Card/Wallet/Total 1800
)");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto p = prefs();
    ASSERT_TRUE(p.is_object()) << "no preference dump";
    // The seatbelt and all three stars of the straight first course: 800 collected.
    EXPECT_EQ(p.value("starcount11", -1), 3);
    EXPECT_EQ(p.value("currentCash", -1), 800);
    // The digits in the key are mode, then level: mode 2 level 1 files best21. An absent key reads
    // as 0 and fails this lower bound.
    EXPECT_GT(p.value("best11", 0.f), 3.f);  // the elapsed time of the run
    EXPECT_LT(p.value("best11", 0.f), 60.f);
}

TEST_F(LevelPlayE2e, HardLevelOneWaitsInTheBayForTheCircle) {
    // Reaching the bay sets completedtrigger while the status is still "no"; completion may follow
    // only once completedtriggerzz is "done".
    const auto r = play(2, 1, std::string(kStart) + R"(autopilot on
wait-until-pref completedtrigger collidez 90
expect-pref pausefailcompleteStatus no
expect-shown Canvas3/ParkingCircle/Circle true
wait-until-pref completedtriggerzz done 10
wait-until-pref pausefailcompleteStatus completed 1
wait-seconds 3.2
expect-shown Panels/completed true
expect-pref levels02 1
)");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto p = prefs();
    EXPECT_TRUE(p.contains("best21"));
}

// The (absent) expectations are stricter than 0: a failed run must not even create the keys.
TEST_F(LevelPlayE2e, CrashIntoAnObstacleFailsAndPaysNothing) {
    // Reverse at full throttle into the fence behind the start.
    const auto r = play(1, 1, std::string(kStart) + "drag " + kLever + R"( 1
expect-pref voff 0
key-hold up 4
wait-until-pref pausefailcompleteStatus failed 5
wait-seconds 3.2
expect-shown Panels/failed true
expect-text Panels/failed/Box/Card/FailureReason Reason:Wrong Drive
expect-text Panels/failed/Box/Card/FailureTitle Wrong Drive
expect-pref failedduetotime hurdle
expect-pref totalCash (absent)
expect-pref levels01 (absent)
expect-pref best11 (absent)
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Neither belt nor key is touched, so the clock has to run without them. At 6 s one second has
// been counted, 40 - 1 = 39; time is up near 5 + 40 = 45 s, about 39 s later and inside the 45 s
// wait.
TEST_F(LevelPlayE2e, TimeModeRunsOutOfTime) {
    // Time mode level 1: 40 s, counted from 5 s after the start.
    const auto r = play(3, 1, R"(wait-seconds 6
expect-text Canvas2/Clock/timerbackward/timer 00:39
wait-until-pref failedduetotime yes 45
expect-pref pausefailcompleteStatus no
wait-seconds 3.2
expect-shown Panels/failed true
expect-text Panels/failed/Box/Card/FailureReason Reason:Time Finished
expect-pref totalCash (absent)
expect-pref best31 (absent)
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
}  // namespace lumi::e2e
