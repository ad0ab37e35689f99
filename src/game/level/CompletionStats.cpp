/*
 * Rebuilds the panel's three texts every frame from the GameManager and the preferences.
 */
#include "game/level/CompletionStats.hpp"

#include <string>

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/finaltotalcash.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

const OpTable& CompletionStats::table() {
    static const OpTable t("CompletionStats", {});
    return t;
}

int CompletionStats::bonuses() {
    return GameManager::kCompletionBonus + finaltotalcash::kBonus;
}

void CompletionStats::frame() {
    const Prefs& p = prefs();
    const GameManager* gm = engine().findFirst<GameManager>(true);
    const float run = gm ? gm->totalTime_count : 0.f;
    const std::string fastest = keys::fastest(level::mode(p), level::filedLevel(p));
    level::setText(time, GameManager::formatClock(run));
    // With no win filed for this mode and level, this run's own time stands as the best.
    level::setText(best, GameManager::formatClock(p.has(fastest) ? p.getFloat(fastest) : run));
    // With 600 in current cash, the line reads "+" and 600 more than bonuses().
    level::setText(paid, "+" + std::to_string(bonuses() + saved::cash(p, keys::kCurrentCash)));
}

}  // namespace lumi
