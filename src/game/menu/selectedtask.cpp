/*
 * Reads the saved mode and grid page again every frame, so the caption and both paging buttons
 * follow changes made elsewhere.
 */
#include "game/menu/selectedtask.hpp"

#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/menu/mode_names.hpp"
#include "game/state/keys.hpp"

namespace lumi {

using level::setInteractable;

const OpTable& selectedtask::table() {
    static const OpTable t("selectedtask", {});
    return t;
}

void selectedtask::frame() {
    const std::string_view mode = modeName(prefs().getInt(keys::kModeSelection));
    if (!mode.empty())
        level::setText(object().get<Text>(), "Selected : " + std::string(mode) + " Mode");
    const int page = prefs().getInt(keys::kNextPanel);
    // Pages count from 0: page 0 has none before it, and page kPages - 1 has none after it.
    setInteractable(backbtn, page != 0);
    setInteractable(nextbtn, page != GuiManagers::kPages - 1);
}

}  // namespace lumi
