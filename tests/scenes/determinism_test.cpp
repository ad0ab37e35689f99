#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/class_wide.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/scenes.hpp"

namespace lumi {
namespace {

// The game on its own headless engine, playing Easy level 1 with the autopilot at the wheel
// and keeping the pose digest of every physics step.
class LevelRun {
public:
    // One physics step a frame: a replay on the same engine then starts in the same phase of
    // the fixed-step clock, whose remainder carries over a scene load.
    static constexpr float kFrame = Clock::kFixedStep;
    static constexpr double kTimeLimit = 90.0;  // seconds of game time from the key

    LevelRun() {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        registerClassWideResets(*engine);
        controller = std::make_unique<vehicle::VehicleController>(*engine);
        registerGameScenes(*engine);
        engine->physics().setPoseTrace([this](std::uint64_t h) { trace.push_back(h); });
    }
    ~LevelRun() {
        engine->shutdown();
        controller.reset();
    }

    // The steps' digests of one play from the level's loading to its end; `outcome` is how
    // the level ended.
    std::vector<std::uint64_t> play(std::string& outcome) {
        Prefs& prefs = engine->prefs();
        prefs.setInt(keys::kModeSelection, 1);
        prefs.setInt(keys::kTimerCheck, 1);
        GuiManagers::lvlNumber = 1;
        engine->loadScene("GamePlay");
        engine->runFrames(1, kFrame);
        trace.clear();  // from the first step of the fresh level on
        engine->runFrames(2, kFrame);
        engine->runSeconds(3.1, kFrame);  // the loading panel and the overlays
        std::string why;
        if (!setAutopilot(*engine, true, why)) {
            outcome = "no autopilot: " + why;
            return trace;
        }
        Object* key = engine->find("Prompts/Key_Car_start/Box/Card/KeyButton");
        if (!key) {
            outcome = "no ignition key";
            return trace;
        }
        const Vec2 at = UiLayout::screenRect(*key, engine->screenSize()).center();
        engine->input().queueTouch(0, at, true, false);
        engine->runFrames(1, kFrame);
        engine->input().queueTouch(0, at, false, true);
        const double until = engine->clock().time() + kTimeLimit;
        while (prefs.getString(keys::kOutcome) == keys::kNo && engine->clock().time() < until)
            engine->runFrames(1, kFrame);
        outcome = prefs.getString(keys::kOutcome);
        return trace;
    }

    Log log;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<vehicle::VehicleController> controller;
    std::vector<std::uint64_t> trace;
};

// The first step at which two traces part, or -1 when they are the same throughout.
long firstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

TEST(Determinism, ALevelPlaysTheSameStepForStepAgainAndOnASecondEngine) {
    LevelRun first;
    std::string outcome;
    const auto reference = first.play(outcome);
    ASSERT_EQ(outcome, "completed");
    // The car drove: its poses changed over most of the run.
    ASSERT_GT(reference.size(), 100u);
    std::size_t changes = 0;
    for (std::size_t i = 1; i < reference.size(); ++i) changes += reference[i] != reference[i - 1];
    EXPECT_GT(changes, reference.size() / 2);

    {
        // A second engine while the first one still holds its finished level.
        LevelRun second;
        const auto other = second.play(outcome);
        EXPECT_EQ(outcome, "completed");
        EXPECT_EQ(firstDifference(reference, other), -1)
            << "steps " << reference.size() << " and " << other.size();
    }

    // The same engine again: loading the level afresh leaves nothing of the last play behind.
    const auto again = first.play(outcome);
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(firstDifference(reference, again), -1)
        << "steps " << reference.size() << " and " << again.size();
}

}  // namespace
}  // namespace lumi
