/*
 * Puts the saved flag on at creation, and on request saves and shows another. Both paths go
 * through showFlag(), which dresses the listed cars or, when the list is empty, the car this
 * script sits on.
 */
#include "game/garage/flagchanges.hpp"

#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

using level::show;
using level::sound;

const OpTable& flagchanges::table() {
    using F = flagchanges;
    static const OpTable t("flagchanges",
                           {op("openflapanel", &F::openflapanel),
                            op("ocloseflapanel", &F::ocloseflapanel), op("flagez", &F::flagez)});
    return t;
}

void flagchanges::showFlag(int flag, bool marks) {
    if (cars.empty()) {
        look().showFlag(flag);
    } else {
        // look() is bound to this script's own object, so each listed car gets a temporary Livery
        // of its own.
        for (const Ref<Object>& car : cars)
            if (car) vehicle::Livery(*car).showFlag(flag);
    }
    if (marks && flagselected) vehicle::showOnlyChild(*flagselected, flag);
}

void flagchanges::created() {
    if (!prefs().has(keys::kFlagSelected)) prefs().setInt(keys::kFlagSelected, 0);
    showFlag(prefs().getInt(keys::kFlagSelected), inMenu());
}

void flagchanges::openflapanel() {
    show(flagpanel, true);
    sound(engine(), &Bgsoundscript::clicksoundplay);
}

void flagchanges::ocloseflapanel() {
    show(flagpanel, false);
    sound(engine(), &Bgsoundscript::clicksoundplay);
}

void flagchanges::flagez(int flag) {
    // Tested before the save, so a bad index is logged and the stored flag stays as it was.
    if (flag < 0 || flag >= kFlags) {
        log().info("flagchanges: no flag {}", flag);
        return;
    }
    prefs().setInt(keys::kFlagSelected, flag);
    showFlag(flag, true);
    sound(engine(), &Bgsoundscript::playtoselect_soundplayed);
}

}  // namespace lumi
