/*
 * Shows the first child while the saved trigger state reads "collidez" and hides it otherwise.
 */
#include "game/level/activationcircle.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& activationcircle::table() {
    static const OpTable t("activationcircle", {});
    return t;
}

void activationcircle::frame() {
    Object* circle = object().child(0);
    if (!circle) return;
    const bool inSpot = prefs().getString(keys::kCompletedTrigger) == "collidez";
    // Calls setShown only when the child's own flag differs.
    if (circle->activeSelf() != inSpot) circle->setShown(inSpot);
}

}  // namespace lumi
