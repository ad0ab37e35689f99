/*
 * Checks the level controller from load to exit: the layout chosen, the clock in both directions,
 * the single decision on the outcome, the rewards and the way to the next scene. The first tests
 * call pure static functions; the others load a level with play, let simulated time pass and read
 * panels, preferences and public members. Delays matter throughout: overlays come after 3 s, the
 * clock starts after 5 s, a result panel follows its decision by 3 s, and a scene change comes
 * about 4.5 s after the button. Checks therefore sit just before and just after these moments.
 */
#include "game/level/GameManager.hpp"

#include "game/level/gearChange.hpp"
#include "game/level/level_rig.hpp"
#include "game/level/level_support.hpp"

namespace lumi {
namespace {

using testing::LevelFixture;
using GameManagerTest = LevelFixture;

// The whole time is rounded before it is split into minutes and seconds, so 59.6 becomes 60 and
// shows as 01:00, not 00:60. Minutes do not roll over into hours: 3600 s is 60:00.
TEST(GameManagerClock, FormatsMinutesAndRoundedSeconds) {
    struct Case {
        float seconds;
        const char* shown;
    };
    const Case cases[] = {
        {0.f, "00:00"},     {59.4f, "00:59"}, {59.6f, "01:00"},  // rounds up into the next minute
        {125.f, "02:05"},   {280.f, "04:40"}, {0.5f, "00:00"},   // halves go to even
        {1.5f, "00:02"},    {2.5f, "00:02"},  {3600.f, "60:00"},
        {-0.016f, "00:00"},  // the countdown's last frame never shows a negative time
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameManager::formatClock(c.seconds), c.shown) << c.seconds;
}

// An index is taken modulo the number of layouts: Easy level 9 of 6 gives 8, which wraps to 2, and
// Hard level 1 gives 99, which wraps to 3. Level 0 gives -1 and wraps to the last layout, 5. With
// no layouts or no valid mode the result is -1, which callers must not use as an index.
TEST(GameManagerLayout, EachModePlaysTheLayoutsInItsOwnOrder) {
    struct Case {
        int mode, level, layouts, index;
    };
    const Case cases[] = {
        {1, 1, 104, 0},     {1, 104, 104, 103},  // Easy: n - 1
        {2, 1, 104, 99},    {2, 100, 104, 0},    // Hard: 100 - n ...
        {2, 101, 104, 100}, {2, 104, 104, 103},  // ... and past 100 the layouts 100..103
        {3, 1, 104, 49},    {3, 50, 104, 0},    {3, 51, 104, 50},  // Time: 50 - n up to 50
        {4, 1, 104, 74},    {4, 75, 104, 0},    {4, 76, 104, 75},  // Random: 75 - n up to 75
        {0, 1, 104, -1},    {5, 1, 104, -1},                       // no valid mode: no layout
        {1, 9, 6, 2},       {2, 1, 6, 3},  // fewer layouts than levels: wraps
        {1, 0, 6, 5},       {1, 3, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameManager::layoutIndex(c.mode, c.level, c.layouts), c.index)
            << "mode " << c.mode << " level " << c.level;
}

// levelPlaying must undo layoutIndex. In Time mode level 1 gives layout 49, and layout 49 must
// give level 1 again. If two levels shared a layout, one of them could not come back.
TEST(GameManagerLayout, EachModePlaysEveryLayoutOnce) {
    // No two levels of a mode share a layout, so its 104 levels play all 104: a proof of every
    // layout, driven as the mode drives, proves every level of the mode.
    for (int mode = 1; mode <= 4; ++mode)
        for (int level = 1; level <= 104; ++level)
            EXPECT_EQ(
                GameManager::levelPlaying(mode, GameManager::layoutIndex(mode, level, 104), 104),
                level)
                << "mode " << mode;
    // Without a valid mode there is no level to name, and 0 lies outside the levels 1 to 104.
    EXPECT_EQ(GameManager::levelPlaying(0, 3, 104), 0);
}

TEST_F(GameManagerTest, LoadPreparesTheLevelAndShowsItsLayout) {
    // Easy plays layout n - 1, so level 3 shows Layout2.
    play(1, 3);
    EXPECT_TRUE(engine->find("Levels/Layout2")->shown());
    EXPECT_FALSE(engine->find("Levels/Layout0")->shown());
    EXPECT_TRUE(shown("loadingpanel"));
    EXPECT_TRUE(shown("blackpanel"));
    EXPECT_FALSE(shown("gameplaypanel"));
    EXPECT_TRUE(shown("Key_Car_start"));
    EXPECT_TRUE(shown("seatbel"));
    EXPECT_TRUE(shown("Timerforward"));
    EXPECT_FALSE(shown("timerbackward"));
    EXPECT_FALSE(shown("Canvas1"));
    EXPECT_FALSE(shown("gearbtn1"));
    EXPECT_EQ(pref(keys::kLeftRightCheck), "right");  // stored when absent
    EXPECT_EQ(pref(keys::kPausedGame), "no");
    EXPECT_EQ(pref(keys::kOutcome), "no");
    EXPECT_EQ(pref(keys::kFailedDueToTime), "no");
    seconds(3.0);
    EXPECT_TRUE(shown("Canvas1"));  // overlays after 3 s
    EXPECT_TRUE(gm().rightgm->shown());
    EXPECT_FALSE(gm().leftgm->shown());
}

TEST_F(GameManagerTest, ClockStartsFiveSecondsAfterTheStart) {
    play(1, 1);
    seconds(4.9);
    // At 4.9 s the clock must still stand at exactly zero, with latee_time marking the wait.
    EXPECT_EQ(gm().totalTime_count, 0.f);
    EXPECT_TRUE(gm().latee_time);
    seconds(2.0);
    // 4.9 + 2.0 - 5.0 leaves 1.9 s on the clock, which rounds to 00:02. The tolerance covers a few
    // frames.
    EXPECT_NEAR(gm().totalTime_count, 1.9f, 0.05f);
    EXPECT_EQ(gm().currentpassedtimer->text, "00:02");
}

TEST_F(GameManagerTest, TimeModeCountsDownFromLevelTimesFortyAndFailsAtZero) {
    play(3, 7);
    // 7 x 40 is 280 s, or 04:40.
    EXPECT_EQ(gm().totalTime, 280.f);
    EXPECT_TRUE(shown("timerbackward"));
    EXPECT_FALSE(shown("Timerforward"));
    // The clock has run for half a second, and about 279.5 s left still rounds to 04:40.
    seconds(5.5);
    EXPECT_EQ(gm().timer->text, "04:40");
    // Now 284.5 s after the load, 279.5 s have been counted and half a second remains. The next
    // second crosses zero.
    seconds(279.0);
    EXPECT_EQ(pref(keys::kFailedDueToTime), "no");
    seconds(1.0);
    EXPECT_EQ(pref(keys::kFailedDueToTime), "yes");
    EXPECT_EQ(pref(keys::kPausedGame), "done");
    EXPECT_EQ(pref(keys::kOutcome), "no");  // a time-out is not a reported outcome
    EXPECT_TRUE(shown("failedimg"));
    EXPECT_FALSE(shown("Canvas1"));
    EXPECT_EQ(gm().timer->text, "00:00");
    // Kept to show that the count stands still while the result panel is awaited.
    const float frozen = gm().totalTime_count;
    seconds(3.1);
    EXPECT_TRUE(shown("failed"));
    EXPECT_FALSE(shown("failedimg"));
    EXPECT_EQ(gm().totalTime_count, frozen);
    EXPECT_EQ(engine->audio().countStarted("fail_initial"), 1);
    EXPECT_EQ(engine->audio().countStarted("fail_second"), 1);
    // A level lost on time must leave no best time behind.
    EXPECT_FALSE(prefs().has(keys::best(3, 7)));
}

TEST_F(GameManagerTest, CollisionInTheFrameOfTheTimeOutIsAHurdle) {
    play(3, 1);
    // Five seconds of delay and 39.9 of the 40 allowed, so the level is still running.
    seconds(5.0 + 39.9);
    // Cutting the time to almost nothing makes it run out in the very frame that also sees the
    // reported failure. The collision must win, as the failure text depends on this value.
    gm().totalTime = 0.001f;
    report("failed");
    frames(1);
    EXPECT_EQ(pref(keys::kFailedDueToTime), "hurdle");
}

TEST_F(GameManagerTest, OutcomeIsDecidedOnce) {
    struct Case {
        const char* first;
        const char* second;
        const char* panel;
        const char* notPanel;
    };
    const Case cases[] = {
        {"failed", "completed", "failed", "completed"},
        {"completed", "failed", "completed", "failed"},
    };
    for (const auto& c : cases) {
        play(1, 1);
        seconds(6.0);
        report(c.first);
        // This frame lets the first report be decided; without it the second would simply replace
        // it before anyone looked.
        frames(1);
        report(c.second);
        seconds(3.1);
        EXPECT_TRUE(shown(c.panel)) << c.first;
        EXPECT_FALSE(shown(c.notPanel)) << c.first;
        // The flag must be down after the decision, whichever outcome came first.
        EXPECT_FALSE(gm().decissionbool);
    }
}

TEST_F(GameManagerTest, CompletionRecordsTimeCashAndProgressOnlyWhenLarger) {
    struct Case {
        int level;
        int progressBefore;
        int progressAfter;
    };
    const Case cases[] = {
        {5, 9, 9},    // replaying an earlier level keeps the progress
        {10, 9, 10},  // the next level raises it
        {1, 0, 1},    // first run
    };
    for (const auto& c : cases) {
        // A new engine for each case keeps stored times and progress from the case before out of
        // this one. The preferences are then seeded before play loads the level.
        makeEngine();
        prefs().setInt(keys::levels(1), c.progressBefore);
        prefs().setInt(keys::kTotalCash, 1000);
        play(1, c.level);
        // Five seconds of delay, then ten on the clock.
        seconds(5.0 + 10.0);
        report("completed");
        frames(1);
        // Taken before the panel delay, so the stored best time below matches only if the clock
        // stopped at the decision and not when the panel appeared.
        const float elapsed = gm().totalTime_count;  // stopped at the decision
        EXPECT_TRUE(shown("completeimg"));
        EXPECT_EQ(pref(keys::kPausedGame), "done");
        seconds(3.1);
        EXPECT_FALSE(shown("completeimg"));
        EXPECT_TRUE(shown("completed"));
        EXPECT_FLOAT_EQ(prefs().getFloat(keys::best(1, c.level)), elapsed) << c.level;
        // The 1000 seeded above plus 500 for completing the level.
        EXPECT_EQ(prefs().getInt(keys::kTotalCash), 1500);
        // Progress is the larger of the old value and the level just finished: 9 stays 9 after
        // level 5 and becomes 10 after level 10.
        EXPECT_EQ(prefs().getInt(keys::levels(1)), c.progressAfter) << c.level;
    }
}

TEST_F(GameManagerTest, NextOnLevelTwelvePlaysLevelThirteen) {
    play(3, 12);
    seconds(6.0);
    report("completed");
    seconds(3.2);
    // The new level number is stored at once, while the scene itself changes only after the
    // loading overlay.
    gm().GameManagerButtons("Next");
    EXPECT_EQ(GuiManagers::lvlNumber, 13);
    EXPECT_EQ(prefs().getInt(keys::kTimerCheck), 13);
    EXPECT_EQ(prefs().getInt(keys::kCompleteNext), 10);
    EXPECT_TRUE(shown("loadingGO"));
    // Remembered only to compare addresses after the reload; the object behind it is gone by then.
    GameManager* before = &gm();
    seconds(4.6);
    ASSERT_NE(&gm(), before);  // the scene was built again
    // 13 x 40 is 520 s, which shows that the rebuilt scene read the new level number.
    EXPECT_EQ(gm().totalTime, 13 * 40.f);
    seconds(6.0);
    report("completed");
    seconds(3.2);
    EXPECT_TRUE(prefs().has(keys::best(3, 12)));
    EXPECT_TRUE(prefs().has(keys::best(3, 13)));
    EXPECT_EQ(prefs().getInt(keys::levels(3)), 13);
}

TEST_F(GameManagerTest, SeatbeltPaysOnceAndRingsThreeCoins) {
    play(1, 1);
    gm().seatbelt_fun_off();
    EXPECT_TRUE(GameManager::cashonkro_seatbelt);
    EXPECT_FALSE(shown("seatbel"));
    seconds(0.5);
    EXPECT_EQ(engine->audio().countStarted("coin"), 3);  // at once, 0.2 s and 0.4 s
    // A second call must add nothing, so the cash stays at a single 200.
    gm().seatbelt_fun_off();
    EXPECT_EQ(prefs().getInt(keys::kCurrentCash), 200);
}

TEST_F(GameManagerTest, SeatbeltPromptLeavesByItselfAfterFifteenSeconds) {
    play(1, 1);
    // The prompt is checked at 14.9 and 15.1 s, on both sides of its limit. Leaving by itself pays
    // nothing, unlike fastening the belt.
    seconds(14.9);
    EXPECT_TRUE(shown("seatbel"));
    seconds(0.2);
    EXPECT_FALSE(shown("seatbel"));
    EXPECT_EQ(prefs().getInt(keys::kCurrentCash), 0);
}

// There are three cameras, numbered 0 to 2, and the third switch returns to 0.
TEST_F(GameManagerTest, CameraSwitchCycles) {
    play(1, 1);
    int seen[4];
    seen[0] = GameManager::cameranum;
    for (int i = 1; i < 4; ++i) {
        gm().CameraSwitch();
        seen[i] = GameManager::cameranum;
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(seen[3], 0);
}

TEST_F(GameManagerTest, StoredControlSchemeIsShownSelectedAfterEveryLoad) {
    struct Case {
        const char* stored;
        const char* selected;
        const char* storedAfter;
    };
    const Case cases[] = {
        {"tilt", "gyroz", "tilt"},
        {"leftright", "touchz", "leftright"},
        {"steeringz", "steeringz", "steeringz"},
        {"", "steeringz", "steeringz"},        // first run
        {"wobble", "steeringz", "steeringz"},  // damaged value
    };
    for (const auto& c : cases) {
        prefs().setString(keys::kControlCheck, c.stored);
        // The preference is written once, before the first load. The second load thus starts from
        // whatever the first one stored, so a replaced value such as "wobble" has to hold across
        // loads.
        for (int reload = 0; reload < 2; ++reload) {
            play(1, 1);
            for (const char* b : {"steeringz", "touchz", "gyroz"}) {
                const Color want =
                    std::string(b) == c.selected ? colors::kSelected : colors::kUnselected;
                EXPECT_EQ(ui(b).get<Image>()->color, want) << c.stored << " " << b;
            }
            EXPECT_EQ(pref(keys::kControlCheck), c.storedAfter);
        }
    }
}

TEST_F(GameManagerTest, HandednessSwitchesLayoutsAndIsKept) {
    play(1, 1);
    gm().Leftcontrol();
    EXPECT_EQ(pref(keys::kLeftRightCheck), "left");
    EXPECT_EQ(ui("left_control").get<Image>()->color, colors::kSelected);
    EXPECT_EQ(ui("right_control").get<Image>()->color, colors::kUnselected);
    // A second load with no new choice shows that the handedness comes from the stored value. The
    // layout itself appears only with the overlays, three seconds later.
    play(1, 1);
    seconds(3.0);
    EXPECT_TRUE(gm().leftgm->shown());
    EXPECT_FALSE(gm().rightgm->shown());
    gm().Rightcontrol();
    EXPECT_TRUE(gm().rightgm->shown());
    EXPECT_EQ(pref(keys::kLeftRightCheck), "right");
}

TEST_F(GameManagerTest, PauseStopsTheClockAndACompletionWhilePausedStillEndsTheLevel) {
    play(1, 1);
    seconds(8.0);
    gm().GameManagerButtons("Pause");
    EXPECT_TRUE(shown("paused"));
    EXPECT_FALSE(shown("Canvas1"));
    EXPECT_FALSE(shown("Canvas2"));
    EXPECT_TRUE(shown("Canvas3"));
    const float at = gm().totalTime_count;
    seconds(2.0);
    // Exact equality is meant: not one frame may be counted during the pause.
    EXPECT_EQ(gm().totalTime_count, at);
    gm().GameManagerButtons("Resume");
    EXPECT_FALSE(shown("paused"));
    EXPECT_TRUE(shown("Canvas1"));
    seconds(1.0);
    EXPECT_GT(gm().totalTime_count, at);

    // The level is not resumed after this, so the panel and the best time must come about while it
    // is still paused.
    gm().GameManagerButtons("Pause");
    report("completed");
    seconds(3.1);
    EXPECT_TRUE(shown("completed"));
    EXPECT_TRUE(prefs().has(keys::best(1, 1)));
}

// The brake is held by the controller, not by a finger, so resuming has to release it again. After
// a failure it is held once more, on the visible layout only.
TEST_F(GameManagerTest, BrakesAreHeldWhilePausedAndAfterTheOutcome) {
    play(1, 1);
    seconds(4.5);
    auto* brake = gm().brake1->get<HoldButton>();
    gm().GameManagerButtons("Pause");
    EXPECT_TRUE(level::isHeld(gm().brake1));
    gm().GameManagerButtons("Resume");
    EXPECT_FALSE(brake->held());
    report("failed");
    frames(2);
    EXPECT_TRUE(level::isHeld(gm().brake1));
    EXPECT_FALSE(level::isHeld(gm().brake2));  // hidden layout: left alone
}

// Turning the key swaps the dark panel for the driving panel and brings up the levers. It plays
// its own sound and not the usual button click.
TEST_F(GameManagerTest, KeyTurnShowsTheDrivingPanelAndTheLevers) {
    play(1, 1);
    seconds(3.0);
    gm().Key_Car_start_fun_disable();
    EXPECT_TRUE(GameManager::keypressed_start);
    EXPECT_TRUE(GameManager::keypressedonce);
    EXPECT_FALSE(shown("blackpanel"));
    EXPECT_TRUE(shown("gameplaypanel"));
    EXPECT_FALSE(shown("Key_Car_start"));
    EXPECT_TRUE(shown("gearbtn1"));
    EXPECT_TRUE(shown("arrowActive"));
    EXPECT_EQ(engine->audio().countStarted("key"), 1);
    EXPECT_EQ(engine->audio().countStarted("click"), 0);
    // The static flag is raised by hand in place of a real lever movement; the hint arrow must
    // notice it within a frame.
    gearChange::updone = true;  // the player pushed the lever to drive
    frames(1);
    EXPECT_FALSE(shown("arrowActive"));
    EXPECT_FALSE(shown("arrowActive2"));
}

TEST_F(GameManagerTest, SunroofFollowsTheSliderOfTheActiveLayout) {
    play(1, 1);
    // The right-hand layout is active by default, so even a large value on the other slider must
    // have no effect. On the active one 0.3 opens the roof and 0 closes it.
    gm().sunroof_slid2->setValue(*engine, 0.8f);  // the hidden layout's slider
    frames(1);
    EXPECT_FALSE(GameManager::sunroof);
    gm().sunroof_slid->setValue(*engine, 0.3f);
    frames(1);
    EXPECT_TRUE(GameManager::sunroof);
    gm().sunroof_slid->setValue(*engine, 0.f);
    frames(1);
    EXPECT_FALSE(GameManager::sunroof);
}

TEST_F(GameManagerTest, HomeAndRestartLeaveAfterTheLoadingOverlay) {
    struct Case {
        const char* button;
        const char* scene;
    };
    // A minimal menu scene gives Home and Menu somewhere to go.
    engine->registerScene("MainMenu", [](Scene& s) { s.create("Menu"); });
    for (const Case c :
         {Case{"Home", "MainMenu"}, Case{"Menu", "MainMenu"}, Case{"Restart", "Level"}}) {
        play(1, 1);
        GameManager* before = &gm();
        gm().GameManagerButtons(c.button);
        EXPECT_TRUE(shown("loadingGO"));
        // At 4.4 s the old scene must still be running, and 0.2 s later the new one is active. For
        // Restart both are named "Level", so there the unchanged manager is what shows that
        // nothing was reloaded early.
        seconds(4.4);
        EXPECT_EQ(engine->activeSceneName(), "Level");
        EXPECT_EQ(&gm(), before);
        seconds(0.2);
        EXPECT_EQ(engine->activeSceneName(), c.scene) << c.button;
    }
}

TEST_F(GameManagerTest, NoValidModeShowsNoLayoutAndNoClock) {
    // Mode 0 gives layout index -1, so no layout may be shown and the clock must not start even
    // well past its five seconds. A reported completion still reaches its panel.
    play(0, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(engine->find("Levels/Layout" + std::to_string(i))->shown());
    seconds(8.0);
    EXPECT_EQ(gm().totalTime_count, 0.f);
    report("completed");
    seconds(3.1);
    EXPECT_TRUE(shown("completed"));
}

}  // namespace
}  // namespace lumi
