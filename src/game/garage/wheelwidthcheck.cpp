#include "game/garage/wheelwidthcheck.hpp"

#include <array>
#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "game/garage/car_look.hpp"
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

void wheelwidthcheck::created() {
    ONETIME = false;
    const int car = prefs().getInt(keys::kCarUnlockedPermanent);
    for (auto& [slider, key] : bindings())
        if (!prefs().has(key(car))) prefs().setFloat(key(car), 0.f);
    callLater(&wheelwidthcheck::latecheck, kLoadAfter);
}

void wheelwidthcheck::latecheck() {
    const int car = prefs().getInt(keys::kCarUnlockedPermanent);
    for (auto& [slider, key] : bindings())
        if (Slider* s = (this->*slider).get()) s->setValueWithoutNotify(prefs().getFloat(key(car)));
    if (garage::inMenu(engine())) callLater(&wheelwidthcheck::LATOKK, kLoadAfter);
}

void wheelwidthcheck::frame() {
    if (!ONETIME || !garage::inMenu(engine())) return;
    for (auto& [slider, key] : bindings())
        if (Slider* s = (this->*slider).get())
            prefs().setFloat(key(prefs().getInt(keys::kCarUnlockedPermanent)), s->value());
}

}  // namespace lumi
