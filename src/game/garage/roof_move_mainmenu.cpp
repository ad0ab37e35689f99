/*
 * Ties RoofSlide to stored strings: one key commands the panel, another reports whether it is
 * moving.
 */
#include "game/garage/roof_move_mainmenu.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& roof_move_mainmenu::table() {
    using R = roof_move_mainmenu;
    static const OpTable t("roof_move_mainmenu",
                           {op("lateschecks", &R::lateschecks), op("closeback", &R::closeback)});
    return t;
}

void roof_move_mainmenu::created() {
    RoofSlide::created();
    prefs().setString(keys::kSunroofActive, keys::kNo);
}

// A value other than "yes" or "no" makes both triggers false, and the base class then holds the
// panel where it is.
bool roof_move_mainmenu::openTrigger() const {
    return prefs().getString(keys::kSunroofOk) == "yes";
}

bool roof_move_mainmenu::closeTrigger() const {
    return prefs().getString(keys::kSunroofOk) == "no";
}

int roof_move_mainmenu::carIndex() const {
    return prefs().getInt(keys::kCarSelected);
}

void roof_move_mainmenu::moved(bool, bool) {
    prefs().setString(keys::kSunroofActive, keys::kDone);
}

// Runs on every frame the panel spends at its end while the matching trigger holds, not just on
// arrival.
void roof_move_mainmenu::atRest() {
    prefs().setString(keys::kSunroofActive, keys::kNo);
}

}  // namespace lumi
