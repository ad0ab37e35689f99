#include "scenes/main_menu_scene.hpp"

#include "engine/engine.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

void buildMainMenuScene(Scene& scene) {
    buildSharedInstances(scene);
    Object& c = ui::canvas(scene, "Canvas");
    ui::panel(c, "Background", ui::stretch(), ui::theme::kPanel, 0.f);
    ui::label(c, "Title", ui::at(Vec2(0.5f), Vec2(0.f), Vec2(1400.f, 160.f)), "MainMenu", 96.f);
}

}  // namespace lumi
