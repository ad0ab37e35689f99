/*
 * Builds a small panel of ad test buttons on a canvas of its own when the settings switch is on.
 * One box carries the ad components, and the three buttons are wired to its testadscallingz
 * component by operation name.
 */
#include "scenes/ad_test_panel.hpp"

#include "engine/engine.hpp"
#include "game/ads/AdsInitializerSecondary.hpp"
#include "game/ads/InterstitialAdSECONDARY.hpp"
#include "game/ads/PrimaryAdsDemoScript.hpp"
#include "game/ads/RewardedAdsButtonSecondary.hpp"
#include "game/ads/testadscallingz.hpp"
#include "platform/settings.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

void buildAdTestPanel(Scene& scene) {
    const Settings* settings = scene.engine().service<Settings>();
    // Tested before anything is created, so a missing Settings service also leaves the scene
    // untouched.
    if (!settings || !settings->ads().testPanel) return;
    using ui::at;
    // Between the top banner and the medium rectangle on the left edge.
    Object& canvas = ui::canvas(scene, "AdTests", 15);
    Object& box = ui::panel(canvas, "Box",
                            at(Vec2(0.f, 0.f), Vec2(16.f, 240.f), Vec2(300.f, 330.f), Vec2(0.f)),
                            ui::theme::kPanel, 20.f);
    auto& panel = box.add<testadscallingz>();
    box.add<AdsInitializerSecondary>();
    box.add<RewardedAdsButtonSecondary>();
    box.add<InterstitialAdSECONDARY>();
    box.add<PrimaryAdsDemoScript>();
    ui::label(box, "Title",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 12.f), Vec2(280.f, 40.f), Vec2(0.5f, 0.f)), "AD TESTS",
              30.f, ui::theme::kAccent);
    const char* names[] = {"Interstitial", "Rewarded", "Banner"};
    // Matched to names by index, so both arrays must keep the same order.
    const char* ops[] = {"interr", "rewarded", "banner"};
    // Tops fall at 64, 152 and 240; the last button ends at 316, inside the box's height of 330.
    for (int i = 0; i < 3; ++i)
        ui::button(box, names[i],
                   at(Vec2(0.5f, 0.f), Vec2(0.f, 64.f + 88.f * static_cast<float>(i)),
                      Vec2(260.f, 76.f), Vec2(0.5f, 0.f)),
                   names[i], ui::theme::kNeutral, panel, ops[i]);
}

}  // namespace lumi
