/*
 * Rewrites its text every frame from the saved cash, which saved::cash holds within 0 to
 * 999,999,999, so at most nine ungrouped digits appear.
 */
#include "game/menu/currentcashZ.hpp"

#include <fmt/format.h>

#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

const OpTable& currentcashZ::table() {
    static const OpTable t("currentcashZ", {});
    return t;
}

void currentcashZ::frame() {
    level::setText(object().get<Text>(),
                   fmt::format("{}", saved::cash(prefs(), keys::kCurrentCash)));
}

}  // namespace lumi
