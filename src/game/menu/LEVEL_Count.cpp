/*
 * Writes the caption from started() alone, with no refresh per frame, so a later change of
 * GuiManagers::lvlNumber does not reach it.
 */
#include "game/menu/LEVEL_Count.hpp"

#include <fmt/format.h>

#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"

namespace lumi {

const OpTable& LEVEL_Count::table() {
    static const OpTable t("LEVEL_Count", {});
    return t;
}

void LEVEL_Count::started() {
    level::setText(object().get<Text>(), fmt::format("LEVEL {}", GuiManagers::lvlNumber));
}

}  // namespace lumi
