#pragma once

namespace lumi {

class Engine;

// Registers the reset of every class-wide value the game keeps, and runs them, so that a
// new run of the game (or a test) starts from the initial values.
void registerClassWideResets(Engine& engine);

}  // namespace lumi
