#pragma once

#include <string>

namespace lumi {

class Engine;

// The share of a Time level's clock a drive may use and still count as fair: a player who
// drives less tidily than the autopilot keeps the rest as room.
inline constexpr float kFairClockShare = 0.7f;

// One autopilot run of a level, as the level itself reports it.
struct LevelDrive {
    int layout = -1;            // the layout the level played
    bool completed = false;     // the level ended completed, no hurdle touched
    bool circleFilled = false;  // the car waited out the bay's circle (Hard and Random)
    float clockSeconds = 0.f;   // the level's elapsed time at the outcome (runs after the hold)
    float clockLimit = 0.f;     // Time mode: the countdown the level started from; 0 otherwise
    std::string detail;         // when not completed: the hurdle hit, or what the autopilot did

    // Won as the mode asks: completed, with the circle filled in the modes that have one,
    // and in Time mode within kFairClockShare of the clock. Otherwise false, saying why.
    bool fair(int mode, std::string& why) const;
};

// Plays `level` of `mode` in the real level scene, headless, with the autopilot at the wheel
// through the real physics, from the ignition key until the level is decided or
// `timeLimit` seconds of game time have passed. The game's scenes must be registered.
// Physics steps at its own fixed rate whatever the frame time, so a coarse `frame` saves the
// scene's per-frame work; the bay's circle fills by frames, so it is then waited out longer.
LevelDrive driveLevel(Engine& engine, int mode, int level, float frame = 1.f / 30.f,
                      double timeLimit = 150.0);

}  // namespace lumi
