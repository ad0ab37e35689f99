#include "scenes/scenes.hpp"

#include "engine/engine.hpp"
#include "scenes/placeholder_scene.hpp"
#include "scenes/shared_instances.hpp"

namespace lumi {

void registerGameScenes(Engine& engine) {
    engine.registerScene("Placeholder", [](Scene& scene) {
        buildSharedInstances(scene);
        buildPlaceholderScene(scene);
    });
    engine.registerScene("Placeholder2", [](Scene& scene) {
        buildSharedInstances(scene);
        buildPlaceholderScene(scene);
    });
}

bool setAutopilot(Engine&, bool, std::string& why) {
    why = "no car to drive in this scene";
    return false;
}

}  // namespace lumi
