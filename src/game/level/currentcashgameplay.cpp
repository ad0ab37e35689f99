/*
 * Steps a displayed number towards the saved cash each frame and sets the coin sound setting to
 * match whether it is still counting. Each showing restarts the count from zero.
 */
#include "game/level/currentcashgameplay.hpp"

#include <string>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

const OpTable& currentcashgameplay::table() {
    static const OpTable t("currentcashgameplay",
                           {op("callbackd", &currentcashgameplay::callbackd)});
    return t;
}

void currentcashgameplay::shown() {
    onetime = false;
    Counterz = 0;
    Counz = 0;
}

void currentcashgameplay::frame() {
    Prefs& p = prefs();
    const int cash = saved::cash(p, keys::kCurrentCash);
    // After taking a target, onetime blocks another until callbackd clears it.
    if (!onetime && Counterz < cash) {
        callLater(&currentcashgameplay::callbackd, 1.f);
        onetime = true;
        Counterz = cash;
    }
    if (Counz < Counterz) {
        Counz += Counterz >= 1 && Counterz <= 200 ? 20 : 40;
        p.setString(keys::kCoinSound, "s_on");
    } else {
        // Brings an overshoot back to the target: 50 is reached as 20, 40, 60, 50.
        Counz = Counterz;
        p.setString(keys::kCoinSound, "s_off");
    }
    level::setText(object().get<Text>(), std::to_string(Counz));
}

}  // namespace lumi
