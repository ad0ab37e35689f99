/*
 * Supplies the coin script's operation table, which names no operations.
 */
#include "game/level/rotation_coins.hpp"

namespace lumi {

const OpTable& rotation_coins::table() {
    static const OpTable t("rotation_coins", {});
    return t;
}

}  // namespace lumi
