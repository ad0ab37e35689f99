/*
 * Reacts to the daily-rewards widget: a claim opens the panel, looks up the day's reward, fills in
 * picture and message, and adds any amount to the saved cash. Closing the panel only hides it,
 * since the payment is made by then.
 */
#include "game/ads/DailyClaim.hpp"

#include <fmt/format.h>

#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

const OpTable& DailyClaim::table() {
    using D = DailyClaim;
    static const OpTable t("DailyClaim", {
                                             op("claimreward", &D::claimreward),
                                             op("closeclaim", &D::closeclaim),
                                             op("opened", &D::opened),
                                             op("snapped", &D::snapped),
                                         });
    return t;
}

// Each call pays, as no claimed day is remembered here; call it once per claim.
void DailyClaim::claimreward(int day) {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(claimpanel.get(), true);
    // The panel is already open at this point, so without a widget it keeps its old picture and
    // text and nothing is paid.
    if (!rewards) return;
    const DayReward& reward = rewards->reward(day);
    if (rewardpicture) rewardpicture->texture = reward.picture;
    // The unit serves only for the text. An amount of 200 adds 200 to the cash; an amount of 0
    // leaves the balance alone.
    if (reward.amount >= 1) {
        level::setText(rewardmessage.get(),
                       fmt::format("You got {} {}!", reward.amount, reward.unit));
        saved::addCash(prefs(), keys::kTotalCash, reward.amount);
    } else {
        level::setText(rewardmessage.get(), fmt::format("You got {}!", reward.unit));
    }
}

void DailyClaim::closeclaim() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(claimpanel.get(), false);
}

void DailyClaim::opened() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
}

void DailyClaim::snapped() {
    level::sound(engine(), &Bgsoundscript::playtoselect_soundplayed);
}

}  // namespace lumi
