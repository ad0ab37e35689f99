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

void gearChange::midd2() {
    setLever(0.5f);
    sweeping_ = false;
}

void gearChange::showPicture(Object* picture) {
    for (Object* p : {up, middle, down}) level::show(p, p == picture);
}

void gearChange::frame() {
    if (GameManager::keypressed_start) {
        GameManager::keypressed_start = false;
        sweeping_ = true;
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
