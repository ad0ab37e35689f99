/*
 * Blinks through a timer that books itself again: each call flips the first light, and the lens
 * follows. The light's own intensity is the only on/off state.
 */
#include "game/level/lightstimerusing.hpp"

namespace lumi {

const OpTable& lightstimerusing::table() {
    static const OpTable t("lightstimerusing", {op("blink", &lightstimerusing::blink)});
    return t;
}

void lightstimerusing::set(float intensity) {
    if (lights.empty()) return;
    if (Light* l = lights.front()) l->intensity = intensity;
    if (Object* o = lens) o->setShown(intensity > 0.f);
}

void lightstimerusing::started() {
    set(0.f);
    callLater(&lightstimerusing::blink, kHalfPeriod);
}

void lightstimerusing::blink() {
    // Without a light, set() returns at once and the lens is left alone too, but the timer keeps
    // running.
    const Light* l = lights.empty() ? nullptr : static_cast<Light*>(lights.front());
    set(l && l->intensity > 0.f ? 0.f : kOnIntensity);
    callLater(&lightstimerusing::blink, kHalfPeriod);
}

}  // namespace lumi
