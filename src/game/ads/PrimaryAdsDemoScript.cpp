/*
 * Loads an app-open advert at the start and offers it on each resume; without the service both
 * steps do nothing.
 */
#include "game/ads/PrimaryAdsDemoScript.hpp"

#include "engine/engine.hpp"
#include "platform/ads/primary_ads.hpp"

namespace lumi {

const OpTable& PrimaryAdsDemoScript::table() {
    static const OpTable t("PrimaryAdsDemoScript", {});
    return t;
}

void PrimaryAdsDemoScript::started() {
    if (AppOpenAds* a = engine().service<AppOpenAds>()) a->load();
}

void PrimaryAdsDemoScript::paused(bool isPaused) {
    // The same call reports pausing and resuming, and only a resume may show the advert.
    if (isPaused) return;
    if (AppOpenAds* a = engine().service<AppOpenAds>()) a->showAdIfAvailable();
}

}  // namespace lumi
