#pragma once

#include <string>

#include "engine/script.hpp"
#include "game/ads/secondary_settings.hpp"
#include "platform/ads/secondary_ads.hpp"

namespace lumi {

// Initialises the secondary network on its own and shows one of its placements on request
// (the two class-wide flags), with the game paused while that advert is up. Grants nothing.
class AdsInitializerSecondary : public Cloneable<AdsInitializerSecondary, Script>,
                                public SecondaryAdSettings {
public:
    // Requests: set to show that placement 2 s later.
    static inline bool RewardedAdSECONDARY = false;
    static inline bool InterstitialAd_bool = false;

    static void resetClassWide() { RewardedAdSECONDARY = InterstitialAd_bool = false; }
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void secondaryRewarded_showednnn();
    void secondaryinter_showednnnn();
    // The request flags, for other scripts and the runner.
    void requestRewarded(bool on) { RewardedAdSECONDARY = on; }
    void requestInterstitial(bool on) { InterstitialAd_bool = on; }

    void OnInitializationComplete();
    void OnSecondaryAdsShowStart(const std::string& placement);
    void OnSecondaryAdsShowComplete(const std::string& placement, SecondaryCompletion state);

protected:
    void created() override;
    void frame() override;

private:
    void showPlacement(const std::string& placement);
};

}  // namespace lumi
