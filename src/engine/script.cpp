/*
 * Connects script classes to the engine: it reads text into typed arguments, finds operations by
 * name in the class's table, and invokes them once the arguments fit. A set of flags turns changes
 * of visibility and enabling into lifecycle notices, so that each hidden() answers an earlier
 * shown(). Delayed calls and routines are handed to the engine's scheduler under the script's id.
 * Requests by name that cannot be met are logged and dropped, and only operations without
 * parameters get as far as being scheduled.
 */
#include "engine/script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "engine/assert.hpp"
#include "engine/engine.hpp"

namespace lumi {

std::string_view argTypeName(ArgType type) {
    switch (type) {
        case ArgType::None:
            return "none";
        case ArgType::Int:
            return "int";
        case ArgType::Float:
            return "float";
        case ArgType::String:
            return "string";
        case ArgType::Bool:
            return "bool";
    }
    return "?";
}

// Arg{2.5f} has index 2, which is ArgType::Float. A new type must take the same position in both
// lists, or the argument checks compare the wrong types.
ArgType argTypeOf(const Arg& arg) {
    return static_cast<ArgType>(arg.index());  // the variant lists the types in enum order
}

std::optional<Arg> parseArg(ArgType type, std::string_view text) {
    switch (type) {
        case ArgType::None:
            if (text.empty()) return Arg{};
            return std::nullopt;
        case ArgType::Int: {
            int v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole text must be used up: "12" gives 12, while "12a" stops early, and " 12",
            // "+12" and numbers too large for an int are refused.
            if (ec != std::errc() || p != text.data() + text.size() || text.empty())
                return std::nullopt;
            return Arg{v};
        }
        case ArgType::Float: {
            // Same rules as ints (no padding, whole text), independent of the locale; out of
            // range, NaN and infinities are no values a script can use.
            float v = 0.f;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            const bool whole = ec == std::errc() && p == text.data() + text.size() && !text.empty();
            if (!whole || !std::isfinite(v)) return std::nullopt;
            return Arg{v};
        }
        case ArgType::String:
            return Arg{std::string(text)};
        case ArgType::Bool:
            // Just these four spellings are accepted, in lower case; "True" gives nullopt.
            if (text == "true" || text == "1") return Arg{true};
            if (text == "false" || text == "0") return Arg{false};
            return std::nullopt;
    }
    return std::nullopt;
}

OpTable::OpTable(std::string className, std::vector<Operation> ops)
    : className_(std::move(className)), ops_(std::move(ops)) {
    // The views point into the names in `ops_`, which stay unchanged while the set exists.
    std::set<std::string_view> seen;
    for (const auto& o : ops_) {
        const bool first = seen.insert(o.name).second;
        LUMI_ASSERT(first, o.name.c_str());
    }
}

// The result points into the table, and the scheduler holds on to such pointers, so a table must
// outlive the calls made from it.
const Operation* OpTable::find(std::string_view name) const {
    for (const auto& o : ops_)
        if (o.name == name) return &o;
    return nullptr;
}

Script::~Script() {
    // An id of 0 means the script was never registered, so there is nothing to undo.
    if (id_) engine().unregisterScript(*this);
}

const OpTable& Script::operations() const {
    static const OpTable table("Script", {});
    return table;
}

void Script::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before creation, or on a hidden object, only the flag changes; shownChanged() reads it when
    // the object is next shown. Disabling does not stop routines or delayed calls.
    if (!created_ || !object().shown()) return;
    if (enabled && !notifiedShown_) {
        // Set before the notice, so that a change made from inside shown() finds the state up to
        // date and does not notify twice.
        notifiedShown_ = true;
        shown();
    } else if (!enabled && notifiedShown_) {
        notifiedShown_ = false;
        hidden();
    }
}

void Script::shownChanged(bool nowShown) {
    if (nowShown) {
        if (!created_) {
            // Set first, so that created() runs once even if it causes the object to be hidden and
            // shown again.
            created_ = true;
            engine().scriptCreated(*this);
            created();
        }
        // Checked afresh because created() may have disabled the script or hidden its object; then
        // shown() waits for a later change.
        if (enabled_ && !notifiedShown_ && object().shown()) {
            notifiedShown_ = true;
            shown();
        }
    } else {
        // Routines stop with their object; delayed calls go on.
        engine().scheduler().stop(id_);
        // A script that was disabled, and so never told it was shown, is not told it is hidden.
        if (notifiedShown_) {
            notifiedShown_ = false;
            hidden();
        }
    }
}

