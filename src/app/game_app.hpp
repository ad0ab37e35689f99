#pragma once

#include <memory>

#include "app/options.hpp"
#include "engine/engine.hpp"

namespace lumi {

// The game assembled: the log, the save file, the engine with every scene registered and
// the class-wide values reset, and the first scene loaded.
struct GameApp {
    Log log;
    std::unique_ptr<Engine> engine;
    std::filesystem::path dataDir;

    // Returns null (after a clear message) when the game cannot start, e.g. an unknown --scene.
    static std::unique_ptr<GameApp> boot(const Options& options);
};

// Runs the game as the options say: a script, a number of frames, or the window.
int runGame(const Options& options);

}  // namespace lumi
