#include "game/menu/GuiManagers.hpp"

namespace lumi {

const OpTable& GuiManagers::table() {
    static const OpTable t("GuiManagers", {});
    return t;
}

}  // namespace lumi
