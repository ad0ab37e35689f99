#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/ui.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/LevelAutopilot.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/course_format.hpp"
#include "scenes/scenes.hpp"

namespace lumi {
namespace {

// The proof that a course can be parked: the real level scene, headless, the autopilot at the
// wheel through the real physics. The level must end completed, without touching a hurdle.
class CourseDrive : public testing::GameFixture {
protected:
    static constexpr double kTimeLimit = 150.0;  // seconds of game time from the key
    // The physics steps at its own fixed rate whatever the frame rate; 30 frames a second
    // halves the scene's per-frame work, which counts under the sanitizers.
    static constexpr float kFrame = 1.f / 30.f;

    void SetUp() override {
        GameFixture::SetUp();
        controller = &engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
        registerGameScenes(*engine);
    }

    // Plays `level` of `mode` with the autopilot; the outcome as the level reports it.
    std::string drive(int mode, int level) {
        prefs().setInt(keys::kModeSelection, mode);
        prefs().setInt(keys::kTimerCheck, level);
        GuiManagers::lvlNumber = level;
        engine->loadScene("GamePlay");
        engine->runFrames(3, kFrame);
        engine->runSeconds(3.1, kFrame);  // the loading panel and the overlays
        std::string why;
        if (!setAutopilot(*engine, true, why)) return "no autopilot: " + why;
        Object* key = engine->find("Prompts/Key_Car_start/Box/Card/KeyButton");
        if (!key) return "no ignition key";
        const Vec2 at = UiLayout::screenRect(*key, engine->screenSize()).center();
        engine->input().queueTouch(0, at, true, false);
        engine->runFrames(1, kFrame);
        engine->input().queueTouch(0, at, false, true);
        const double until = engine->clock().time() + kTimeLimit;
        while (prefs().getString(keys::kOutcome) == keys::kNo && engine->clock().time() < until &&
               state().rfind("no path", 0) != 0)
            engine->runFrames(15, kFrame);
        const std::string outcome = prefs().getString(keys::kOutcome);
        if (outcome == "failed") {
            // Which hurdle, to tell a moving part from the course's fixed ones.
            const Object* hit = Failecomplete_check::pointofcontact;
            std::string what = hit ? hit->name : "?";
            if (hit && hit->parent()) what = hit->parent()->name + "/" + what;
            return "failed: " + prefs().getString(keys::kFailedDueToTime) + " (" + what + ")";
        }
        if (outcome != "completed") return "not parked in time; the autopilot is " + state();
        return outcome;
    }
    std::string state() {
        auto* pilot = engine->findFirst<LevelAutopilot>(true);
        return pilot ? pilot->state() : "missing";
    }
    vehicle::VehicleController* controller = nullptr;  // the engine's
};

// Easy mode: level n plays layout n - 1, completed on entering the bay.
class EasyDrive : public CourseDrive, public ::testing::WithParamInterface<int> {};

TEST_P(EasyDrive, ParksWithoutTouchingAHurdle) {
    EXPECT_EQ(drive(1, GetParam() + 1), "completed") << courseFileName(GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, EasyDrive, ::testing::Range(0, kCourseCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return fmt::format("{:03}", info.param);
                         });

// Hard mode: level n plays layout 100 - n, completed once the car has stayed in the bay until
// its circle filled. A sample across the game.
class HardDrive : public CourseDrive, public ::testing::WithParamInterface<int> {};

TEST_P(HardDrive, ParksAndWaitsOutTheCircle) {
    EXPECT_EQ(drive(2, 100 - GetParam()), "completed") << courseFileName(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sample, HardDrive, ::testing::Values(0, 13, 29, 45, 58, 71, 86, 99),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return fmt::format("{:03}", info.param);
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
