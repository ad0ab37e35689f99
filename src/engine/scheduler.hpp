#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/routine.hpp"
#include "engine/script.hpp"

namespace lumi {

class Clock;
class Scene;

// Every script's delayed calls and timed routines, kept by script id: a script that is gone
// by the time its turn comes is simply not found.
class Scheduler {
public:
    using FindScript = std::function<Script*(ScriptId)>;
    Scheduler(const Clock& clock, FindScript find);

    // --- delayed calls ---
    void schedule(const Script& script, const Operation& op, float seconds);
    // Null `op`: every call of the script.
    void cancel(ScriptId script, const Operation* op);
    bool pending(ScriptId script, const Operation* op) const;
    std::size_t pendingCalls() const { return calls_.size(); }
    // Runs the calls that are due, by due time, then by order of scheduling.
    void runDueCalls();

    // --- timed routines ---
    // Runs `routine` at once up to its first wait, then keeps it.
    void start(Script& script, Routine routine);
    void stop(ScriptId script);
    void runRoutines();

    // The calls and routines of scripts of `scene` (or already gone) end.
    void dropScene(const Scene& scene);
    // A script that goes has no schedule left to keep track of.
    void forget(ScriptId script) { routineStops_.erase(script); }
    void clear();

private:
    struct DelayedCall {
        ScriptId script;
        const Operation* op;  // tables are static: it outlives the call
        double due;
        long scheduledFrame;
        std::uint64_t order;
    };
    struct RoutineSlot {
        ScriptId script;
        Routine routine;
        Wait::Kind kind = Wait::Kind::None;
        double due = 0.0;
        long armedFrame = 0;
    };

    void arm(RoutineSlot& slot);
    // Resumes `routine` of `script`; false when it finished or was stopped meanwhile.
    bool resume(Routine& routine, ScriptId script);
    bool ready(RoutineSlot& slot) const;

    const Clock& clock_;
    FindScript find_;
    std::vector<DelayedCall> calls_;
    std::vector<DelayedCall> due_;  // kept between frames: no allocation once warm
    std::vector<RoutineSlot> routines_;
    // Per script, how often its routines were stopped: a routine that stops its own script's
    // routines (or hides its object) while it runs sees the count move and ends too.
    std::unordered_map<ScriptId, std::uint64_t> routineStops_;
    std::vector<ScriptId> resuming_;  // the scripts whose routines are running, innermost last
    std::uint64_t callOrder_ = 0;
};

}  // namespace lumi
