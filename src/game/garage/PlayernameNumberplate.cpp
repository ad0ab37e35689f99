/*
 * Supplies an operation table with no entries, built on first use.
 */
#include "game/garage/PlayernameNumberplate.hpp"

namespace lumi {

const OpTable& PlayernameNumberplate::table() {
    static const OpTable t("PlayernameNumberplate", {});
    return t;
}

}  // namespace lumi
