/*
 * Drives the bar and tyres from one progress value stepped per frame, so the wait depends on the
 * frame rate. started resets that value, and a full bar in the loading scene schedules
 * loadscenenow once.
 */
#include "game/flow/splashscene.hpp"

#include "engine/engine.hpp"
#include "game/flow/tyre_bar.hpp"
#include "game/state/keys.hpp"

namespace lumi {

namespace {
bool inLoadingScene(const Engine& engine) {
    return Engine::sameSceneName(engine.activeSceneName(), "loading");
}
}  // namespace

const OpTable& splashscene::table() {
    static const OpTable t("splashscene", {op("loadscenenow", &splashscene::loadscenenow)});
    return t;
}

void splashscene::started() {
    // Full volume for a new player only; the player's own setting outlives a restart.
    if (inLoadingScene(engine()) && !prefs().has(keys::kSoundSlider))
        prefs().setFloat(keys::kSoundSlider, 1.f);
    aa = 0.f;
    onetime = false;
}

void splashscene::frame() {
    // The slider sits on another object here, so a missing tiremove just leaves the bar undrawn
    // while progress goes on.
    Slider* bar = tiremove ? tiremove->get<Slider>() : nullptr;
    const bool loadingScene = inLoadingScene(engine());
    if (aa < 1.f) {
        tyrebar::show(bar, aa);
        tyrebar::spin({front, back, MAINTIRE}, aa);
        aa += loadingScene ? tyrebar::kLoadingSceneRate : tyrebar::kOtherSceneRate;
        return;
    }
    tyrebar::show(bar, 1.f);
    // Outside the loading scene nothing is scheduled and onetime stays false.
    if (loadingScene && !onetime) {
        callLater(&splashscene::loadscenenow, 0.f);
        onetime = true;
    }
}

void splashscene::loadscenenow() {
    // Checked again because the operation table can also reach this call, without the test in
    // frame.
    if (inLoadingScene(engine())) engine().loadSceneAsync("MainMenu");
}

}  // namespace lumi
