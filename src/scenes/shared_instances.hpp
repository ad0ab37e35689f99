#pragma once

#include <filesystem>

namespace lumi {

class Scene;

// The sound manager and the ad manager, which the first scene must hold so that they
// exist before their first caller. Later scenes may bring copies; those remove themselves.
void buildSharedInstances(Scene& scene);
// The ad bootstrap, in each scene a run can start in (after buildSharedInstances): it makes
// the primary ad objects once per process.
void buildAdBootstrap(Scene& scene);

// Where the game's sound files are (assets/sounds).
std::filesystem::path soundFolder();

}  // namespace lumi
