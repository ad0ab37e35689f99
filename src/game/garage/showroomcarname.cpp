/*
 * Copies the name for the stored car index to the label each frame; an index outside the array
 * leaves the previous text standing.
 */
#include "game/garage/showroomcarname.hpp"

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& showroomcarname::table() {
    static const OpTable t("showroomcarname", {});
    return t;
}

void showroomcarname::frame() {
    Text* text = label;
    const int car = prefs().getInt(keys::kCarSelected);
    if (text && car >= 0 && car < static_cast<int>(names.size()))
        text->text = names[static_cast<std::size_t>(car)];
}

}  // namespace lumi
