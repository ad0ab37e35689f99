/*
 * Marks the life reward as pending; this must happen before the advert completes, or the
 * completion finds no flag to pay.
 */
#include "game/ads/rewardedspin.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& rewardedspin::table() {
    static const OpTable t("rewardedspin", {op("REWARDEDVIDEO", &rewardedspin::REWARDEDVIDEO)});
    return t;
}

void rewardedspin::REWARDEDVIDEO() {
    prefs().setInt(keys::kFortuneWheelCoins, keys::kRaised);
}

}  // namespace lumi
