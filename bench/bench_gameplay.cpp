// One headless frame of the level scene while the car drives: the first Easy course with its
// obstacles, stars and decoration, the whole interface, and the player's car driven by the
// autopilot (physics, drive train, contact notices, every level script). Goal: 150 µs.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/LevelAutopilot.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/class_wide.hpp"
#include "game/state/keys.hpp"
#include "scenes/scenes.hpp"

namespace {

using namespace lumi;

constexpr float kDt = 1.f / 60.f;

struct Level {
    Log log;
    std::unique_ptr<Engine> engine;

    Level() {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        registerClassWideResets(*engine);
        registerGameScenes(*engine);
        start();
    }
    ~Level() { engine->shutdown(); }

    // Into the level, key turned, lever to drive, the autopilot at the wheel.
    void start() {
        Prefs& p = engine->prefs();
        p.setInt(keys::kModeSelection, 1);
        p.setInt(keys::kTimerCheck, 1);
        p.setInt(keys::kCarUnlockedPermanent, 0);
        GuiManagers::lvlNumber = 1;
        engine->loadScene("GamePlay");
        engine->runSeconds(3.5, kDt);
        engine->findFirst<GameManager>(true)->Key_Car_start_fun_disable();
        engine->findFirst<LevelAutopilot>(true)->engage();
        engine->runSeconds(3.0, kDt);  // the lever's sweep, then away
    }
    bool driving() const { return engine->prefs().getString(keys::kOutcome) == keys::kNo; }
};

void BM_GamePlayFrameDriving(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.engine->frame(kDt);
        if (!level.driving()) {
            // Parked: start the level again, outside the timing.
            state.PauseTiming();
            level.start();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_GamePlayFrameDriving)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
