/*
 * Prepares the ad manager once: ids first, then three banners, the interstitial and the rewarded
 * advert. Half a second later it settles on the top-left banner alone of those three.
 */
#include "game/ads/adInitialize.hpp"

#include "engine/engine.hpp"
#include "game/ads/AdsManager.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& adInitialize::table() {
    static const OpTable t("adInitialize",
                           {op("showPrimaryBanner", &adInitialize::showPrimaryBanner)});
    return t;
}

void adInitialize::created() {
    // Stands before the once-only return, so a scene entered with time stopped or slowed still
    // runs at normal speed.
    clock().setTimeScale(1.f);
    if (!initializeOnce) return;
    // Cleared before the manager is looked up, so a load that finds none also uses up the one run.
    initializeOnce = false;
    AdsManager* ads = AdsManager::Instance(engine());
    if (!ads) return;
    // The set-up calls below take no id, so the ids must be in place before them.
    ads->interId = InterstitialId;
    ads->rewardedId = primaryRewardedVideo;
    ads->bannerIdfirst = bannarid1;
    ads->initPrimaryBannerMedium();
    ads->initPrimaryBannerTopRight();
    ads->initPrimaryBannerTopLeft();
    ads->initPrimaryInterstitial();
    ads->initrewardedeVideo();
    prefs().setInt(keys::kCompleteNext, keys::kHandled);
    callLater(&adInitialize::showPrimaryBanner, 0.5f);
}

void adInitialize::showPrimaryBanner() {
    AdsManager* ads = AdsManager::Instance(engine());
    if (!ads) return;
    ads->showBannerTopLeft();
    ads->hideBannerMedium();
    ads->hideBannertopRight();
}

}  // namespace lumi
