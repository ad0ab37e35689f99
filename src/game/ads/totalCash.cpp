/*
 * Shows the saved cash and runs the panel that offers more of it. Nothing is paid here: the offer
 * raises a saved flag and asks for a rewarded advert, and the new balance appears once the payment
 * reaches the saved total.
 */
#include "game/ads/totalCash.hpp"

#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

const OpTable& totalCash::table() {
    using T = totalCash;
    static const OpTable t("totalCash", {
                                            op("Opanepanelfun", &T::Opanepanelfun),
                                            op("closedfun", &T::closedfun),
                                            op("watchfreeCash", &T::watchfreeCash),
                                        });
    return t;
}

// Read afresh each frame, so cash paid by any other script appears without a notification.
void totalCash::frame() {
    level::setText(cashtotal.get(), std::to_string(saved::cash(prefs(), keys::kTotalCash)));
}

void totalCash::Opanepanelfun() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(Opanepanel.get(), true);
}

void totalCash::closedfun() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(Opanepanel.get(), false);
    // The panel is hidden before the request. Closing at level 1 asks for nothing; closing at
    // level 2 asks for an advert.
    if (GuiManagers::lvlNumber > 1) level::ads(engine(), &AdsManager::ShowPrimarySecondary);
}

void totalCash::watchfreeCash() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    // Raised before the advert is requested, because one that completes at once must already find
    // it.
    prefs().setInt(keys::kFreeCash, keys::kRaised);
    level::ads(engine(), &AdsManager::RewardedvideoAD);
}

}  // namespace lumi
