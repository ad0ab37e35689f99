/*
 * Supplies RoofSlide with the level's inputs: the trigger comes from the static
 * GameManager::sunroof, the car index from the car chosen for play, and each step of the panel
 * plays a sound.
 */
#include "game/garage/roof_move.hpp"

#include "game/level/GameManager.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& roof_move::table() {
    using R = roof_move;
    static const OpTable t("roof_move",
                           {op("lateschecks", &R::lateschecks), op("closeback", &R::closeback)});
    return t;
}

bool roof_move::openTrigger() const {
    return GameManager::sunroof;
}

int roof_move::carIndex() const {
    return prefs().getInt(keys::kCarUnlockedPermanent);
}

// Closing never clicks, even while car 0's panel is being lowered, because `opening` is false
// then.
void roof_move::moved(bool opening, bool lifting) {
    // The hatchback's panel clicks as it lifts.
    if (opening && lifting && carIndex() == 0) {
        level::sound(engine(), &Bgsoundscript::clicksoundplay);
    } else {
        level::sound(engine(), &Bgsoundscript::sunroofsoundplayed);
    }
}

}  // namespace lumi
