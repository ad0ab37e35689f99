/*
 * Advances a progress value by a fixed amount per frame, not per second, and shows it on the
 * slider and the tyres. Once full, it schedules loadscenenow a single time.
 */
#include "game/flow/sliderzloading.hpp"

#include "engine/engine.hpp"
#include "game/flow/tyre_bar.hpp"

namespace lumi {

namespace {
bool inLoadingScene(const Engine& engine) {
    return Engine::sameSceneName(engine.activeSceneName(), "Loading");
}
}  // namespace

const OpTable& sliderzloading::table() {
    static const OpTable t("sliderzloading", {op("loadscenenow", &sliderzloading::loadscenenow)});
    return t;
}

void sliderzloading::started() {
    aa = 0.f;
    onetime = false;
}

void sliderzloading::frame() {
    Slider* bar = object().get<Slider>();
    if (aa < 1.f) {
        tyrebar::show(bar, aa);
        tyrebar::spin({front, back}, aa);
        aa += inLoadingScene(engine()) ? tyrebar::kLoadingSceneRate : tyrebar::kOtherSceneRate;
        return;
    }
    tyrebar::show(bar, 1.f);
    // The bar stays full on later frames, so the flag keeps the load from being requested again.
    if (!onetime) {
        callLater(&sliderzloading::loadscenenow, 0.f);
        onetime = true;
    }
}

void sliderzloading::loadscenenow() {
    // The scene is tested here, not when scheduling, so in other scenes the call comes and does
    // nothing.
    if (inLoadingScene(engine())) engine().loadSceneAsync("MainMenu");
}

}  // namespace lumi
