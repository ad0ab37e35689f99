#pragma once

namespace lumi {

class Engine;

// Two small scenes, "Placeholder" and "Placeholder2", for the runner's own tests: a title, a
// counter button. Registered only when a script runs, so the game never ships them.
void registerAutomationScenes(Engine& engine);

}  // namespace lumi
