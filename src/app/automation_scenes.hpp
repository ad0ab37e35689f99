#pragma once

namespace lumi {

class Scene;

// A small scene to exercise the engine and the automation runner until the game's own
// scenes exist: a title, a counter button and a sound button.
void buildPlaceholderScene(Scene& scene);

}  // namespace lumi
