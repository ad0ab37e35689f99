/*
 * Sends each test button to the ad manager along the same calls the game uses, so a press
 * exercises the real request path. The manager is looked up afresh on each press, and a press does
 * nothing when there is none.
 */
#include "game/ads/testadscallingz.hpp"

#include "engine/engine.hpp"
#include "game/ads/AdsManager.hpp"

namespace lumi {

const OpTable& testadscallingz::table() {
    using T = testadscallingz;
    static const OpTable t("testadscallingz", {
                                                  op("interr", &T::interr),
                                                  op("rewarded", &T::rewarded),
                                                  op("banner", &T::banner),
                                              });
    return t;
}

void testadscallingz::interr() {
    if (AdsManager* ads = AdsManager::Instance(engine())) ads->ShowPrimarySecondary();
}

void testadscallingz::rewarded() {
    if (AdsManager* ads = AdsManager::Instance(engine())) ads->RewardedvideoAD();
}

// Asks for two banners at once, top right and medium. Nothing here creates or hides them: the ad
// bootstrap makes both, and they stay until something else hides them.
void testadscallingz::banner() {
    if (AdsManager* ads = AdsManager::Instance(engine())) {
        ads->showBannerTopRight();
        ads->showBannerMediums();
    }
}

}  // namespace lumi
