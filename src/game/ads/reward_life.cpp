#include "game/ads/reward_life.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace lumi {

namespace {
// Where the lives service keeps its count, and its most.
constexpr std::string_view kLivesKey = "livesCount";
constexpr int kMaxLives = 5;
}  // namespace

void giveOneLife(Engine& engine) {
    Prefs& p = engine.prefs();
    const int now = std::clamp(p.getInt(kLivesKey), 0, kMaxLives);
    p.setInt(kLivesKey, std::min(kMaxLives, now + 1));
}

}  // namespace lumi
