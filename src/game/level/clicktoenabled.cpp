/*
 * Rewrites its text each frame from the static GuiManagers::lvlNumber, so a new number appears
 * without any notification.
 */
#include "game/level/clicktoenabled.hpp"

#include <string>

#include "engine/ui.hpp"
#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"

namespace lumi {

const OpTable& clicktoenabled::table() {
    static const OpTable t("clicktoenabled", {});
    return t;
}

void clicktoenabled::frame() {
    level::setText(object().get<Text>(), std::to_string(GuiManagers::lvlNumber));
}

}  // namespace lumi
