// The garage in "MainMenu", headless: the real game booted to the menu, the garage and its
// shop open on the tuning tab, so every applier of the showroom car runs with the shop
// (paint, secondary paint, body and decal, tyres and their tuned scale, rims, camber, plate,
// flag, sunroof) beside the turntable and the showroom camera. Goal: one frame <= 60 us in
// release.
//
// PendingCallsOver10Minutes plays 36000 frames at 60 fps, in the garage and then in a level
// left standing, and reports the most delayed calls that waited at once ("max_pending"): the
// tyre holders schedule one rescale every frame, half a second late, so the count must stay
// near thirty a car rather than grow.
//
// To count instructions, collect the measured frames only:
//     valgrind --tool=callgrind --toggle-collect='*measuredFrame*'
//     build/release/bench/bench_garage --benchmark_filter=MainMenu
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_app.hpp"
#include "engine/ui.hpp"
#include "game/state/keys.hpp"
#include "platform/game_services.hpp"

namespace {

namespace fs = std::filesystem;
using namespace lumi;

constexpr float kDt = 1.f / 60.f;

// The game as a player starts it, on a data folder of its own.
struct Game {
    fs::path dir = fs::temp_directory_path() / "lumiroad-bench-garage";
    std::unique_ptr<GameApp> app;
    Engine* engine = nullptr;

    Game() {
        fs::remove_all(dir);
        Options options;
        options.headless = true;
        options.quiet = true;
        options.dataDir = dir / "data";
        app = GameApp::boot(options);
        engine = app->engine.get();
        addGameServices(*engine, app->dataDir, LUMI_ASSET_DIR, app->log);
        Prefs& p = engine->prefs();
        p.setString(keys::kPrivacyPolicy, "donee");
        p.setInt(keys::kModeSelection, 1);
        for (int i = 0; i < 3000 && !Engine::sameSceneName(engine->activeSceneName(), "MainMenu");
             ++i)
            engine->frame(kDt);
        run(60);
    }
    ~Game() {
        engine->shutdown();
        fs::remove_all(dir);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine->frame(kDt);
    }
    // A press and release on the control at `path`, as a finger would; false if it is not there.
    bool click(const std::string& path) {
        Object* o = engine->find(path);
        if (!o || !o->shown()) return false;
        const Vec2 at = UiLayout::screenRect(*o, engine->screenSize()).center();
        engine->input().queueTouch(0, at, true, false);
        run(1);
        engine->input().queueTouch(0, at, false, true);
        run(2);
        return true;
    }
    // Home, Play, Easy, level 1: the garage; then its shop on the tuning tab.
    bool openShop() {
        for (const char* path :
             {"Canvas/Home/Buttons/Play", "Canvas/Modes/ModeEASY",
              "Canvas/Levels/LevelsPanel/Page0/Level0", "Canvas/Garage/CarSelect/Customise",
              "Canvas/Garage/Customise/Shop/Tabs/Tab3"})
            if (!click(path)) return false;
        run(120);  // the sliders load, the tyre holders record their base
        return true;
    }
};

// Out of line, so that a profiler can collect these frames and nothing else.
[[gnu::noinline]] void measuredFrame(Engine& engine) {
    engine.frame(kDt);
}

void MainMenuGarageFrame(benchmark::State& state) {
    Game game;
    if (!game.openShop()) {
        state.SkipWithError("the garage's shop did not open");
        return;
    }
    for (auto _ : state) measuredFrame(*game.engine);
}
BENCHMARK(MainMenuGarageFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void PendingCallsOver10Minutes(benchmark::State& state) {
    constexpr int kFrames = 36000;  // ten minutes at 60 fps
    for (auto _ : state) {
        Game game;
        if (!game.openShop()) {
            state.SkipWithError("the garage's shop did not open");
            return;
        }
        std::size_t most = 0;
        const auto play = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                game.engine->frame(kDt);
                most = std::max(most, game.engine->pendingCalls());
            }
        };
        play(kFrames);
        state.counters["menu_max_pending"] = static_cast<double>(most);
        state.counters["menu_final_pending"] = static_cast<double>(game.engine->pendingCalls());
        // The level, standing with the engine off: its car's tyre holders keep scheduling.
        game.click("Canvas/Garage/Customise/Back");
        game.click("Canvas/Garage/CarSelect/Play");
        for (int i = 0;
             i < 3000 && !Engine::sameSceneName(game.engine->activeSceneName(), "GamePlay"); ++i)
            game.engine->frame(kDt);
        most = 0;
        play(kFrames);
        state.counters["level_max_pending"] = static_cast<double>(most);
        state.counters["level_final_pending"] = static_cast<double>(game.engine->pendingCalls());
    }
}
BENCHMARK(PendingCallsOver10Minutes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
