/*
 * Switches scenes by build index, so the order of scenes in the build decides where it leads.
 */
#include "game/flow/nextcalling.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& nextcalling::table() {
    static const OpTable t("nextcalling", {op("loadingnew", &nextcalling::loadingnew)});
    return t;
}

void nextcalling::loadingnew() {
    engine().loadScene(1);
}

}  // namespace lumi
