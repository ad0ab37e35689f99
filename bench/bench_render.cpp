// Frame time of the demo scene, and of the first level and the busiest being driven, drawn off
// screen at 1280x720 (Mesa's llvmpipe here), with median and 99th percentile, and the peak resident
// memory of the process (run one with --benchmark_filter for its own), and the draw calls and
// triangles of the last frame.
// LUMI_BENCH_SCREENSHOT=file.png also writes the last frame; LUMI_BENCH_FRAMES=n measures n
// frames instead of 600.
//
// Wall time on a shared machine wanders by half; instructions do not. With the rasteriser's
// work on the main thread, callgrind counts only the measured frames:
//   LP_NUM_THREADS=0 LUMI_BENCH_FRAMES=10 valgrind --tool=callgrind --instr-atstart=no bench_render
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "desktop/desktop_host.hpp"
#include "desktop/renderer.hpp"
#include "engine/engine.hpp"
#include "level_drive.hpp"
#include "offscreen_desktop.hpp"
#include "scenes/demo_scene.hpp"

namespace {

using lumi::bench::Desktop;

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Times whole frames (events, engine, drawing, and the wait for the rasteriser); `between`
// runs outside the timing after each one.
template <typename Between>
void measure(benchmark::State& state, Desktop& d, Between between) {
    for (int i = 0; i < 30; ++i) d.frame();  // first uploads and glyphs out of the way
    std::vector<double> ms;
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        d.frame();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
    state.counters["min_ms"] = ms.front();
    state.counters["peak_rss_mb"] = peakResidentMb();
    state.counters["draw_calls"] = d.frontend->renderer().drawCalls();
    state.counters["triangles"] = static_cast<double>(d.frontend->renderer().triangles());
    state.counters["msaa"] = d.frontend->renderer().samples();
    if (const char* shot = std::getenv("LUMI_BENCH_SCREENSHOT")) d.frontend->writeScreenshot(shot);
}

void DemoSceneFrame(benchmark::State& state) {
    Desktop d;
    if (!d.frontend) {
        state.SkipWithError("no OpenGL context (see the log)");
        return;
    }
    d.engine->registerScene("Demo", lumi::buildDemoScene);
    d.engine->loadScene("Demo");
    measure(state, d, [] {});
}

// The game itself: a level with its interface, the autopilot driving.
void drive(benchmark::State& state, int level) {
    Desktop d;
    if (!d.frontend) {
        state.SkipWithError("no OpenGL context (see the log)");
        return;
    }
    lumi::bench::prepareLevels(*d.engine);
    lumi::bench::startDriving(*d.engine, level);
    measure(state, d, [&] {
        if (!lumi::bench::stillDriving(*d.engine)) lumi::bench::startDriving(*d.engine, level);
    });
}

void LevelSceneFrame(benchmark::State& state) {
    drive(state, 1);
}

// The course with the most obstacles.
void BusiestLevelFrame(benchmark::State& state) {
    drive(state, 99);
}

int measuredFrames() {
    const char* n = std::getenv("LUMI_BENCH_FRAMES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 600;
}

BENCHMARK(DemoSceneFrame)->Iterations(measuredFrames())->Unit(benchmark::kMillisecond);
BENCHMARK(LevelSceneFrame)->Iterations(measuredFrames())->Unit(benchmark::kMillisecond);
BENCHMARK(BusiestLevelFrame)->Iterations(measuredFrames())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
