#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/assert.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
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
    std::vector<ArgType> params;  // in declaration order; empty: it takes nothing
    bool routine = false;         // returns a timed routine, started when it is invoked
    // Arguments already checked against `params`.
    std::function<void(Script&, std::span<const Arg>)> invoke;
    // The member function behind it, so a call from C++ by member pointer finds it.
    std::any member;

    bool takes(ArgType type) const {
        return type == ArgType::None ? params.empty() : params.size() == 1 && params[0] == type;
    }
    // "none", "int", "string, bool": for messages.
    std::string signature() const;
};

namespace detail {
// The argument types an operation can take; any other parameter type does not compile.
template <typename P>
struct ParamOf;
template <>
struct ParamOf<int> : std::integral_constant<ArgType, ArgType::Int> {};
template <>
struct ParamOf<float> : std::integral_constant<ArgType, ArgType::Float> {};
template <>
struct ParamOf<std::string> : std::integral_constant<ArgType, ArgType::String> {};
template <>
struct ParamOf<bool> : std::integral_constant<ArgType, ArgType::Bool> {};
template <typename P>
using Stored = std::remove_cvref_t<P>;
template <typename R>
inline constexpr bool kOperationResult = std::is_void_v<R> || std::is_same_v<R, Routine>;
}  // namespace detail

// An operation from a member function of a script class: any number of int, float, string
// and bool parameters; returning nothing, or a routine that is started when it is invoked.
template <typename T, typename R, typename... P>
requires std::is_base_of_v<Script, T> && detail::kOperationResult<R> Operation
op(std::string name, R (T::*fn)(P...)) {
    Operation o{std::move(name),
                {detail::ParamOf<detail::Stored<P>>::value...},
                std::is_same_v<R, Routine>,
                nullptr,
                fn};
    o.invoke = [fn](Script& s, std::span<const Arg> a) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            T& self = static_cast<T&>(s);
            if constexpr (std::is_void_v<R>) {
                (self.*fn)(std::get<detail::Stored<P>>(a[I])...);
            } else {
                self.startRoutine((self.*fn)(std::get<detail::Stored<P>>(a[I])...));
            }
        }
        (std::index_sequence_for<P...>{});
    };
    return o;
}

class OpTable {
public:
    // Duplicate names are a programmer error, caught when the table is built.
    OpTable(std::string className, std::vector<Operation> ops);
    const std::string& className() const { return className_; }
    const Operation* find(std::string_view name) const;
    // The operation made from `fn`; null when the table does not list it.
    template <typename M>
    requires std::is_member_function_pointer_v<M>
    const Operation* find(M fn) const {
        for (const auto& o : ops_)
            if (const M* mine = std::any_cast<M>(&o.member); mine && *mine == fn) return &o;
        return nullptr;
    }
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
    // Asked of every script twice a frame.
    bool active() const { return created_ && enabled_ && object().shown(); }
    bool wasCreated() const { return created_; }

    // Runs the named operation now. Unknown names and wrong argument types are logged
    // and ignored; returns whether it ran. By name for data: scenes' bindings and the
    // automation runner.
    bool invoke(std::string_view name, const Arg& arg = {});
    bool invoke(std::string_view name, std::span<const Arg> args);
    // Runs the named operation once game time has advanced `seconds` (0: next frame).
    // Runs while the object is hidden; dropped with the script or its scene.
    void callLater(std::string_view name, float seconds);
    // Empty: every pending call of this script.
    void cancelCalls(std::string_view name = {});
    bool hasPendingCall(std::string_view name) const;

    // The same from C++, by member pointer: `callLater(&GameManager::levelfailed, 3.f)`.
    // A member the class's table does not list is a programmer error, stopped at the call.
    template <typename T, typename R, typename... P, typename... A>
    void invoke(R (T::*fn)(P...), A&&... args) {
        static_assert(sizeof...(P) == sizeof...(A), "one argument per parameter");
        const Arg given[] = {Arg(std::in_place_type<detail::Stored<P>>, std::forward<A>(args))...,
                             Arg{}};
        requireOp(fn).invoke(*this, std::span<const Arg>(given, sizeof...(P)));
    }
    template <typename T, typename R>
    void callLater(R (T::*fn)(), float seconds) {
        scheduleCall(requireOp(fn), seconds);
    }
    template <typename T, typename R>
    void cancelCalls(R (T::*fn)()) {
        cancelCalls(&requireOp(fn));
    }
    template <typename T, typename R>
    bool hasPendingCall(R (T::*fn)()) const {
        return hasPendingCall(&requireOp(fn));
    }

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
    template <typename M>
    const Operation& requireOp(M fn) const {
        const Operation* o = operations().find(fn);
        LUMI_ASSERT(o != nullptr, (className() + ": a member its table does not list").c_str());
        return *o;
    }
    void scheduleCall(const Operation& o, float seconds);
    // Null: every pending call of this script.
    void cancelCalls(const Operation* o);
    bool hasPendingCall(const Operation* o) const;
    void shownChanged(bool shown) override;
    void detaching() override;

    ScriptId id_ = 0;
    std::size_t slot_ = SIZE_MAX;  // its place in the engine's list of created scripts
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool notifiedShown_ = false;
    bool detached_ = false;
};

}  // namespace lumi
