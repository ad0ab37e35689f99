/*
 * Assembles the game from its options and carries it to an exit code. A script is read and checked
 * first, then boot() builds the engine with its scenes, and runGame adds the services and, unless
 * headless, a front end. From there a script or a frame count steps the engine here with fixed
 * frames, each followed by recording and drawing, while a plain run hands the loop to the front
 * end.
 */
#include "app/game_app.hpp"

#include <fstream>
#include <sstream>

#include "app/audio_recorder.hpp"
#include "app/automation.hpp"
#include "app/automation_scenes.hpp"
#include "app/front_end.hpp"
#include "app/save_notice.hpp"
#include "game/state/class_wide.hpp"
#include "platform/game_services.hpp"
#include "platform/wall_clock.hpp"
#include "scenes/scenes.hpp"

namespace lumi {

std::unique_ptr<GameApp> GameApp::boot(const Options& options) {
    auto app = std::make_unique<GameApp>();
    app->log.setQuiet(options.quiet);
    app->dataDir = dataFolder(options);
    std::error_code ec;
    std::filesystem::create_directories(app->dataDir, ec);
    if (ec) {
        app->log.info("cannot create the data folder {}: {}; progress will not be saved",
                      app->dataDir.string(), ec.message());
    } else {
        app->log.openFile(app->dataDir / "lumiroad.log");
    }
    auto prefs = Prefs::open(app->dataDir / "prefs.sqlite3", app->log);
    EngineConfig config;
    // A headless run keeps the EngineConfig size unless one was asked for. Giving one side takes
    // the other from Options: --width 800 alone lays out at 800 by 720.
    if (!options.headless || options.sizeGiven)
        config.screenSize =
            Vec2(static_cast<float>(options.width), static_cast<float>(options.height));
    app->engine = std::make_unique<Engine>(app->log, std::move(prefs), config);
    Engine& engine = *app->engine;
    // The engine gets a plain pointer; the GameApp stays at the same address when the unique_ptr
    // is returned.
    engine.provide<GameApp>(app.get());
    registerClassWideResets(engine);
    registerGameScenes(engine);
    addSaveNotice(engine);
    if (options.script) registerAutomationScenes(engine);  // scripts' own test scenes
    if (options.scene) {
        if (!engine.sceneIndex(*options.scene)) {
            std::string names;
            for (int i = 0; i < engine.sceneCount(); ++i)
                names += (i ? ", " : "") + engine.sceneName(i);
            std::fprintf(stderr, "lumiroad: no scene named '%s' (scenes: %s)\n",
                         options.scene->c_str(), names.c_str());
            return nullptr;
        }
        engine.loadScene(*options.scene);
    } else {
        engine.loadScene(0);
    }
    return app;
}

int runGame(const Options& options) {
    // Read and check the script before anything starts, so a typo costs nothing.
    ScriptParse parsed;
    if (options.script) {
        std::ifstream in(*options.script);
        std::stringstream text;
        text << in.rdbuf();
        // Streaming rdbuf() does not touch the state of in, so this catches a file that did not
        // open. An empty file passes and reaches the parser as empty text.
        if (!in) {
            std::fprintf(stderr, "lumiroad: cannot read %s\n", options.script->c_str());
            return 2;
        }
        parsed = parseAutomationScript(text.str());
        if (!parsed.errors.empty()) {
            for (const auto& e : parsed.errors)
                std::fprintf(stderr, "%s: %s\n", options.script->c_str(), e.c_str());
            return 2;
        }
    }

    auto app = GameApp::boot(options);
    if (!app) return 2;
    Engine& engine = *app->engine;
    // A scripted run reads a wall clock that moves with its frames, so it repeats.
    if (options.script || options.frames) engine.addService(WallClock::followingFrames(engine));
    addGameServices(engine, app->dataDir, LUMI_ASSET_DIR, app->log);

    // Declared after app, so it is destroyed first, while the engine it was created with still
    // exists.
    std::unique_ptr<FrontEnd> front;
    if (!options.headless) {
        front = FrontEnd::create(engine, options, app->log);
        if (!front) return 3;
    }

    int code = 0;
    if (options.script || options.frames) {
        AutomationRunner::Hooks hooks;
        std::optional<AudioRecorder> recorder;
        if (options.recordAudio) recorder.emplace();
        // After each frame: the recording, then the front end.
        const auto afterFrame = [&] {
            if (recorder) recorder->afterFrame(engine.audio(), engine.clock().unscaledDeltaTime());
            if (front) front->present();
        };
        hooks.afterFrame = afterFrame;
        if (front) {
            hooks.screenshot = [&](const std::filesystem::path& file, std::string& why) {
                return front->screenshot(file, why);
            };
        }
        hooks.autopilot = [&](bool on, std::string& why) { return setAutopilot(engine, on, why); };
        AutomationRunner runner(engine, options.dt, hooks);
        engine.frame(options.dt);  // the first scene goes live
        afterFrame();
        if (options.script) {
            code = runner.run(parsed.lines);
            if (code != 0) std::fprintf(stderr, "%s\n", runner.failure().c_str());
        } else {
            // Counts from 1 because a frame has already run above: --frames 3 runs i = 1 and i = 2
            // here.
            for (long i = 1; i < *options.frames && !engine.quitRequested(); ++i) {
                engine.frame(options.dt);
                afterFrame();
            }
        }
        std::string why;
        // The recording is written even after a failed script, and a failed write sets code 1 only
        // if nothing failed before, so the script's own code survives.
        if (recorder && !recorder->write(*options.recordAudio, &why)) {
            std::fprintf(stderr, "lumiroad: %s\n", why.c_str());
            if (code == 0) code = 1;
        }
    } else {
        // front is set here only because parseOptions refuses --headless without a script or a
        // frame count.
        code = front->run();
    }
    engine.shutdown();
    return code;
}

}  // namespace lumi
