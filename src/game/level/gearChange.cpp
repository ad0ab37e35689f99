#include "game/level/gearChange.hpp"

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& gearChange::table() {
    using G = gearChange;
    static const OpTable t("gearChange", {
                                             op("midd", &G::midd),
                                             op("downn", &G::downn),
                                             op("midd2", &G::midd2),
                                             op("leverReleased", &G::leverReleased),
                                         });
    return t;
}

void gearChange::started() {
    prefs().setString(keys::kGearDownBack, keys::kNo);
    updone = false;
    onebool = false;
    twoboo = false;
}

float gearChange::lever() const {
    const auto* bar = scrolbarx ? scrolbarx->get<Scrollbar>() : nullptr;
    return bar ? bar->value() : 0.f;
}

void gearChange::setLever(float value) {
    swept_ = value;
    // Through setValue, so the lever handler hears it exactly as it hears a player.
    if (auto* bar = scrolbarx ? scrolbarx->get<Scrollbar>() : nullptr)
        bar->setValue(engine(), value);
}

void gearChange::midd() {
    setLever(0.5f);
    callLater(&gearChange::downn, 0.5f);
}

void gearChange::downn() {
    setLever(0.9f);
    callLater(&gearChange::midd2, 0.5f);
}

void gearChange::leverReleased() {
    // Even a pick of the gear the sweep is passing through is the player's.
    if (sweeping_) playerChoice_ = lever();
}

void gearChange::midd2() {
    // A move made while the sweep ran is kept, not overwritten by it.
    setLever(playerChoice_.value_or(0.5f));
    playerChoice_.reset();
    sweeping_ = false;
}

void gearChange::showPicture(Object* picture) {
    for (Object* p : {up, middle, down}) level::show(p, p == picture);
}

void gearChange::frame() {
    // The sweep moves the lever only through setLever(): any other change is the player's.
    if (sweeping_ && lever() != swept_) playerChoice_ = lever();
    if (GameManager::keypressed_start) {
        GameManager::keypressed_start = false;
        sweeping_ = true;
        playerChoice_.reset();
        setLever(0.f);
        callLater(&gearChange::midd, 1.f);
    }

    const float v = lever();
    if (v == 0.f) {
        showPicture(up);
        if (!onebool) {
            level::sound(engine(), &Bgsoundscript::clicksoundplay);
            onebool = true;
            twoboo = false;
        }
        // The sweep passes through drive by itself; the hint waits for the player.
        if (!sweeping_) updone = true;
        prefs().setString(keys::kGearDownBack, keys::kNo);
    } else if (v >= kMiddleBand && v <= kReverseBand) {
        showPicture(middle);
        if (!twoboo) {
            level::sound(engine(), &Bgsoundscript::clicksoundplay);
            onebool = false;
            twoboo = true;
        }
        prefs().setString(keys::kGearDownBack, keys::kNo);
    } else if (v > kReverseBand) {
        showPicture(down);
        onebool = false;
        twoboo = false;
        prefs().setString(keys::kGearDownBack, keys::kDone);
    }
}

}  // namespace lumi
