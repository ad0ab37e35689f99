#pragma once

namespace lumi {

class Engine;

// Gives the player one life, as a reward, through the lives service: it writes the save at
// once, so the life commits with the reward's flag in this frame's transaction.
void giveOneLife(Engine& engine);

}  // namespace lumi
