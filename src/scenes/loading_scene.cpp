/*
 * Builds the loading screen: a title, a large tyre, a progress bar with a car as its handle and a
 * line for tips. The splashscene script on LoadingFlow is given the bar, the tyre and the car's
 * two parts, so it is wired up after they exist.
 */
#include "scenes/loading_scene.hpp"

#include "engine/engine.hpp"
#include "game/flow/splashscene.hpp"
#include "game/menu/Loadingwritings.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

void buildLoadingScene(Scene& scene) {
    buildSharedInstances(scene);

    Object& c = ui::canvas(scene, "Canvas");
    ui::panel(c, "Background", ui::stretch(), Color(0.05f, 0.07f, 0.12f, 1.f), 0.f);
    ui::image(c, "Glow", ui::at(Vec2(0.5f, 0.4f), Vec2(0.f), Vec2(1100.f, 1100.f)),
              Color(0.16f, 0.24f, 0.42f, 0.45f), Shape::Circle);
    ui::label(c, "Title", ui::at(Vec2(0.5f, 0.1f), Vec2(0.f), Vec2(1400.f, 150.f)), "LUMIROAD",
              120.f, ui::theme::kAccent);

    Object& mainTyre =
        ui::tyre(c, "MainTyre", ui::at(Vec2(0.5f, 0.4f), Vec2(0.f), Vec2(360.f, 360.f)));

    auto bar =
        ui::progressBar(c, "ProgressBar", ui::at(Vec2(0.5f, 0.73f), Vec2(0.f), Vec2(1200.f, 44.f)));
    // Filled in by barCar below and then handed to the flow script, so barCar has to run before
    // that wiring.
    Object* front = nullptr;
    Object* back = nullptr;
    bar.slider.handle = &ui::barCar(bar.object, front, back);
    // Set without notifying, so no listener runs while the scene is still being built.
    bar.slider.setValueWithoutNotify(0.f);
    ui::label(c, "Loading", ui::at(Vec2(0.5f, 0.8f), Vec2(0.f), Vec2(800.f, 70.f)), "LOADING", 54.f,
              ui::theme::kTextDim);
    Object& tip = ui::label(c, "Tip", ui::at(Vec2(0.5f, 0.9f), Vec2(0.f), Vec2(1600.f, 70.f)), "",
                            46.f, ui::theme::kText, TextAlign::Center, false);
    tip.add<Loadingwritings>();

    Object& flow = scene.create("LoadingFlow");
    auto& loadingBar = flow.add<splashscene>();
    loadingBar.front = front;
    loadingBar.back = back;
    loadingBar.tiremove = &bar.object;
    loadingBar.MAINTIRE = &mainTyre;
}

}  // namespace lumi
