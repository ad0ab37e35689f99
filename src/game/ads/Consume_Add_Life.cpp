/*
 * Copies the lives service's two texts to the labels each frame and passes the panel's life
 * buttons on to the same service. The rewarded offer only raises a saved flag and asks for an
 * advert. Without a lives service, the labels keep their text and the two life buttons do nothing.
 */
#include "game/ads/Consume_Add_Life.hpp"

#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "platform/lives.hpp"

namespace lumi {

const OpTable& Consume_Add_Life::table() {
    using C = Consume_Add_Life;
    static const OpTable t("Consume_Add_Life", {
                                                   op("consume_life", &C::consume_life),
                                                   op("add_life", &C::add_life),
                                                   op("REWARDEDVIDEO", &C::REWARDEDVIDEO),
                                               });
    return t;
}

void Consume_Add_Life::started() {
    // A flag left by an offer whose advert never completed would otherwise be paid by the next
    // completed rewarded advert, even one started for something else.
    prefs().setInt(keys::kFortuneWheelCoins, 0);
}

void Consume_Add_Life::frame() {
    Lives* lives = engine().service<Lives>();
    if (!lives) return;
    if (LivesText) level::setText(LivesText.get(), lives->livesText());
    if (TimeToNextLifeText) level::setText(TimeToNextLifeText.get(), lives->timeToNextText());
}

void Consume_Add_Life::consume_life() {
    if (Lives* lives = engine().service<Lives>()) lives->consume();
}

void Consume_Add_Life::add_life() {
    if (Lives* lives = engine().service<Lives>()) lives->give();
}

void Consume_Add_Life::REWARDEDVIDEO() {
    // The flag first, so a rewarded ad that completes at once still finds it.
    prefs().setInt(keys::kFortuneWheelCoins, keys::kRaised);
    level::ads(engine(), &AdsManager::RewardedvideoAD);
}

}  // namespace lumi
