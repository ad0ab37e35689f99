/*
 * Hands the engine one reset callback for each listed class, then has it run them. Resets that
 * need the engine are wrapped in lambdas holding a reference to it, so the engine must outlive
 * them; the others are passed as plain functions.
 */
#include "game/state/class_wide.hpp"

#include "engine/engine.hpp"
#include "game/ads/AdsInitializerSecondary.hpp"
#include "game/ads/AdsManager.hpp"
#include "game/ads/InterstitialAdSECONDARY.hpp"
#include "game/ads/RewardedAdsButtonSecondary.hpp"
#include "game/ads/adInitialize.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/flow/Fading.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/gearChange.hpp"
#include "game/level/speedcheck.hpp"
#include "game/menu/GuiManagers.hpp"

namespace lumi {

void registerClassWideResets(Engine& engine) {
    // A class that gains class-wide values needs its reset in this list, or its old values carry
    // over into the next run.
    engine.addReset(&GuiManagers::resetClassWide);
    // The single instances are the engine's own; their records restart with the rest.
    engine.addReset([&engine] { Fading::resetClassWide(engine); });
    engine.addReset([&engine] { Bgsoundscript::resetClassWide(engine); });
    engine.addReset([&engine] { AdsManager::resetClassWide(engine); });
    engine.addReset(&adInitialize::resetClassWide);
    engine.addReset(&AdsInitializerSecondary::resetClassWide);
    engine.addReset(&RewardedAdsButtonSecondary::resetClassWide);
    engine.addReset(&InterstitialAdSECONDARY::resetClassWide);
    engine.addReset(&GameManager::resetClassWide);
    engine.addReset(&Failecomplete_check::resetClassWide);
    engine.addReset(&gearChange::resetClassWide);
    engine.addReset(&speedcheck::resetClassWide);
    // Comes last so that the resets registered above are all included in this first run.
    engine.resetClassWide();
}

}  // namespace lumi
