/*
 * Plays a level in the real scene and reduces what it left behind to a LevelDrive. driveLevel
 * stores the mode and level, loads the scene, switches the autopilot on, taps the ignition key and
 * steps the engine until the stored outcome changes or time runs out. It reads the result back
 * from the preferences and GameManager, and fair then judges it by the mode's rules. A run that
 * cannot start returns early with completed false and the reason in detail.
 */
#include "scenes/level_drive.hpp"

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/LevelAutopilot.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "scenes/scenes.hpp"

namespace lumi {

namespace {
std::string pilotState(Engine& engine) {
    auto* pilot = engine.findFirst<LevelAutopilot>(true);
    return pilot ? pilot->state() : "missing";
}
}  // namespace

bool LevelDrive::fair(int mode, std::string& why) const {
    if (!completed) {
        why = detail;
        return false;
    }
    if ((mode == 2 || mode == 4) && !circleFilled) {
        why = "completed without the circle filling";
        return false;
    }
    // A 60 s clock allows about 42 s; a slower win is refused, with the time, the limit and the
    // share in the text.
    if (mode == 3 && clockSeconds > kFairClockShare * clockLimit) {
        why = fmt::format("{:.1f} s of a {:.0f} s clock, more than {:.0f} %", clockSeconds,
                          clockLimit, 100.f * kFairClockShare);
        return false;
    }
    return true;
}

LevelDrive driveLevel(Engine& engine, int mode, int level, float frame, double timeLimit) {
    Prefs& prefs = engine.prefs();
    prefs.setInt(keys::kModeSelection, mode);
    prefs.setInt(keys::kTimerCheck, level);
    GuiManagers::lvlNumber = level;
    engine.loadScene("GamePlay");
    engine.runFrames(3, frame);
    engine.runSeconds(3.1, frame);  // the loading panel and the overlays
    LevelDrive run;
    if (auto* gm = engine.findFirst<GameManager>(true)) {
        run.layout = GameManager::layoutIndex(
            mode, level, gm->Levels ? static_cast<int>(gm->Levels->childCount()) : 0);
        if (mode == 3) run.clockLimit = gm->totalTime;
    }
    std::string why;
    if (!setAutopilot(engine, true, why)) {
        run.detail = "no autopilot: " + why;
        return run;
    }
    Object* key = engine.find("Prompts/Key_Car_start/Box/Card/KeyButton");
    if (!key) {
        run.detail = "no ignition key";
        return run;
    }
    const Vec2 at = UiLayout::screenRect(*key, engine.screenSize()).center();
    // Press and release are queued a frame apart, so the key sees a touch that begins and then
    // ends.
    engine.input().queueTouch(0, at, true, false);
    engine.runFrames(1, frame);
    engine.input().queueTouch(0, at, false, true);
    const double until = engine.clock().time() + timeLimit;
    // The level is undecided while no outcome is stored and the clock has not run out; either one
    // ends the wait.
    const auto open = [&] {
        return prefs.getString(keys::kOutcome) == keys::kNo &&
               prefs.getString(keys::kFailedDueToTime) != "yes";
    };
    // Looked at every 15 frames, half a second at the default frame, so a run can pass its limit
    // by about that much. A pilot state that begins with "no path" ends the wait early.
    while (open() && engine.clock().time() < until && pilotState(engine).rfind("no path", 0) != 0)
        engine.runFrames(15, frame);
    // The clock stops at the outcome, so this is the time the level records.
    if (auto* gm = engine.findFirst<GameManager>(true)) run.clockSeconds = gm->totalTime_count;
    run.circleFilled = prefs.getString(keys::kCompletedTriggerZz) == keys::kDone;
    const std::string outcome = prefs.getString(keys::kOutcome);
    if (outcome == "completed") {
        run.completed = true;
    } else if (outcome == "failed") {
        // Which hurdle, to tell a moving part from the course's fixed ones.
        const Object* hit = Failecomplete_check::pointofcontact;
        std::string what = hit ? hit->name : "?";
        if (hit && hit->parent()) what = hit->parent()->name + "/" + what;
        run.detail = "failed: " + prefs.getString(keys::kFailedDueToTime) + " (" + what + ")";
    } else if (prefs.getString(keys::kFailedDueToTime) == "yes") {
        run.detail = fmt::format("the {:.0f} s clock ran out", run.clockLimit);
    } else {
        run.detail = "not parked in time; the autopilot is " + pilotState(engine);
    }
    return run;
}

}  // namespace lumi
