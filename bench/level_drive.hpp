#pragma once
// The level scene as the benchmarks drive it: an Easy course (the first by default), the key
// turned, the lever to drive and the autopilot at the wheel.

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/LevelAutopilot.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/class_wide.hpp"
#include "game/state/keys.hpp"
#include "scenes/course_format.hpp"
#include "scenes/scenes.hpp"

namespace lumi::bench {

inline constexpr float kLevelDt = 1.f / 60.f;

// Registers what the level needs; once per engine.
inline void prepareLevels(Engine& engine) {
    registerClassWideResets(engine);
    registerGameScenes(engine);
}

// The Easy level whose course has the most props that move, the most props of all among those.
inline int busiestPropsLevel(Engine& engine) {
    const CourseLibrary courses = gameCourses(engine);
    std::size_t best = 0;
    int bestScore = -1;
    for (std::size_t i = 0; i < courses.size(); ++i) {
        int score = 0;
        for (const CourseProp& p : courses[i].props) score += propMoves(p.kind) ? 100 : 1;
        if (score > bestScore) bestScore = score, best = i;
    }
    return static_cast<int>(best) + 1;  // Easy level n plays layout n - 1
}

// Into a level (of the Easy ones by default the first) and away from the spawn (6.5 s of
// game time).
inline void startDriving(Engine& engine, int level = 1) {
    Prefs& p = engine.prefs();
    p.setInt(keys::kModeSelection, 1);
    p.setInt(keys::kTimerCheck, level);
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
