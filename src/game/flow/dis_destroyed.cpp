/*
 * Removes the whole object, not just this script, when the start timer calls destroo.
 */
#include "game/flow/dis_destroyed.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& dis_destroyed::table() {
    static const OpTable t("dis_destroyed", {op("destroo", &dis_destroyed::destroo)});
    return t;
}

void dis_destroyed::destroo() {
    engine().destroy(object());
}

}  // namespace lumi
