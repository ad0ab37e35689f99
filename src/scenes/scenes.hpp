#pragma once

#include <string>

namespace lumi {

class Engine;

// Registers every scene of the game in build order.
void registerGameScenes(Engine& engine);

// The automation runner's autopilot switch: false, with the reason, when it cannot act.
bool setAutopilot(Engine& engine, bool on, std::string& why);

}  // namespace lumi
