#pragma once

namespace lumi {

class Scene;

// "ModeSelection", the quick-play screen: modes and their level grids without the showroom.
// A level picked here is stored and played through the main menu's level pick: the menu
// opens on its garage with that level chosen.
void buildModeSelectionScene(Scene& scene);

}  // namespace lumi
