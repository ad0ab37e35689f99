/*
 * Rewrites the caption every frame, so a new GuiManagers::lvlNumber shows up without anyone having
 * to notify this script.
 */
#include "game/menu/levelselectedtext.hpp"

#include <fmt/format.h>

#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"

namespace lumi {

const OpTable& levelselectedtext::table() {
    static const OpTable t("levelselectedtext", {});
    return t;
}

void levelselectedtext::frame() {
    level::setText(levelselectedt, fmt::format("LEVEL : {}", GuiManagers::lvlNumber));
}

}  // namespace lumi