// Runs its notices once, hidden() before destroyed(). A script whose created() never ran gets no
// destroyed() either.
void Script::detaching() {
    if (detached_) return;
    detached_ = true;
    if (notifiedShown_) {
        notifiedShown_ = false;
        hidden();
    }
    if (created_) destroyed();
}

std::string Operation::signature() const {
    if (params.empty()) return std::string(argTypeName(ArgType::None));
    std::string out;
    for (ArgType t : params) {
        // The separator goes before every type but the first: String and Bool give "string, bool".
        if (!out.empty()) out += ", ";
        out += argTypeName(t);
    }
    return out;
}

bool Script::invoke(std::string_view name, const Arg& arg) {
    // An empty argument stands for no argument at all, so it fits operations without parameters;
    // passed on as a span of one it would be refused.
    if (std::holds_alternative<std::monostate>(arg)) return invoke(name, std::span<const Arg>());
    return invoke(name, std::span<const Arg>(&arg, 1));
}

bool Script::invoke(std::string_view name, std::span<const Arg> args) {
    const Operation* o = operations().find(name);
    if (!o) {
        log().info("{}: no operation named '{}'", className(), name);
        return false;
    }
    // The sizes are compared first, since std::equal reads as many parameters as there are
    // arguments. Types must match exactly: an int given for a float parameter is refused, not
    // converted.
    const bool fits = args.size() == o->params.size() &&
                      std::equal(args.begin(), args.end(), o->params.begin(),
                                 [](const Arg& a, ArgType t) { return argTypeOf(a) == t; });
    if (!fits) {
        std::string given;
        for (const Arg& a : args)
            given += (given.empty() ? "" : ", ") + std::string(argTypeName(argTypeOf(a)));
        log().info("{}.{}: takes {}, was given {}", className(), name, o->signature(),
                   given.empty() ? argTypeName(ArgType::None) : given);
        return false;
    }
    o->invoke(*this, args);
    return true;
}

void Script::callLater(std::string_view name, float seconds) {
    const Operation* o = operations().find(name);
    if (!o) {
        log().info("{}: cannot schedule '{}': no such operation", className(), name);
        return;
    }
    if (!o->params.empty()) {
        // A delayed call passes no argument; it would only fail when due.
        log().info("{}: cannot schedule '{}': it takes {}", className(), name, o->signature());
        return;
    }
    scheduleCall(*o, seconds);
}
void Script::cancelCalls(std::string_view name) {
    // The cast selects the overload taking an operation, where null means every call of this
    // script.
    if (name.empty()) return cancelCalls(static_cast<const Operation*>(nullptr));
    // A name the table lacks has no pending call to cancel.
    if (const Operation* o = operations().find(name)) cancelCalls(o);
}
bool Script::hasPendingCall(std::string_view name) const {
    if (name.empty()) return hasPendingCall(static_cast<const Operation*>(nullptr));
    const Operation* o = operations().find(name);
    // An unknown name answers false and is not logged.
    return o && hasPendingCall(o);
}
void Script::scheduleCall(const Operation& o, float seconds) {
    // The scheduler stores the address of `o`, so it must be an entry of a table and not a local
    // copy.
    engine().scheduler().schedule(*this, o, seconds);
}
void Script::cancelCalls(const Operation* o) {
    engine().scheduler().cancel(id_, o);
}
bool Script::hasPendingCall(const Operation* o) const {
    return engine().scheduler().pending(id_, o);
}
void Script::startRoutine(Routine routine) {
    engine().scheduler().start(*this, std::move(routine));
}
// A routine that calls this on its own script still runs on to its next wait, and is dropped
// there.
void Script::stopRoutines() {
    engine().scheduler().stop(id_);
}

Prefs& Script::prefs() const {
    return engine().prefs();
}
Clock& Script::clock() const {
    return engine().clock();
}
Input& Script::input() const {
    return engine().input();
}
Log& Script::log() const {
    return engine().log();
}
Random& Script::random() const {
    return engine().random();
}
float Script::deltaTime() const {
    return engine().clock().deltaTime();
}

}  // namespace lumi
