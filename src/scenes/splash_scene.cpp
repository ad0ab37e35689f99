/*
 * Builds the first screen: the shared managers, a still title picture, a black overlay and the
 * flow object whose scripts take the game onward. The managers are made before anything else here,
 * and the ad bootstrap follows them, as it has to. The picture is drawn in the order it is built,
 * from background to road.
 */
#include "scenes/splash_scene.hpp"

#include "engine/engine.hpp"
#include "game/flow/Fading.hpp"
#include "game/flow/nextcalling.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

namespace {

// A stretch of road under the title: asphalt with a dashed centre line.
void road(Object& parent) {
    Object& r = ui::panel(parent, "Road", ui::at(Vec2(0.5f, 0.68f), Vec2(0.f), Vec2(1500.f, 120.f)),
                          Color(0.16f, 0.17f, 0.2f, 1.f), 60.f);
    // Nine dashes at steps of 160 run from -640 to 640, so the row is centred on the road. Each is
    // 90 long, which leaves gaps of 70.
    for (int i = 0; i < 9; ++i) {
        ui::panel(
            r, "Dash" + std::to_string(i),
            ui::at(Vec2(0.5f), Vec2(-640.f + 160.f * static_cast<float>(i), 0.f), Vec2(90.f, 14.f)),
            Color(0.95f, 0.95f, 0.9f, 0.9f), 7.f);
    }
    ui::panel(r, "EdgeTop", ui::at(Vec2(0.5f, 0.f), Vec2(0.f, 8.f), Vec2(1400.f, 6.f)),
              ui::theme::kAccent, 3.f);
    ui::panel(r, "EdgeBottom", ui::at(Vec2(0.5f, 1.f), Vec2(0.f, -8.f), Vec2(1400.f, 6.f)),
              ui::theme::kAccent, 3.f);
}

}  // namespace

void buildSplashScene(Scene& scene) {
    // The sound and ad managers live from the first scene on.
    buildSharedInstances(scene);
    buildAdBootstrap(scene);

    Object& c = ui::canvas(scene, "Canvas");
    ui::panel(c, "Background", ui::stretch(), Color(0.05f, 0.07f, 0.12f, 1.f), 0.f);
    ui::image(c, "Glow", ui::at(Vec2(0.5f, 0.42f), Vec2(0.f), Vec2(1300.f, 1300.f)),
              Color(0.16f, 0.24f, 0.42f, 0.5f), Shape::Circle);
    ui::label(c, "Title", ui::at(Vec2(0.5f, 0.36f), Vec2(0.f), Vec2(1600.f, 240.f)), "LUMIROAD",
              220.f, ui::theme::kAccent);
    ui::label(c, "Tagline", ui::at(Vec2(0.5f, 0.52f), Vec2(0.f), Vec2(1400.f, 90.f)),
              "PARK IT PERFECT", 64.f, ui::theme::kTextDim);
    road(c);
    ui::label(c, "Studio", ui::at(Vec2(0.5f, 0.92f), Vec2(0.f), Vec2(1200.f, 60.f)),
              "A LUMIROAD GAME", 36.f, ui::theme::kTextDim, TextAlign::Center, false);

    // The fade from black: a template overlay (kept under a hidden root) that the fader copies.
    Object& templates = scene.create("Templates");
    templates.setShown(false);
    // Order 100 puts the fade above the title canvas, which has the default order 0.
    Object& fade = ui::canvas(scene, "FadeCanvas", 100);
    fade.setParent(&templates);
    // The black image covers the whole screen, so it must not catch the pointer, or it would block
    // whatever lies beneath it.
    ui::image(fade, "Black", ui::stretch(), colors::kBlack).get<Image>()->raycastTarget = false;

    Object& flow = scene.create("SplashFlow");
    auto& fader = flow.add<Fading>();
    fader.FadeTemplate = &fade;
    fader.f_Speed = 1.2f;
    flow.add<nextcalling>();
}

}  // namespace lumi
