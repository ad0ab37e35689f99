/*
 * Keeps two lists for the scripts: operations to invoke once at a given game time, and routines to
 * resume when their current wait is over. Entries name their script by id, and the id is looked up
 * again just before each use, so an entry may outlast its script. The code run from here may
 * itself schedule, start or stop things, so due calls are first moved to a list of their own, and
 * a routine is moved out of its slot before it is resumed. Recorded frame numbers keep an entry
 * from coming due in the frame that queued it.
 */
#include "engine/scheduler.hpp"

#include <algorithm>

#include "engine/clock.hpp"
#include "engine/object.hpp"

namespace lumi {

Scheduler::Scheduler(const Clock& clock, FindScript find) : clock_(clock), find_(std::move(find)) {}

// --- delayed calls ---

void Scheduler::schedule(const Script& script, const Operation& op, float seconds) {
    // A negative delay counts as 0. With time 10.0 in frame 50, a delay of 0 is due at 10.0 but
    // waits for frame 51, because runDueCalls also compares the frames.
    calls_.push_back({script.scriptId(), &op, clock_.time() + std::max(0.f, seconds),
                      clock_.frameCount(), ++callOrder_});
}

void Scheduler::cancel(ScriptId script, const Operation* op) {
    std::erase_if(calls_,
                  [&](const DelayedCall& c) { return c.script == script && (!op || c.op == op); });
}

// While runDueCalls works through its batch, the calls of that batch no longer count here: an
// operation asking about itself sees only a newer scheduling.
bool Scheduler::pending(ScriptId script, const Operation* op) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return c.script == script && (!op || c.op == op);
    });
}

