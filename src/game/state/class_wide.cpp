#include "game/state/class_wide.hpp"

#include "engine/engine.hpp"
#include "game/ads/AdsManager.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/menu/GuiManagers.hpp"

namespace lumi {

void registerClassWideResets(Engine& engine) {
    engine.addReset(&GuiManagers::resetClassWide);
    engine.addReset(&Bgsoundscript::resetClassWide);
    engine.addReset(&AdsManager::resetClassWide);
    engine.resetClassWide();
}

}  // namespace lumi
