/*
 * Feeds scripts and command lines to the real game binary and judges each run by its exit code and
 * its merged stdout and stderr. In these tests 0 means the whole script passed, 1 means a step or
 * an expectation failed while the game ran, and 2 means the script or the command line was
 * refused. Runs within one test share the save under `dir_ / "data"`, which is how the restart
 * test carries progress over and why the table of bad scripts deletes it between cases.
 */
#include "e2e/e2e_support.hpp"

namespace lumi::e2e {
namespace {

using AutomationE2e = E2eTest;

// The counter adds up across three ways of pressing: the click makes 1, the hold makes 2, and the
// called `add 3` makes 5. A frame is waited for before the label is read, because its text is
// checked after the game has had a chance to redraw it.
TEST_F(AutomationE2e, ScriptDrivesTheGameAndItsExpectationsPass) {
    const auto r = runScript("ok.txt", R"(# press the button through the real pointer path
wait-frames 2
expect-text Canvas/Count "Presses: 0"
click Canvas/PressButton
hold Canvas/PressButton 0.5
expect-pref placeholderClicks 2
call PlaceholderCounter add 3
wait-frames 1
expect-text Canvas/Count "Presses: 5"
key escape
load-scene Placeholder2
wait-until-scene placeholder2 5
expect-shown Canvas/Title true
dump-prefs )" + (dir_ / "prefs.json").string() +
                                           "\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The game has exited by now, since runGame waits for it, so the dump is complete. A dump that
    // was not written leaves `text` empty and fails the search below.
    std::ifstream prefs(dir_ / "prefs.json");
    std::string text((std::istreambuf_iterator<char>(prefs)), {});
    EXPECT_NE(text.find("\"placeholderClicks\": 5"), std::string::npos) << text;
}

// A fresh save and one click leave the count at 1, so expecting 9 fails. The message must give the
// script's own line, counted from 1, along with both values.
TEST_F(AutomationE2e, FailedExpectationNamesItsLineAndBothValues) {
    const auto r = runScript(
        "fail.txt", "wait-frames 1\nclick Canvas/PressButton\nexpect-pref placeholderClicks 9\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("script line 3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("expected '9', actual '1'"), std::string::npos) << r.output;
}

TEST_F(AutomationE2e, ProblemsAreReportedWithTheirLine) {
    struct Case {
        const char* script;
        int exitCode;
        // A piece of the output that must appear; the rest of the message is free to change.
        const char* said;
    };
    const Case cases[] = {
        // Malformed scripts are refused before the game starts: no data folder appears.
        {"wait-frames 1\nfly-to-the-moon\n", 2, "line 2: unknown command 'fly-to-the-moon'"},
        {"wait-frames two\n", 2, "line 1: 'two' is not a whole number"},
        {"key hyperspace\n", 2, "line 1: unknown key 'hyperspace'"},
        {"expect-text \"Canvas/Count\n", 2, "line 1: a quote is not closed"},
        // Unknown paths, classes and operations fail when they run.
        {"wait-frames 1\nclick Canvas/Nowhere\n", 1,
         "script line 2: click: no object at 'Canvas/Nowhere'"},
        {"call NoSuchClass op\n", 1, "script line 1: call: no script of class 'NoSuchClass'"},
        {"call PlaceholderCounter fly\n", 1,
         "script line 1: call: PlaceholderCounter has no operation 'fly'"},
        {"call PlaceholderCounter add lots\n", 1, "'lots' is not a int"},
        {"call PlaceholderCounter add 1 2\n", 1, "PlaceholderCounter.add takes a int"},
        {"call PlaceholderCounter press 1\n", 1, "PlaceholderCounter.press takes no argument"},
        {"wait-until-scene Elsewhere 0.5\n", 1, "timed out after 0.5 s"},
        {"expect-volume loudness 1\n", 2, "line 1: 'loudness' is not master, music, gear"},
        {"expect-played kazoo\n", 2, "line 1: 'kazoo' is not a one-shot of the sound manager"},
        {"expect-volume master 0.5\n", 1, "expected master volume 0.5, actual 1"},
        {"wait-frames 1\nexpect-played carhorn\n", 1,
         "expected carhorn (horn) to have played, actual none"},
        // A fresh save has no mode, and no level without one: said, not an empty level.
        {"play-level 3\n", 1, "play-level: no mode is chosen (\"modeselectionz\" is 0)"},
        {"set-pref int modeselectionz 5\nplay-level 3\n", 1, "(\"modeselectionz\" is 5)"},
    };
    for (const auto& c : cases) {
        // Prefs set by one case must not reach the next. It also gives the folder check below its
        // meaning: a data folder found after the run can only come from this run.
        std::filesystem::remove_all(dir_ / "data");
        const auto r = runScript("case.txt", c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.script << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << c.script << r.output;
        // Only refused scripts are held to this. Those that fail with 1 got as far as running, so
        // they may have made the folder.
        if (c.exitCode == 2) {
            EXPECT_FALSE(std::filesystem::exists(dir_ / "data")) << c.script;
        }
    }
}

// The sound's expectations on the real menu: volumes by the settings, and the one-shots
// each stretch of the script played.
TEST_F(AutomationE2e, SoundExpectationsFollowTheMenu) {
    // Each `expect-played` covers the stretch since the one before it, which is why `impact` can
    // be followed at once by `none`, and why the last one also takes in the sound panel's Close
    // click. The coins follow their own setting as well as the slider: 0 at first, 0.6 once
    // `coin_sound` is `s_on` with the slider at 0.7, and 0 again when the music is toggled off.
    const auto path = writeScript("sound.txt", R"(set-pref float soundslider 0.7
wait-frames 3
expect-volume music 0.7
expect-volume gear 0
expect-volume coins 0
expect-volume master 1
expect-played none
click Dialogs/Privacy/Box/Accept
expect-played none
click Canvas/Home/SoundSettings
expect-played impact
expect-played none
click Dialogs/Sound/Box/Close
set-pref string sunroofactive done
set-pref string coin_sound s_on
wait-frames 1
expect-volume sunroof 0.7
expect-volume coins 0.6
set-pref string musictoggle off
wait-frames 1
expect-volume music 0
expect-volume coins 0
click Canvas/Home/Mute/SoundOn
expect-volume master 0
expect-played impact
)");
    // Started through runGame because runScript fixes the scene to Placeholder, and these clicks
    // need the menu's objects.
    const auto r = runGame("--headless --quiet --scene MainMenu " + dataArgs() + " --script '" +
                           path.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// StartFade takes a string and then a bool. A quoted empty string still counts as an argument, so
// the first case passes both; `maybe` is a fine string but fails as the second parameter, and a
// lone argument is refused for the count.
TEST_F(AutomationE2e, CallReadsEachArgumentAsItsParameterDeclares) {
    struct Case {
        const char* args;
        int exitCode;
        const char* said;  // empty: nothing to look for
    };
    const Case cases[] = {
        {"\"\" false", 0, ""},
        {"MainMenu maybe", 1, "'maybe' is not a bool"},  // the second one is a bool
        {"MainMenu", 1, "Fading.StartFade takes string, bool"},
    };
    for (const auto& c : cases) {
        const auto path = writeScript(
            "fade.txt", std::string("wait-frames 2\ncall Fading StartFade ") + c.args + "\n");
        const auto r = runGame("--headless --quiet --scene Splash " + dataArgs() + " --script '" +
                               path.string() + "'");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << r.output;
        // An empty `said` is found at position 0 in any output, so the first case rests on its
        // exit code alone.
        EXPECT_NE(r.output.find(c.said), std::string::npos) << c.args << r.output;
    }
}

TEST_F(AutomationE2e, WrongCommandLineGetsAMessageNotACrash) {
    const char* cases[] = {"--headless", "--bogus", "--headless --frames -3",
                           "--headless --frames 2 --scene Nope", "--headless --dt 5 --frames 1",
                           // The runner's test scenes exist for scripts only.
                           "--headless --frames 2 --scene Placeholder",
                           // Counts that do not fit, or are not whole, are refused, not aborted on.
                           "--headless --frames 1e30", "--headless --frames 2.5",
                           "--headless --frames 99999999999999999999"};
    for (const char* args : cases) {
        const auto r = runGame(std::string(args) + " " + dataArgs());
        // Exactly 2, not merely nonzero: a process ended by a signal or an abort gives a different
        // code, so a crash cannot pass as a refusal.
        EXPECT_EQ(r.exitCode, 2) << args << r.output;
        EXPECT_FALSE(r.output.empty()) << args;
    }
}

// Two separate processes share one data folder, so the second can know of the presses only through
// the save.
TEST_F(AutomationE2e, ProgressSurvivesARestart) {
    auto first = runScript("a.txt", "click Canvas/PressButton\nclick Canvas/PressButton\n");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The pref is checked before any frame has been waited for, the label one frame later: the
    // saved 2 must be loaded at the start and then reach the screen.
    auto second = runScript("b.txt",
                            "expect-pref placeholderClicks 2\nwait-frames 1\nexpect-text "
                            "Canvas/Count \"Presses: 2\"\n");
    EXPECT_EQ(second.exitCode, 0) << second.output;
}

}  // namespace
}  // namespace lumi::e2e
