#pragma once

#include "game/ads/secondary_placement.hpp"

namespace lumi {

// Drives the secondary rewarded placement: loads it on the shared request, shows it on its
// own flag, and loads it again once watched to the end. Grants nothing.
class RewardedAdsButtonSecondary
    : public Cloneable<RewardedAdsButtonSecondary, SecondaryPlacementScript> {
public:
    std::string _androidAdUnitId = "Rewarded_Android";
    static inline bool RewardedAdSECONDARY = false;

    static void resetClassWide() { RewardedAdSECONDARY = false; }
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void request(bool on) { RewardedAdSECONDARY = on; }
    void OnSecondaryAdsShowComplete(const std::string& placement, SecondaryCompletion state);

protected:
    void created() override;
    bool& requestFlag() override { return RewardedAdSECONDARY; }
    SecondaryListener listener() override { return secondaryListener(*this); }
};

}  // namespace lumi
