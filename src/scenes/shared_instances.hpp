#pragma once

#include <filesystem>

namespace lumi {

class Scene;

// The sound manager and the ad manager, which the first scene must hold so that they
// exist before their first caller. Later scenes may bring copies; those remove themselves.
void buildSharedInstances(Scene& scene);

// Where the game's sound files are (assets/sounds).
std::filesystem::path soundFolder();

}  // namespace lumi
