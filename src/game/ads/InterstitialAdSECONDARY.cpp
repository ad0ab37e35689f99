/*
 * Chooses the placement id by platform and clears old requests; the inherited frame step does the
 * loading and showing.
 */
#include "game/ads/InterstitialAdSECONDARY.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& InterstitialAdSECONDARY::table() {
    static const OpTable t("InterstitialAdSECONDARY",
                           {op("InterstitialAd_bool", &InterstitialAdSECONDARY::request)});
    return t;
}

void InterstitialAdSECONDARY::created() {
    prefs().setString(keys::kSecondaryInterShow, "no");
    // The flag is static and outlives the object, so a request left from before would show an
    // advert on the first frame.
    InterstitialAd_bool = false;
    _adUnitId = engine().platform == "ios" ? _iOsAdUnitId : _androidAdUnitId;
}

}  // namespace lumi
