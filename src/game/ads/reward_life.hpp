#pragma once

namespace lumi {

class Engine;

// Gives the player one life, as a reward: through the lives service, written in this frame
// so that it commits with the reward's flag.
void giveOneLife(Engine& engine);

}  // namespace lumi
