#include "game/menu/currentcashZ.hpp"

#include <fmt/format.h>

#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& currentcashZ::table() {
    static const OpTable t("currentcashZ", {});
    return t;
}

void currentcashZ::frame() {
    level::setText(object().get<Text>(), fmt::format("{}", prefs().getInt(keys::kCurrentCash)));
}

}  // namespace lumi
