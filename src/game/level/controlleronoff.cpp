/*
 * Shows the first kShown entries of its list when the call delayed by started arrives; a shorter
 * list is shown whole.
 */
#include "game/level/controlleronoff.hpp"

#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& controlleronoff::table() {
    static const OpTable t("controlleronoff", {op("showelements", &controlleronoff::showelements)});
    return t;
}

void controlleronoff::showelements() {
    for (std::size_t i = 0; i < kShown && i < controllerelementsz.size(); ++i)
        level::show(controllerelementsz[i], true);
}

}  // namespace lumi
