#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace lumi {

class Clock;
class Input;
class Log;
class Prefs;
class Random;
class Script;

// --- the operation table: each script class lists its operations by the game's names ---

enum class ArgType { None, Int, Float, String, Bool };
using Arg = std::variant<std::monostate, int, float, std::string, bool>;

std::string_view argTypeName(ArgType type);
ArgType argTypeOf(const Arg& arg);
// Reads `text` as a value of `type`; nullopt when it is not one.
std::optional<Arg> parseArg(ArgType type, std::string_view text);

struct Operation {
    std::string name;
    ArgType type = ArgType::None;
    std::function<void(Script&, const Arg&)> invoke;
};

template <typename T>
Operation op(std::string name, void (T::*fn)()) {
    return {std::move(name), ArgType::None,
            [fn](Script& s, const Arg&) { (static_cast<T&>(s).*fn)(); }};
}
template <typename T>
Operation op(std::string name, void (T::*fn)(int)) {
    return {std::move(name), ArgType::Int,
            [fn](Script& s, const Arg& a) { (static_cast<T&>(s).*fn)(std::get<int>(a)); }};
}
template <typename T>
Operation op(std::string name, void (T::*fn)(float)) {
    return {std::move(name), ArgType::Float,
            [fn](Script& s, const Arg& a) { (static_cast<T&>(s).*fn)(std::get<float>(a)); }};
}
template <typename T>
Operation op(std::string name, void (T::*fn)(bool)) {
    return {std::move(name), ArgType::Bool,
            [fn](Script& s, const Arg& a) { (static_cast<T&>(s).*fn)(std::get<bool>(a)); }};
}
template <typename T>
Operation op(std::string name, void (T::*fn)(const std::string&)) {
    return {std::move(name), ArgType::String,
            [fn](Script& s, const Arg& a) { (static_cast<T&>(s).*fn)(std::get<std::string>(a)); }};
}

class OpTable {
public:
    // Duplicate names are a programmer error, caught when the table is built.
    OpTable(std::string className, std::vector<Operation> ops);
    const std::string& className() const { return className_; }
    const Operation* find(std::string_view name) const;
    const std::vector<Operation>& all() const { return ops_; }

private:
    std::string className_;
    std::vector<Operation> ops_;
};

using ScriptId = std::uint64_t;

// A behaviour attached to a scene object. Lifecycle, in order: created (when its object
// first becomes shown in a live scene), shown, started (just before its first per-frame
// step), frame / lateFrame each frame while enabled on a shown object, hidden, destroyed.
class Script : public Component {
public:
    Script() = default;
    Script(const Script& other) : Component(other), enabled_(other.enabled_) {}
    ~Script() override;

    // Each class returns its one static table. The class name is the table's.
    virtual const OpTable& operations() const;
    const std::string& className() const { return operations().className(); }

    ScriptId scriptId() const { return id_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Created, enabled, and on a shown object: what gets per-frame steps.
    bool active() const;
    bool wasCreated() const { return created_; }

    // Runs the named operation now. Unknown names and wrong argument types are logged
    // and ignored; returns whether it ran.
    bool invoke(std::string_view name, const Arg& arg = {});
    // Runs the named operation once game time has advanced `seconds` (0: next frame).
    // Runs while the object is hidden; dropped with the script or its scene.
    void callLater(std::string_view name, float seconds);
    void cancelCalls(std::string_view name = {});
    bool hasPendingCall(std::string_view name) const;
    // Starts a timed routine; it runs at once up to its first wait.
    void startRoutine(Routine routine);
    void stopRoutines();

protected:
    // Context: every script reaches the world through its engine.
    Prefs& prefs() const;
    Clock& clock() const;
    Input& input() const;
    Log& log() const;
    Random& random() const;
    float deltaTime() const;

    virtual void created() {}
    virtual void started() {}
    virtual void shown() {}
    virtual void hidden() {}
    virtual void frame() {}
    virtual void lateFrame() {}
    virtual void destroyed() {}
    virtual void paused(bool /*isPaused*/) {}
    virtual void focused(bool /*hasFocus*/) {}

public:
    // Physics notices about this script's object.
    struct Contact {
        Object* other = nullptr;
        Vec3 point{0.f};
        Vec3 normal{0.f};
        float impulse = 0.f;
    };
    virtual void contactBegan(const Contact&) {}
    virtual void triggerEntered(Object& /*other*/) {}
    virtual void triggerStayed(Object& /*other*/) {}
    virtual void triggerLeft(Object& /*other*/) {}

private:
    friend class Engine;
    void shownChanged(bool shown) override;
    void detaching() override;

    ScriptId id_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool notifiedShown_ = false;
    bool detached_ = false;
};

}  // namespace lumi
