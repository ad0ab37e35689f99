#include "game/garage/wheelwidthcheck.hpp"

#include <array>
#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "game/garage/car_look.hpp"
#include "game/garage/planeselection.hpp"
#include "game/state/keys.hpp"

namespace lumi {

namespace {
using KeyOf = std::string (*)(int);
// Each slider with its key, in the order they are stored and loaded.
std::array<std::pair<Ref<Slider> wheelwidthcheck::*, KeyOf>, 4> bindings() {
    return {{{&wheelwidthcheck::widthslid, keys::wheelWidth},
             {&wheelwidthcheck::suspension, keys::suspension},
             {&wheelwidthcheck::camber, keys::wheelWidthP},
             {&wheelwidthcheck::wheelheight, keys::wheelHeight}}};
}
}  // namespace

const OpTable& wheelwidthcheck::table() {
    using W = wheelwidthcheck;
    static const OpTable t("wheelwidthcheck",
                           {op("latecheck", &W::latecheck), op("LATOKK", &W::LATOKK)});
    return t;
}

void wheelwidthcheck::storeDefaults(int car) {
    for (auto& [slider, key] : bindings())
        if (!prefs().has(key(car))) prefs().setFloat(key(car), 0.f);
}

void wheelwidthcheck::created() {
    ONETIME = false;
    storeDefaults(prefs().getInt(keys::kCarUnlockedPermanent));
    callLater(&wheelwidthcheck::latecheck, kLoadAfter);
}

void wheelwidthcheck::shown() {
    if (!garage::inMenu(engine())) return;
    const int onShow = prefs().getInt(keys::kCarSelected);
    const bool tunable = planeselection::owned(prefs(), onShow);
    for (auto& [slider, key] : bindings())
        if (Slider* s = (this->*slider).get()) s->interactable = tunable;
    if (Object* note = lockednote) note->setShown(!tunable);
    if (!tunable || onShow == prefs().getInt(keys::kCarUnlockedPermanent)) return;
    // Another owned car on show: it becomes the car chosen for play, and its own values are
    // loaded before anything is saved again.
    prefs().setInt(keys::kCarUnlockedPermanent, onShow);
    storeDefaults(onShow);
    ONETIME = false;
    cancelCalls(&wheelwidthcheck::latecheck);
    cancelCalls(&wheelwidthcheck::LATOKK);
    callLater(&wheelwidthcheck::latecheck, kLoadAfter);
}

void wheelwidthcheck::latecheck() {
    const int car = prefs().getInt(keys::kCarUnlockedPermanent);
    for (auto& [slider, key] : bindings())
        if (Slider* s = (this->*slider).get()) s->setValueWithoutNotify(prefs().getFloat(key(car)));
    loadedFor_ = car;
    if (garage::inMenu(engine())) callLater(&wheelwidthcheck::LATOKK, kLoadAfter);
}

void wheelwidthcheck::frame() {
    if (!ONETIME || !garage::inMenu(engine())) return;
    // The sliders hold one car's values: never saved to another car, whatever became the
    // car chosen for play meanwhile.
    if (prefs().getInt(keys::kCarUnlockedPermanent) != loadedFor_) return;
    for (auto& [slider, key] : bindings())
        if (Slider* s = (this->*slider).get()) prefs().setFloat(key(loadedFor_), s->value());
}

}  // namespace lumi
