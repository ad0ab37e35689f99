/*
 * Searches for a shown object tagged "Player" until it finds one, then turns towards it each
 * frame.
 */
#include "game/level/Lightlookat.hpp"

#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& Lightlookat::table() {
    static const OpTable t("Lightlookat", {});
    return t;
}

void Lightlookat::frame() {
    if (!foot) foot = level::findShownWithTag(engine(), "Player");
    if (Object* car = foot) object().lookAt(car->position());
}

}  // namespace lumi
