/*
 * Polls the stored tyre number every frame and re-tints the rims only when it differs from the one
 * last applied.
 */
#include "game/garage/innerwheelfinal.hpp"

#include "game/state/keys.hpp"

namespace lumi {

const OpTable& innerwheelfinal::table() {
    static const OpTable t("innerwheelfinal", {});
    return t;
}

void innerwheelfinal::frame() {
    const int tyre =
        prefs().getInt(inLevel() ? keys::kCarSelectedTireFinal : keys::kCarSelectedTires);
    if (tyre == tinted_) return;
    tinted_ = tyre;
    look().tintRims(vehicle::rimTint(tyre));
}

}  // namespace lumi
