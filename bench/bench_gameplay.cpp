// One headless frame of the level scene while the car drives: the first Easy course with its
// obstacles, stars and decoration, the whole interface, and the player's car driven by the
// autopilot (physics, drive train, contact notices, every level script). Goal: 20 µs, and no
// heap allocation in a frame ("allocs/frame"). With the argument 1, the course busiest with
// props (moving ones first), the autopilot timing its way past them: goal 150 µs.
//
// To count instructions (wall time wanders on a shared machine), collect the measured frames
// only:
//     valgrind --tool=callgrind --toggle-collect='*measuredFrame*'
//     build/release/bench/bench_gameplay
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "level_drive.hpp"

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

// Every allocation of the process is counted; the benchmark reports those of its frames. The
// library's array and nothrow forms come through these. Out of line, so that the compiler
// does not pair the malloc it would see with a delete it does not.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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
    std::uint64_t frameAllocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocations.load(std::memory_order_relaxed);
        measuredFrame(*level.engine);
        frameAllocations += allocations.load(std::memory_order_relaxed) - before;
        if (!level.driving()) {
            // Parked: start the level again, outside the timing.
            state.PauseTiming();
            level.start();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(frameAllocations),
                                                        benchmark::Counter::kAvgIterations);
    state.SetLabel("level " + std::to_string(level.level));
}
BENCHMARK(BM_GamePlayFrameDriving)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
