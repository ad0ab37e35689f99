/*
 * Gives one life through the lives service, or logs its absence so that a reward not given leaves
 * a trace.
 */
#include "game/ads/reward_life.hpp"

#include "engine/engine.hpp"
#include "platform/lives.hpp"

namespace lumi {

void giveOneLife(Engine& engine) {
    if (Lives* lives = engine.service<Lives>()) {
        lives->give();
    } else {
        engine.log().info("ads: no lives service to give a life");
    }
}

}  // namespace lumi
