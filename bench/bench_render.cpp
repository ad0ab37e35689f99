// Frame time of the demo scene, and of the first level and the busiest course being driven,
// drawn off screen at 1280x720 (Mesa's llvmpipe here) at full quality and with the software
// preset ("...Software"): the median and 99th percentile, the peak resident memory while that
// scene ran, and the draw calls and triangles of the last frame. At full quality each frame is
// followed, outside its timing, by the floor: the same state drawn again into the same frame
// buffer, the same triangles after culling, with a flat shader (Renderer::renderFloor);
// "x_floor" is the game's median over the floor's (goal 1.3).
// LUMI_BENCH_SCREENSHOT=file.png also writes the last frame (LUMI_BENCH_FLOOR_SCREENSHOT its
// floor); LUMI_BENCH_FRAMES=n measures n frames instead of 600, LUMI_BENCH_SKIP=n after n
// more unmeasured ones.
//
// Wall time on a shared machine wanders by half; instructions do not. With the rasteriser's
// work on the main thread, callgrind counts only the measured game frames (not the floors):
//   LP_NUM_THREADS=0 LUMI_BENCH_FRAMES=10 valgrind --tool=callgrind --instr-atstart=no bench_render
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/renderer.hpp"
#include "engine/engine.hpp"
#include "engine/image_io.hpp"
#include "level_drive.hpp"
#include "offscreen_desktop.hpp"
#include "platform/render_preset.hpp"
#include "scenes/demo_scene.hpp"

namespace {

using lumi::bench::Desktop;

// The peak resident memory since the last reset, so that each scene reports its own.
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;  // kB
    return 0.0;
}

double sinceMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double quantile(std::vector<double>& ms, double q) {
    if (ms.empty()) return 0.0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
}

enum class Quality { Full, Software };

// The time this process's threads have run so far (the kernel's count, in milliseconds): the
// calling thread's, and all the others' (the rasteriser's).
struct ThreadTimes {
    double main = 0.0, others = 0.0;
};
ThreadTimes threadTimes() {
    auto ranMs = [](const std::filesystem::path& schedstat) {
        std::ifstream in(schedstat);
        double ns = 0.0;
        in >> ns;
        return ns / 1e6;
    };
    ThreadTimes t;
    t.main = ranMs("/proc/thread-self/schedstat");
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
        t.others += ranMs(task.path() / "schedstat");
    t.others -= t.main;
    return t;
}

// A line per frame: its wall time, split into the engine's step, its drawing (the commands,
// and where the main thread waits on the rasteriser in between), handing it to the driver and
// the wait for the rasteriser to finish; its heap allocations; what the renderer did besides
// drawing; the time the calling thread ran and the time all other threads (the rasteriser's)
// ran during the frame: wall time well above both the first and the second over the
// rasteriser's thread count is time the threads waited on each other.
class Trace : lumi::RenderBackend {
public:
    using Clock = std::chrono::steady_clock;
    Trace(const std::string& benchmark, lumi::Engine& engine, lumi::desktop::Renderer& renderer)
        : engine_(engine), renderer_(renderer) {
        const char* file = std::getenv("LUMI_BENCH_TRACE");
        if (!file) return;
        out_.open(file, std::ios::app);
        out_ << "# " << benchmark
             << "\nframe ms engine_ms render_ms present_ms finish_ms allocs first_seen rebuilds "
                "batches_merged still_redraws region_moves mesh_uploads texture_uploads "
                "program_builds main_cpu_ms other_cpu_ms\n";
        engine_.setRenderer(this);
    }
    ~Trace() override {
        if (out_.is_open()) engine_.setRenderer(&renderer_);
    }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Before the frame.
    void start() {
        if (!out_.is_open()) return;
        work_ = renderer_.work();
        textures_ = renderer_.textureUploads();
        allocations_ = lumi::bench::allocationsSoFar();
        times_ = threadTimes();
        began_ = ended_ = Clock::now();
    }
    // After it: `marks` as Desktop::frame leaves them.
    void end(Clock::time_point start, const std::array<Clock::time_point, 2>& marks, double ms) {
        if (!out_.is_open()) return;
        const std::uint64_t allocations = lumi::bench::allocationsSoFar() - allocations_;
        const ThreadTimes times = threadTimes();
        auto between = [](Clock::time_point from, Clock::time_point to) {
            return std::chrono::duration<double, std::milli>(to - from).count();
        };
        const auto& w = renderer_.work();
        out_ << frame_++ << ' ' << ms << ' ' << between(start, marks[0]) - between(began_, ended_)
             << ' ' << between(began_, ended_) << ' ' << between(marks[0], marks[1]) << ' '
             << ms - between(start, marks[1]) << ' ' << allocations << ' '
             << w.firstSeen - work_.firstSeen << ' ' << w.rebuilds - work_.rebuilds << ' '
             << w.batchesMerged - work_.batchesMerged << ' ' << w.stillRedraws - work_.stillRedraws
             << ' ' << w.regionMoves - work_.regionMoves << ' ' << w.meshUploads - work_.meshUploads
             << ' ' << renderer_.textureUploads() - textures_ << ' '
             << w.programBuilds - work_.programBuilds << ' ' << times.main - times_.main << ' '
             << times.others - times_.others << '\n';
    }

private:
    void render(lumi::Engine& engine) override {
        began_ = Clock::now();
        renderer_.render(engine);
        ended_ = Clock::now();
    }
    std::shared_ptr<lumi::Texture> renderToTexture(lumi::Engine& engine, lumi::Camera& camera,
                                                   int width, int height) override {
        return renderer_.renderToTexture(engine, camera, width, height);
    }
    std::shared_ptr<lumi::Texture> captureFrame(lumi::Engine& engine) override {
        return renderer_.captureFrame(engine);
    }

