// Sound: what mixing one device buffer costs with a busy level's voices playing, and how
// long a button's click takes from the press to the first audible sample, measured through
// the recording sink (the device's buffer comes on top; it is reported beside it).
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/audio_recorder.hpp"
#include "desktop/sound.hpp"
#include "engine/engine.hpp"
#include "engine/pcm_mixdown.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/audio/clips.hpp"
#include "game/state/class_wide.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/ui_kit.hpp"

namespace {

using namespace lumi;

constexpr int kDeviceRate = desktop::Sound::kRate;

// A level at its loudest: the music, two loops, the engine (resampled at a changing pitch)
// and eight effects at once.
void BM_MixOneDeviceBuffer(benchmark::State& state) {
    Log log;
    log.setQuiet(true);
    AssetCache assets;
    const auto clip = [&](std::string_view name) {
        return clips::load(assets, soundFolder(), name, log);
    };
    Mixer mixer;
    mixer.start(1, clip("music_level"), 0.8f, true, false, 0);
    mixer.start(2, clip("loop_gear"), 0.8f, true, false, 0);
    mixer.start(3, clip("loop_coins"), 0.6f, true, false, 0);
    const VoiceId engine = mixer.start(4, clip("engine"), 0.7f, true, false, 0);
    mixer.find(engine)->pitched = true;
    for (const char* name : {"click", "coin", "coin", "horn", "key", "complete_initial",
                             "complete_second", "park_beep"})
        mixer.start(5, clip(name), 1.f, false, true, 0);
    PcmMixdown mix(kDeviceRate);
    std::vector<float> buffer(desktop::Sound::kBufferSamples);
    float pitch = 1.f;
    for (auto _ : state) {
        pitch = pitch > 3.f ? 0.6f : pitch * 1.01f;
        mixer.find(engine)->pitch = pitch;
        mix.sync(mixer);
        std::fill(buffer.begin(), buffer.end(), 0.f);
        mix.render(buffer);
        PcmMixdown::softLimit(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["voices"] = static_cast<double>(mix.playing());
    state.counters["buffer_ms"] = 1000.0 * desktop::Sound::kBufferSamples / kDeviceRate;
}
BENCHMARK(BM_MixOneDeviceBuffer);

// A real pointer press and release on a button bound to the click, frame by frame at 60 fps
// into the sink: from the frame that sees the release (the click's moment) to the first
// sample above -40 dB. On the desktop the device's buffer adds its length to this, and the
// input waits at most one frame for the frame that reads it.
void BM_PressToSound(benchmark::State& state) {
    constexpr float kDt = 1.f / 60.f;
    double sinkMs = 0.0;
    for (auto _ : state) {
        Log log;
        log.setQuiet(true);
        Engine engine(log, nullptr);
        registerClassWideResets(engine);
        engine.prefs().setString("soundtoggle", "on");
        engine.registerScene("Menu", [](Scene& s) {
            buildSharedInstances(s);
            ui::button(ui::canvas(s, "Canvas"), "Button",
                       ui::at(Vec2(0.5f), Vec2(0.f), Vec2(400.f, 200.f)), "PRESS");
        });
        engine.loadScene("Menu");
        AudioRecorder sink;
        const auto step = [&] {
            engine.frame(kDt);
            sink.afterFrame(engine.audio(), kDt);
        };
        for (int i = 0; i < 3; ++i) step();
        engine.find("Canvas/Button")
            ->get<Button>()
            ->onClick.bind(*Bgsoundscript::Instance(engine), "clicksoundplay");
        engine.input().queueMouseMove(Vec2(960.f, 540.f));
        engine.input().queueMouseButton(0, true);
        step();
        engine.input().queueMouseButton(0, false);
        const std::size_t released = sink.samples().size();
        for (int i = 0; i < 3; ++i) step();
        const auto& s = sink.samples();
        std::size_t first = s.size();
        for (std::size_t i = released; i < s.size() && first == s.size(); ++i)
            if (std::abs(s[i]) > 0.01f) first = i;
        sinkMs = 1000.0 * static_cast<double>(first - released) / AudioRecorder::kRate;
    }
    state.counters["sink_ms"] = sinkMs;
    state.counters["device_buffer_ms"] = 1000.0 * desktop::Sound::kBufferSamples / kDeviceRate;
    state.counters["worst_total_ms"] =
        sinkMs + 1000.0 * kDt + 1000.0 * desktop::Sound::kBufferSamples / kDeviceRate;
}
BENCHMARK(BM_PressToSound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
