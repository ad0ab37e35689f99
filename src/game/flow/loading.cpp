/*
 * Requests the menu scene through the engine's asynchronous load when the MainMenu operation is
 * called.
 */
#include "game/flow/loading.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& loading::table() {
    static const OpTable t("loading", {op("MainMenu", &loading::MainMenu)});
    return t;
}

void loading::MainMenu() {
    engine().loadSceneAsync("MainMenu");
}

}  // namespace lumi
