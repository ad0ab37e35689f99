#include "scenes/splash_scene.hpp"

#include "engine/engine.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

void buildSplashScene(Scene& scene) {
    buildSharedInstances(scene);
    Object& c = ui::canvas(scene, "Canvas");
    ui::panel(c, "Background", ui::stretch(), ui::theme::kPanel, 0.f);
    ui::label(c, "Title", ui::at(Vec2(0.5f), Vec2(0.f), Vec2(1400.f, 160.f)), "Splash", 96.f);
}

}  // namespace lumi
