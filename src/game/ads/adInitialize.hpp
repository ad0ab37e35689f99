#pragma once

#include <string>

#include "engine/script.hpp"

namespace lumi {

// The ad bootstrap: hands the ad-unit ids to the ad manager and makes the primary ad objects,
// once per process whichever scene holds it; every load of its scene sets the time scale to 1.
class adInitialize : public Cloneable<adInitialize, Script> {
public:
    std::string InterstitialId = "house-interstitial-1";
    std::string primaryRewardedVideo = "house-rewarded-1";
    std::string bannarid1 = "house-banner-1";
    static inline bool initializeOnce = true;

    static void resetClassWide() { initializeOnce = true; }
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void showPrimaryBanner();

protected:
    void created() override;
};

}  // namespace lumi