    lumi::Engine& engine_;
    lumi::desktop::Renderer& renderer_;
    std::ofstream out_;
    lumi::desktop::Renderer::Work work_;
    long textures_ = 0;
    std::uint64_t allocations_ = 0;
    ThreadTimes times_;
    Clock::time_point began_, ended_;
    int frame_ = 0;
};

// Times whole frames (events, engine, drawing, and the wait for the rasteriser); `between`
// runs outside the timing after each one, and at full quality the floor.
template <typename Between>
void measure(benchmark::State& state, const std::string& name, Desktop& d, Quality quality,
             Between between) {
    lumi::desktop::Renderer& renderer = d.frontend->renderer();
    // First uploads and glyphs out of the way; LUMI_BENCH_SKIP=n frames more (a level's intro
    // flight, say) before the measured ones.
    const char* skip = std::getenv("LUMI_BENCH_SKIP");
    const int before = 30 + (skip ? std::max(0, std::atoi(skip)) : 0);
    for (int i = 0; i < before; ++i) d.frame();
    std::vector<double> ms, floorMs;
    int drawCalls = 0, floorDrawCalls = 0;
    long triangles = 0, floorTriangles = 0;
    Trace trace(name, *d.engine, renderer);
    std::array<std::chrono::steady_clock::time_point, 2> marks;
    for (auto _ : state) {
        trace.start();
        const auto start = std::chrono::steady_clock::now();
        CALLGRIND_START_INSTRUMENTATION;
        d.frame(&marks);
        CALLGRIND_STOP_INSTRUMENTATION;
        ms.push_back(sinceMs(start));
        trace.end(start, marks, ms.back());
        state.PauseTiming();
        drawCalls = renderer.drawCalls();
        triangles = renderer.triangles();
        if (quality == Quality::Full) {
            const auto floorStart = std::chrono::steady_clock::now();
            renderer.renderFloor(*d.engine);
            glFinish();
            floorMs.push_back(sinceMs(floorStart));
            floorDrawCalls = renderer.drawCalls();
            floorTriangles = renderer.triangles();
        }
        between();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = quantile(ms, 0.5);
    state.counters["p99_ms"] = quantile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
    state.counters["peak_rss_mb"] = peakResidentMb();
    state.counters["draw_calls"] = drawCalls;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["msaa"] = renderer.samples();
    if (!floorMs.empty()) {
        const double floor = quantile(floorMs, 0.5);
        state.counters["floor_median_ms"] = floor;
        state.counters["x_floor"] = floor > 0.0 ? quantile(ms, 0.5) / floor : 0.0;
        state.counters["floor_draw_calls"] = floorDrawCalls;
        state.counters["floor_triangles"] = static_cast<double>(floorTriangles);
    }
    if (const char* shot = std::getenv("LUMI_BENCH_FLOOR_SCREENSHOT"))
        if (auto floor = renderer.captureFrame(*d.engine)) lumi::writePng(*floor, shot);
    if (const char* shot = std::getenv("LUMI_BENCH_SCREENSHOT")) d.frontend->writeScreenshot(shot);
}

std::unique_ptr<Desktop> open(benchmark::State& state, Quality quality) {
    resetPeakResident();
    auto d = std::make_unique<Desktop>(quality == Quality::Software ? lumi::RenderPreset::Software
                                                                    : lumi::RenderPreset::Full);
    if (!d->frontend) {
        state.SkipWithError("no OpenGL context (see the log)");
        return nullptr;
    }
    return d;
}

void DemoSceneFrame(benchmark::State& state, const std::string& name, Quality quality) {
    auto d = open(state, quality);
    if (!d) return;
    d->engine->registerScene("Demo", lumi::buildDemoScene);
    d->engine->loadScene("Demo");
    measure(state, name, *d, quality, [] {});
}

// The game itself: a level with its interface, the autopilot driving.
void LevelFrame(benchmark::State& state, const std::string& name, Quality quality, int level) {
    auto d = open(state, quality);
    if (!d) return;
    lumi::bench::prepareLevels(*d->engine);
    lumi::bench::startDriving(*d->engine, level);
    measure(state, name, *d, quality, [&] {
        if (!lumi::bench::stillDriving(*d->engine)) lumi::bench::startDriving(*d->engine, level);
    });
}

constexpr int kBusiestCourse = 99;  // the most obstacles

int measuredFrames() {
    const char* n = std::getenv("LUMI_BENCH_FRAMES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 600;
}

void registerAll() {
    struct Run {
        const char* suffix;
        Quality quality;
    };
    const std::vector<Run> runs{{"", Quality::Full}, {"Software", Quality::Software}};
    for (const Run& r : runs) {
        const std::string suffix = r.suffix;
        const Quality q = r.quality;
        const std::vector<std::pair<std::string, int>> scenes{
            {"DemoSceneFrame", 0}, {"LevelSceneFrame", 1}, {"BusiestLevelFrame", kBusiestCourse}};
        for (const auto& scene : scenes) {
            const std::string name = scene.first + suffix;
            const int level = scene.second;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [name, q, level](benchmark::State& s) {
                                             if (level == 0)
                                                 DemoSceneFrame(s, name, q);
                                             else
                                                 LevelFrame(s, name, q, level);
                                         })
                ->Iterations(measuredFrames())
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
