#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <fmt/format.h>

#include "game/level/GameManager.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "scenes/course_format.hpp"
#include "scenes/level_drive.hpp"
#include "scenes/scenes.hpp"

namespace lumi {
namespace {

// The proof that a course can be parked: the real level scene, headless, the autopilot at the
// wheel through the real physics. The level must end completed, without touching a hurdle.
class CourseDrive : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        registerGameScenes(*engine);
    }

    // Plays `level` of `mode` with the autopilot; "completed", or what happened instead.
    std::string drive(int mode, int level) { return outcome(driveLevel(*engine, mode, level)); }
    static std::string outcome(const LevelDrive& run) {
        return run.completed ? "completed" : run.detail;
    }
    static int levelOf(int mode, int layout) {
        return GameManager::levelPlaying(mode, layout, kCourseCount);
    }
};

// Time mode drives as Easy mode does, only at speed 2, whose lower drag lets the car gather its
// cruising speed sooner: it is never slower than the Easy drive of the same layout by more than
// this. TimeDrive holds the Easy drives' table of times to that.
constexpr float kTimeSlack = 1.f;  // seconds

// Easy mode: level n plays layout n - 1, completed on entering the bay.
class EasyDrive : public CourseDrive, public ::testing::WithParamInterface<int> {};

TEST_P(EasyDrive, ParksWithoutTouchingAHurdle) {
    const int layout = GetParam();
    const LevelDrive run = driveLevel(*engine, 1, layout + 1);
    ASSERT_EQ(outcome(run), "completed") << courseFileName(layout);
    // The same drive proves the Time level that plays this layout: its clock leaves room.
    const int level = levelOf(3, layout);
    EXPECT_LE(run.clockSeconds + kTimeSlack, kFairClockShare * GameManager::timeModeClock(level))
        << "Time level " << level << " plays " << courseFileName(layout);
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, EasyDrive, ::testing::Range(0, kCourseCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return fmt::format("{:03}", info.param);
                         });

// Time mode for real where its clock binds, levels 1 to 3 (40, 80 and 120 s): won within its
// share of the clock, and no slower than the Easy drive of its layout than the table allows.
class TimeDrive : public CourseDrive, public ::testing::WithParamInterface<int> {};

TEST_P(TimeDrive, WinsWithinItsShareOfTheClockAsFastAsEasy) {
    const LevelDrive timed = driveLevel(*engine, 3, GetParam());
    std::string why;
    EXPECT_TRUE(timed.fair(3, why)) << courseFileName(timed.layout) << ": " << why;
    const LevelDrive easy = driveLevel(*engine, 1, levelOf(1, timed.layout));
    ASSERT_EQ(outcome(easy), "completed") << courseFileName(timed.layout);
    EXPECT_LE(timed.clockSeconds, easy.clockSeconds + kTimeSlack) << courseFileName(timed.layout);
}

INSTANTIATE_TEST_SUITE_P(TightClocks, TimeDrive, ::testing::Values(1, 2, 3));

// Hard and Random mode: completed once the car has stayed in the bay until its circle filled.
// A sample across the game; Hard levels 101 to 104 play the layouts 100 to 103.
struct CircleCase {
    int mode, layout;
};
class CircleDrive : public CourseDrive, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleDrive, ParksAndWaitsOutTheCircle) {
    const auto [mode, layout] = GetParam();
    const LevelDrive run = driveLevel(*engine, mode, levelOf(mode, layout));
    std::string why;
    EXPECT_TRUE(run.fair(mode, why)) << courseFileName(layout) << ": " << why;
}

INSTANTIATE_TEST_SUITE_P(Sample, CircleDrive,
                         ::testing::Values(CircleCase{2, 0}, CircleCase{2, 13}, CircleCase{2, 29},
                                           CircleCase{2, 45}, CircleCase{2, 58}, CircleCase{2, 71},
                                           CircleCase{2, 86}, CircleCase{2, 99},
                                           CircleCase{2, 103},  // Hard 104
                                           CircleCase{4, 74},   // Random 1
                                           CircleCase{4, 35}, CircleCase{4, 89}),
                         [](const ::testing::TestParamInfo<CircleCase>& info) {
                             return fmt::format("{}{:03}", info.param.mode == 2 ? "Hard" : "Random",
                                                info.param.layout);
                         });

// The chassis tuning at either end of its range, on a sample of layouts and cars: every end
// still parks (the tyre sliders at their ends too). The whole proof was driven at both ends
// once; this keeps a few of those drives.
struct TunedCase {
    int layout;
    int car;
    float suspension, camber, width, height;
    const char* name;
};
class TunedDrive : public CourseDrive, public ::testing::WithParamInterface<TunedCase> {};

TEST_P(TunedDrive, ParksAtEitherEndOfTheTuning) {
    const TunedCase& c = GetParam();
    prefs().setInt(keys::kCarUnlockedPermanent, c.car);
    prefs().setFloat(keys::suspension(c.car), c.suspension);
    prefs().setFloat(keys::wheelWidthP(c.car), c.camber);
    prefs().setFloat(keys::wheelWidth(c.car), c.width);
    prefs().setFloat(keys::wheelHeight(c.car), c.height);
    EXPECT_EQ(drive(1, c.layout + 1), "completed") << courseFileName(c.layout);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TunedDrive,
    ::testing::Values(TunedCase{12, 0, -1.f, 0.f, 0.f, 0.f, "Soft"},           // raised, wallowing
                      TunedCase{12, 0, 1.f, 1.f, 0.4f, 0.15f, "Stiff"},        // lowered, leaning
                      TunedCase{77, 3, 1.f, 1.f, 0.4f, 0.15f, "StiffSports"},  // the lowest car
                      TunedCase{41, 2, -1.f, 0.f, 0.f, 0.f, "SoftPickup"}),    // the heaviest
    [](const ::testing::TestParamInfo<TunedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumi
