// One headless frame of the level scene while the car drives: the first Easy course with its
// obstacles, stars and decoration, the whole interface, and the player's car driven by the
// autopilot (physics, drive train, contact notices, every level script). Goal: 150 µs.
#include <benchmark/benchmark.h>

#include <memory>

#include "level_drive.hpp"

namespace {

using namespace lumi;

struct Level {
    Log log;
    std::unique_ptr<Engine> engine;

    Level() {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        bench::prepareLevels(*engine);
        start();
    }
    ~Level() { engine->shutdown(); }

    void start() { bench::startDriving(*engine); }
    bool driving() const { return bench::stillDriving(*engine); }
};

void BM_GamePlayFrameDriving(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.engine->frame(bench::kLevelDt);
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
