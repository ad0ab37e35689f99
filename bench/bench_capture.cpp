// What a screenshot adds to the frame that takes it, per format, at 1920x1080 on the
// desktop's renderer (Mesa's llvmpipe here): the frame with a capture against the frame
// without, and, apart, the encoding the writer's thread does (PNG and JPEG would stall the
// frame by that much were they encoded on the main thread).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "game/capture/ScreenCapture.hpp"
#include "offscreen_desktop.hpp"
#include "platform/screenshot_writer.hpp"
#include "scenes/demo_scene.hpp"

namespace {

using lumi::ScreenshotFormat;

struct CaptureRig {
    lumi::bench::Desktop d;
    lumi::ScreenshotWriter* writer = nullptr;
    lumi::ScreenCapture* capture = nullptr;
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("lumiroad-bench-capture-" + std::to_string(::getpid()));

    explicit CaptureRig(ScreenshotFormat format) {
        if (!d.frontend) return;
        std::filesystem::create_directories(dir);
        writer = &d.engine->addService(std::make_unique<lumi::ScreenshotWriter>(d.log, dir));
        d.engine->registerScene("Demo", lumi::buildDemoScene);
        d.engine->loadScene("Demo");
        for (int i = 0; i < 30; ++i) d.frame();
        auto cameras = d.engine->findAll<lumi::Camera>();
        if (cameras.empty()) return;
        capture = &cameras.front()->object().add<lumi::ScreenCapture>();
        capture->format = format;
        capture->folder = dir.string();
        d.frame();
    }
    ~CaptureRig() {
        if (writer) writer->flush();
        std::filesystem::remove_all(dir);
    }
};

void CaptureFrame(benchmark::State& state) {
    const auto format = static_cast<ScreenshotFormat>(state.range(0));
    const bool take = state.range(1) != 0;
    CaptureRig rig(format);
    if (!rig.capture) {
        state.SkipWithError("no OpenGL context or camera (see the log)");
        return;
    }
    for (auto _ : state) {
        if (take) rig.capture->CaptureScreenshot();
        rig.d.frame();
        state.PauseTiming();
        rig.writer->flush();  // the writer's work stays out of the frame measured
        state.ResumeTiming();
    }
    state.SetLabel(std::string(lumi::screenshotExtension(format)) + (take ? " capture" : " none"));
}

void EncodeOnly(benchmark::State& state) {
    const auto format = static_cast<ScreenshotFormat>(state.range(0));
    lumi::CapturedPixels p{1920, 1080, std::vector<std::uint8_t>(1920u * 1080u * 3u)};
    for (std::size_t i = 0; i < p.rgb.size(); ++i)
        p.rgb[i] = static_cast<std::uint8_t>((i / 3 % 1920) * 255 / 1919 ^ (i % 3) * 40);
    for (auto _ : state) benchmark::DoNotOptimize(lumi::encodeScreenshot(p, format).data.size());
    state.SetLabel(std::string(lumi::screenshotExtension(format)));
}

}  // namespace

BENCHMARK(CaptureFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeOnly)->DenseRange(0, 3)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
