/*
 * Refreshes its text each frame through resonoffailure's shared writer, passing an empty string.
 */
#include "game/level/failure_Starter.hpp"

#include "game/level/resonoffailure.hpp"

namespace lumi {

const OpTable& failure_Starter::table() {
    static const OpTable t("failure_Starter", {});
    return t;
}

void failure_Starter::frame() {
    resonoffailure::writeReason(*this, "");
}

}  // namespace lumi