void Scheduler::runDueCalls() {
    const double now = clock_.time();
    const long frameNo = clock_.frameCount();
    auto isDue = [&](const DelayedCall& c) {
        // The small tolerance absorbs rounding in the times, so a call is not held back a frame by
        // a tiny difference.
        return c.due <= now + 1e-9 && c.scheduledFrame < frameNo;
    };
    auto first = std::find_if(calls_.begin(), calls_.end(), isDue);
    if (first == calls_.end()) return;
    // A call may schedule more: take the due ones out first. In place, keeping the others'
    // order: a stable partition would borrow a buffer every frame.
    auto kept = first;
    // With A due, B not due and C due, `due_` receives A and C, B moves to the first place, and
    // the erase below cuts the tail after it.
    for (auto it = first; it != calls_.end(); ++it) {
        if (isDue(*it)) {
            due_.push_back(std::move(*it));
        } else {
            *kept++ = std::move(*it);
        }
    }
    calls_.erase(kept, calls_.end());
    // `order` is different for each call, so calls due at the same time still run in the order
    // they were scheduled, though std::sort is not stable.
    std::sort(due_.begin(), due_.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Only this loop touches `due_`: what the calls schedule or cancel is in `calls_`.
    for (const auto& c : due_) {
        // Looked up one by one, since an earlier call of the batch may have destroyed this
        // script's object. A hidden object does not stop the call.
        Script* s = find_(c.script);
        if (!s || s->object().destroyPending()) continue;
        c.op->invoke(*s, {});
    }
    due_.clear();
}

// --- timed routines ---

void Scheduler::arm(RoutineSlot& slot) {
    Wait& w = slot.routine.wait();
    slot.kind = w.kind;
    slot.armedFrame = clock_.frameCount();
    // Each kind is measured on its own scale, and ready() must compare on the same one: a wait of
    // 3 frames armed in frame 100 gives 103, a wait in seconds gives a clock time.
    switch (w.kind) {
        case Wait::Kind::Seconds:
            slot.due = clock_.time() + w.amount;
            break;
        case Wait::Kind::RealSeconds:
            slot.due = clock_.unscaledTime() + w.amount;
            break;
        case Wait::Kind::Frames:
            slot.due = static_cast<double>(slot.armedFrame) + w.amount;
            break;
        default:
            slot.due = 0.0;
            break;
    }
}

bool Scheduler::ready(RoutineSlot& slot) const {
    const long frameNo = clock_.frameCount();
    if (frameNo <= slot.armedFrame) return false;  // never twice in the frame it was armed
    switch (slot.kind) {
        case Wait::Kind::None:
        case Wait::Kind::NextFrame:
            return true;
        case Wait::Kind::Frames:
            return static_cast<double>(frameNo) >= slot.due;
        case Wait::Kind::Seconds:
            return clock_.time() + 1e-9 >= slot.due;
        case Wait::Kind::RealSeconds:
            return clock_.unscaledTime() + 1e-9 >= slot.due;
        case Wait::Kind::Until: {
            auto& pred = slot.routine.wait().predicate;
            // A missing predicate counts as fulfilled, so such a wait ends on the next frame
            // instead of never.
            return !pred || pred();
        }
    }
    return true;
}

void Scheduler::start(Script& script, Routine routine) {
    if (!routine.valid() || routine.done()) return;
    const Object& o = script.object();
    // A hidden object runs no routine, not even up to its first wait.
    if (!o.shown() || o.destroyPending()) return;
    // The first leg runs here and may finish the routine, stop it, or hide or destroy the object;
    // in those cases nothing is stored.
    if (!resume(routine, script.scriptId()) || !o.shown() || o.destroyPending()) return;
    RoutineSlot slot{script.scriptId(), std::move(routine)};
    arm(slot);
    routines_.push_back(std::move(slot));
}

bool Scheduler::resume(Routine& routine, ScriptId script) {
    auto stops = [&] {
        auto it = routineStops_.find(script);
        return it == routineStops_.end() ? 0 : it->second;
    };
    // With no entry the count is 0; a stop() during the resume makes it 1, the two differ, and the
    // routine is dropped even though it has more to run.
    const std::uint64_t before = stops();
    // Must be on the stack before the routine runs, as stop() looks here to decide whether to
    // begin a count. It is a stack because a routine may start another one.
    resuming_.push_back(script);
    routine.resume();
    resuming_.pop_back();
    return !routine.done() && stops() == before;
}

void Scheduler::stop(ScriptId script) {
    // Counted only where a routine of the script is running now and could see it: hiding a
    // script that has none (a flying coin) records nothing.
    if (auto it = routineStops_.find(script); it != routineStops_.end()) {
        ++it->second;
    } else if (std::find(resuming_.begin(), resuming_.end(), script) != resuming_.end()) {
        routineStops_.emplace(script, 1);
    }
    // Slots are emptied but not erased: runRoutines may be walking the vector by index, and
    // removes the finished ones itself at its end.
    for (auto& r : routines_)
        if (r.script == script) r.routine.reset();
}

void Scheduler::runRoutines() {
    // Routines started during this pass are appended beyond `count` and get their first turn in
    // the next pass.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (routines_[i].routine.done()) continue;
        Script* s = find_(routines_[i].script);
        // Hiding ends a routine for good; showing the object again does not bring it back.
        if (!s || !s->object().shown() || s->object().destroyPending()) {
            routines_[i].routine.reset();
            continue;
        }
        if (!ready(routines_[i])) continue;
        // Resuming may start routines and grow the vector: move the slot's routine out.
        Routine r = std::move(routines_[i].routine);
        // While the routine is out of its slot, stop() cannot reach it there; the stop count makes
        // resume() return false, and the slot is left empty for the sweep below.
        if (resume(r, s->scriptId())) {
            routines_[i].routine = std::move(r);
            arm(routines_[i]);
        }
    }
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.routine.done(); });
}

// --- scenes ---

void Scheduler::dropScene(const Scene& scene) {
    auto gone = [&](ScriptId id) {
        Script* s = find_(id);
        // The object's present scene decides, so a script whose object has moved to another scene
        // keeps its calls and routines.
        return !s || s->object().scene() == &scene;
    };
    std::erase_if(calls_, [&](const DelayedCall& c) { return gone(c.script); });
    for (auto& r : routines_)
        if (gone(r.script)) r.routine.reset();
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.routine.done(); });
}

void Scheduler::clear() {
    calls_.clear();
    routines_.clear();
}

}  // namespace lumi
