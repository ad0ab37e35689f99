#pragma once

#include "game/ads/secondary_placement.hpp"

namespace lumi {

// Drives the secondary interstitial placement: loads it on the shared request and shows it
// on its own flag; it is not loaded again after a show.
class InterstitialAdSECONDARY
    : public Cloneable<InterstitialAdSECONDARY, SecondaryPlacementScript> {
public:
    std::string _androidAdUnitId = "Interstitial_Android";
    std::string _iOsAdUnitId = "Interstitial_iOS";
    static inline bool InterstitialAd_bool = false;

    static void resetClassWide() { InterstitialAd_bool = false; }
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void request(bool on) { InterstitialAd_bool = on; }
    void OnSecondaryAdsShowComplete(const std::string&, SecondaryCompletion) {}

protected:
    void created() override;
    bool& requestFlag() override { return InterstitialAd_bool; }
    SecondaryListener listener() override { return secondaryListener(*this); }
};

}  // namespace lumi
