// One headless frame of the level scene while the car drives: the first Easy course with its
// obstacles, stars and decoration, the whole interface, and the player's car driven by the
// autopilot (physics, drive train, contact notices, every level script). With the argument 1,
// the course busiest with props (moving ones first), the autopilot timing its way past them.
// Goal on both: 20 µs, and no heap allocation in a steady frame ("steady_allocs/frame", the
// median frame's); "allocs/frame" is the mean over every frame, star pickups, coin bursts and
// confetti (their copies are made with the level), props that copy a template (a thrown ball)
// and the autopilot's planning included.
//
// To count instructions (wall time wanders on a shared machine), collect the measured frames
// only:
//     valgrind --tool=callgrind --toggle-collect='*measuredFrame*'
//     build/release/bench/bench_gameplay
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "level_drive.hpp"

namespace {

using namespace lumi;

struct Level {
    Log log;
    std::unique_ptr<Engine> engine;

    int level = 1;

    explicit Level(bool busiest) {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        bench::prepareLevels(*engine);
        if (busiest) level = bench::busiestPropsLevel(*engine);
        start();
    }
    ~Level() { engine->shutdown(); }

    void start() { bench::startDriving(*engine, level); }
    bool driving() const { return bench::stillDriving(*engine); }
};

// Out of line, so that a profiler can collect these frames and nothing else.
[[gnu::noinline]] void measuredFrame(Engine& engine) {
    engine.frame(bench::kLevelDt);
}

void BM_GamePlayFrameDriving(benchmark::State& state) {
    Level level(state.range(0) != 0);
    std::vector<std::uint64_t> perFrame;
    perFrame.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const std::uint64_t before = bench::allocationsSoFar();
        measuredFrame(*level.engine);
        perFrame.push_back(bench::allocationsSoFar() - before);
        if (!level.driving()) {
            // Parked: start the level again, outside the timing.
            state.PauseTiming();
            level.start();
            state.ResumeTiming();
        }
    }
    const double all = static_cast<double>(std::accumulate(perFrame.begin(), perFrame.end(), 0ull));
    state.counters["allocs/frame"] =
        perFrame.empty() ? 0.0 : all / static_cast<double>(perFrame.size());
    // A steady frame is an ordinary one: no star taken, no coins flying off, no end. Those
    // allocate; an allocation every frame would lift the median.
    std::nth_element(perFrame.begin(), perFrame.begin() + perFrame.size() / 2, perFrame.end());
    state.counters["steady_allocs/frame"] =
        perFrame.empty() ? 0.0 : static_cast<double>(perFrame[perFrame.size() / 2]);
    state.counters["allocating_frames_%"] =
        perFrame.empty()
            ? 0.0
            : 100.0 *
                  static_cast<double>(std::count_if(perFrame.begin(), perFrame.end(),
                                                    [](std::uint64_t n) { return n > 0; })) /
                  static_cast<double>(perFrame.size());
    state.SetLabel("level " + std::to_string(level.level));
}

BENCHMARK(BM_GamePlayFrameDriving)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
