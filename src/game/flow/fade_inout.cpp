/*
 * Keeps the pulse's state in the image's opacity and the signed rate `change`: shown resets both,
 * and frame steps them.
 */
#include "game/flow/fade_inout.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& fade_inout::table() {
    static const OpTable t("fade_inout", {op("disable", &fade_inout::disable)});
    return t;
}

void fade_inout::paint(float alpha) {
    if (auto* img = object().get<Image>()) img->color = Color(0.f, 0.f, 0.f, alpha);
}

void fade_inout::shown() {
    paint(0.f);
    change = val;
}

void fade_inout::frame() {
    const auto* img = object().get<Image>();
    a = img ? img->color.a : 0.f;
    // At 2 per second and 0.25 s frames the opacity runs 0, 0.5, 1, 1.5, then back down to -0.5,
    // which hides the object. The strict tests let the starting 0 pass.
    if (a > 1.f) {
        change = -val;
    } else if (a < 0.f) {
        object().setShown(false);
    }
    a += change * deltaTime();
    paint(a);
}

void fade_inout::disable() {
    object().setShown(false);
}

}  // namespace lumi
