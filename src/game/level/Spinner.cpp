/*
 * Supplies Spinner's empty operation table; the turning is in its header.
 */
#include "game/level/Spinner.hpp"

namespace lumi {

const OpTable& Spinner::table() {
    static const OpTable t("Spinner", {});
    return t;
}

}  // namespace lumi
