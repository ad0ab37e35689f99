#include "scenes/scenes.hpp"

#include "engine/engine.hpp"
#include "game/level/LevelAutopilot.hpp"
#include "scenes/demo_scene.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/loading_scene.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/mode_selection_scene.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/splash_scene.hpp"

namespace lumi {

void registerGameScenes(Engine& engine) {
    // Build order: the splash starts the game; its chain leads to the loading scene.
    engine.registerScene("Splash", buildSplashScene);
    engine.registerScene("loading", buildLoadingScene);
    engine.registerScene("MainMenu", buildMainMenuScene);
    engine.registerScene("GamePlay", buildGamePlayScene);
    // The quick-play screen, reached from the main menu's home panel.
    engine.registerScene("ModeSelection", buildModeSelectionScene);
    // A free-driving lot: `lumiroad --scene Demo`.
    engine.registerScene("Demo", [](Scene& scene) {
        buildSharedInstances(scene);
        buildDemoScene(scene);
    });
}

bool setAutopilot(Engine& engine, bool on, std::string& why) {
    auto* pilot = engine.findFirst<LevelAutopilot>(true);
    if (!pilot) {
        why = "no car to drive in this scene";
        return false;
    }
    if (on) {
        pilot->engage();
    } else {
        pilot->disengage();
    }
    return true;
}

}  // namespace lumi
