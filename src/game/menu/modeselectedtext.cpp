/*
 * Reads the saved mode on start only; for a value outside 1 to 4 the name is empty and the text
 * already there stays.
 */
#include "game/menu/modeselectedtext.hpp"

#include "game/level/level_support.hpp"
#include "game/menu/mode_names.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& modeselectedtext::table() {
    static const OpTable t("modeselectedtext", {});
    return t;
}

void modeselectedtext::started() {
    const std::string_view mode = modeName(prefs().getInt(keys::kModeSelection));
    if (!mode.empty()) level::setText(object().get<Text>(), std::string(mode) + " Mode");
}

}  // namespace lumi
