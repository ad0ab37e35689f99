/*
 * Advances a frame-counted fill and shows it as image and caption, then files the completion in
 * the preferences. A saved failure freezes the fill and holds the report back; restart() clears
 * the count and the report latch together.
 */
#include "game/level/rotatecircle.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& rotatecircle::table() {
    static const OpTable t("rotatecircle", {});
    return t;
}

std::string rotatecircle::caption(float fill) {
    // The small addition keeps rounding from losing a percent: 41.99999 still shows as 42.
    return fmt::format("{}% Wait..",
                       static_cast<int>(std::floor(std::clamp(fill, 0.f, 1.f) * 100.f + 1e-4f)));
}

void rotatecircle::restart() {
    nn = 0.f;
    steps_ = 0;
    onkro = false;
    if (auto* img = object().get<Image>()) img->fillAmount = 0.f;
}

void rotatecircle::showFill() {
    if (auto* img = object().get<Image>()) img->fillAmount = nn;
    if (Object* label = object().child(0)) level::setText(label->get<Text>(), caption(nn));
}

void rotatecircle::frame() {
    Prefs& p = prefs();
    const bool failure =
        p.getString(keys::kOutcome) == "failed" || p.getString(keys::kFailedDueToTime) == "yes";
    if (nn < 1.f) {
        if (!failure) {
            ++steps_;
            // Multiplied from the count, not summed, so rounding errors don't pile up: 50 steps
            // give 0.4.
            nn = std::min(1.f, static_cast<float>(steps_) * kStep);
        }
        showFill();
    } else if (!onkro && !failure) {
        p.setString(keys::kCompletedTriggerZz, keys::kDone);
        onkro = true;
        nn = 1.f;
        showFill();
    }
}

}  // namespace lumi
