/*
 * Sets up the rewarded placement and reloads it after a full viewing; the inherited frame step
 * does the first load and the shows.
 */
#include "game/ads/RewardedAdsButtonSecondary.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& RewardedAdsButtonSecondary::table() {
    static const OpTable t("RewardedAdsButtonSecondary",
                           {op("RewardedAdSECONDARY", &RewardedAdsButtonSecondary::request)});
    return t;
}

void RewardedAdsButtonSecondary::created() {
    // Being static, the flag could still hold a request made before this object existed.
    RewardedAdSECONDARY = false;
    prefs().setString(keys::kSecondaryRewardedShow, "no");
    _adUnitId = _androidAdUnitId;
}

void RewardedAdsButtonSecondary::OnSecondaryAdsShowComplete(const std::string& placement,
                                                            SecondaryCompletion state) {
    // A show of another placement, or one not watched to the end, loads nothing here.
    if (placement != _adUnitId || state != SecondaryCompletion::Completed) return;
    log().info("ads: {} watched; loading it again", placement);
    loadPlacement();
}

}  // namespace lumi
