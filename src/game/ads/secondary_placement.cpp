/*
 * Polls two signals each frame: a saved one that asks for a load and a class-wide one that asks
 * for a show. The load is handled first, so when both arrive together it is requested before the
 * show.
 */
#include "game/ads/secondary_placement.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"

namespace lumi {

void SecondaryPlacementScript::loadPlacement() {
    log().info("ads: {} loads {}", className(), _adUnitId);
    if (SecondaryAds* s = engine().service<SecondaryAds>()) s->load(_adUnitId, listener());
}

void SecondaryPlacementScript::frame() {
    if (prefs().getString(keys::kSecondaryAdsInterIni) == "done") {
        loadPlacement();
        prefs().setString(keys::kSecondaryAdsInterIni, "no");
    }
    if (requestFlag()) {
        // Lowered before the show, so one request gives one show and a request raised during the
        // call is kept for the next frame.
        requestFlag() = false;
        log().info("ads: {} shows {}", className(), _adUnitId);
        if (SecondaryAds* s = engine().service<SecondaryAds>()) s->show(_adUnitId, listener());
    }
}

}  // namespace lumi
