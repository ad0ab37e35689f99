/*
 * Switches scenes through splashsc, which the start timer calls and the operation table also
 * offers.
 */
#include "game/flow/SPLASHTEST.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& SPLASHTEST::table() {
    static const OpTable t("SPLASHTEST", {op("splashsc", &SPLASHTEST::splashsc)});
    return t;
}

void SPLASHTEST::splashsc() {
    engine().loadScene("nxt");
}

}  // namespace lumi
