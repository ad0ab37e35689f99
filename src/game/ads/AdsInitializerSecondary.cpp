/*
 * Starts the secondary ad network, or just loads its adverts if it is already running, and turns
 * two static request flags into delayed shows. A flag set through the operation table or directly
 * is picked up by the next frame(), which schedules a call that ends in showPlacement. The show
 * callbacks stop the game clock when an advert starts and run it again when it ends. Without a
 * SecondaryAds service the requests are still consumed but nothing is shown.
 */
#include "game/ads/AdsInitializerSecondary.hpp"

#include "engine/engine.hpp"

namespace lumi {

namespace {
constexpr float kShowDelay = 2.f;
}

const OpTable& AdsInitializerSecondary::table() {
    using A = AdsInitializerSecondary;
    static const OpTable t("AdsInitializerSecondary",
                           {
                               op("secondaryRewarded_showednnn", &A::secondaryRewarded_showednnn),
                               op("secondaryinter_showednnnn", &A::secondaryinter_showednnnn),
                               op("RewardedAdSECONDARY", &A::requestRewarded),
                               op("InterstitialAd_bool", &A::requestInterstitial),
                           });
    return t;
}

void AdsInitializerSecondary::created() {
    placementId = placementId_interstitial;
    if (SecondaryAds* s = engine().service<SecondaryAds>()) {
        if (s->isInitialized()) {
            log().info("ads: secondary network already initialised");
            s->load("Rewarded_Android", secondaryListener(*this));
            s->load("Interstitial_Android", secondaryListener(*this));
        } else {
            // No load is asked for yet on this path; OnInitializationComplete does that, and only
            // for the interstitial.
            s->initialize(chooseGameId(engine().platform), _testMode, secondaryListener(*this));
        }
    }
    // The flags are shared by the whole class, so a request raised before this object was created
    // is dropped here.
    RewardedAdSECONDARY = false;
    InterstitialAd_bool = false;
}

void AdsInitializerSecondary::frame() {
    // Cleared before scheduling, so one request gives one show and not one per frame. With several
    // instances, the first to run its frame takes the request. Both flags may be served in the
    // same frame.
    if (RewardedAdSECONDARY) {
        RewardedAdSECONDARY = false;
        log().info("ads: secondary rewarded advert in {} s", kShowDelay);
        callLater(&AdsInitializerSecondary::secondaryRewarded_showednnn, kShowDelay);
    }
    if (InterstitialAd_bool) {
        InterstitialAd_bool = false;
        log().info("ads: secondary interstitial in {} s", kShowDelay);
        callLater(&AdsInitializerSecondary::secondaryinter_showednnnn, kShowDelay);
    }
}

void AdsInitializerSecondary::showPlacement(const std::string& placement) {
    placementId = placement;
    if (SecondaryAds* s = engine().service<SecondaryAds>())
        s->show(placementId, secondaryListener(*this));
}

void AdsInitializerSecondary::secondaryRewarded_showednnn() {
    showPlacement(placementId_rewarded);
}

void AdsInitializerSecondary::secondaryinter_showednnnn() {
    showPlacement(placementId_interstitial);
}

void AdsInitializerSecondary::OnInitializationComplete() {
    if (SecondaryAds* s = engine().service<SecondaryAds>())
        s->load("Interstitial_Android", secondaryListener(*this));
}

void AdsInitializerSecondary::OnSecondaryAdsShowStart(const std::string&) {
    clock().setTimeScale(0.f);
}

void AdsInitializerSecondary::OnSecondaryAdsShowComplete(const std::string& placement,
                                                         SecondaryCompletion state) {
    // Runs for every completion state, so a skipped advert also restarts the clock. The scale goes
    // to 1, not to whatever it was before the advert.
    clock().setTimeScale(1.f);
    if (placement == "Rewarded_Android" && state == SecondaryCompletion::Completed)
        log().info("ads: secondary rewarded advert watched (nothing is granted here)");
}

}  // namespace lumi
