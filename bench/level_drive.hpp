#pragma once
// The level scene as the benchmarks drive it: the first Easy course, the key turned, the lever
// to drive and the autopilot at the wheel.

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/LevelAutopilot.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/class_wide.hpp"
#include "game/state/keys.hpp"
#include "scenes/scenes.hpp"

namespace lumi::bench {

inline constexpr float kLevelDt = 1.f / 60.f;

// Registers what the level needs; once per engine.
inline void prepareLevels(Engine& engine) {
    registerClassWideResets(engine);
    registerGameScenes(engine);
}

// Into a level (of the Easy ones by default the first) and away from the spawn (6.5 s of
// game time).
inline void startDriving(Engine& engine, int level = 1) {
    Prefs& p = engine.prefs();
    p.setInt(keys::kModeSelection, 1);
    p.setInt(keys::kTimerCheck, 1);
    p.setInt(keys::kCarUnlockedPermanent, 0);
    GuiManagers::lvlNumber = level;
    engine.loadScene("GamePlay");
    engine.runSeconds(3.5, kLevelDt);
    engine.findFirst<GameManager>(true)->Key_Car_start_fun_disable();
    engine.findFirst<LevelAutopilot>(true)->engage();
    engine.runSeconds(3.0, kLevelDt);  // the lever's sweep, then away
}

inline bool stillDriving(Engine& engine) {
    return engine.prefs().getString(keys::kOutcome) == keys::kNo;
}

}  // namespace lumi::bench
