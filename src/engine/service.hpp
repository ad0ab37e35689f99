#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/script.hpp"

namespace lumi {

class Engine;

// A platform service the engine owns (vehicle controller, browser, analytics, ad networks…).
// It is updated once per frame in game time, right after the scripts' per-frame steps, and
// hears the engine shut down while the scenes and the store are still there.
class Service {
public:
    virtual ~Service() = default;
    // Game time of this frame: 0 while the time scale is 0.
    virtual void update(float /*gameDt*/) {}
    virtual void shutdown() {}
};

// The engine's services by type, in the order they were added: updated in that order and
// destroyed in the reverse one. Objects the engine does not own (the app itself, a front
// end's gamepad state) may be lent under a type of their own; they are looked up the same
// way and are neither updated nor destroyed.
class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry() { clear(); }
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // Owns `service` under the type `Key` (by default its own); one that was there is
    // destroyed. Returns the service.
    template <typename Key = void, typename U>
    U& add(std::unique_ptr<U> service) {
        using K = std::conditional_t<std::is_void_v<Key>, U, Key>;
        static_assert(std::is_base_of_v<Service, K> && std::is_base_of_v<K, U>);
        U& ref = *service;
        K* asKey = service.get();
        put(typeid(K), asKey, std::unique_ptr<Service>(service.release()));
        return ref;
    }
    // Puts `service` (null: none) in place of the one of type `K`, which is handed back.
    template <typename K>
    std::unique_ptr<K> replace(std::unique_ptr<K> service) {
        static_assert(std::is_base_of_v<Service, K>);
        std::unique_ptr<K> previous;
        if (Entry* e = entry(typeid(K)); e && e->owned)
            previous.reset(static_cast<K*>(static_cast<Service*>(e->owned.release())));
        K* asKey = service.get();
        put(typeid(K), asKey, std::unique_ptr<Service>(service.release()));
        return previous;
    }
    template <typename T>
    void lend(T* borrowed) {
        static_assert(!std::is_base_of_v<Service, T>, "services are owned: add() them");
        put(typeid(T), borrowed, nullptr);
    }
    template <typename T>
    T* get() const {
        const Entry* e = entry(typeid(T));
        return e ? static_cast<T*>(e->object) : nullptr;
    }

    void update(float gameDt);
    void shutdown();
    // Destroys the services, last added first.
    void clear();

private:
    struct Entry {
        std::type_index type;
        void* object;                    // as the type it is looked up by
        std::unique_ptr<Service> owned;  // null when lent
    };
    Entry* entry(std::type_index type);
    const Entry* entry(std::type_index type) const;
    // Null `object` removes the entry.
    void put(std::type_index type, void* object, std::unique_ptr<Service> owned);

    std::vector<Entry> entries_;
};

// --- how services reach scripts: by id, never by pointer ---

// The script with `id` when it is still there and not being destroyed; else null.
Script* liveScript(const Engine& engine, ScriptId id);

// A script's operation by name, through its class's operation table. Calling it once the
// script is gone (or its scene unloaded) does nothing.
struct ScriptOp {
    ScriptId script = 0;
    std::string op;
    // Whether the operation ran.
    bool operator()(Engine& engine, const Arg& arg = {}) const;
};

// A typed call into one script, dropped (never run) once that script is gone or its scene
// unloaded: what a service keeps to answer a script later (an advert closed, a reward).
template <typename... Args>
class ScriptCallback {
public:
    ScriptCallback() = default;
    template <typename T, typename F>
    ScriptCallback(T& script, F fn)
        : engine_(&script.engine()),
          script_(script.scriptId()),
          fn_([fn = std::move(fn)](Script& s, Args... args) {
              std::invoke(fn, static_cast<T&>(s), std::forward<Args>(args)...);
          }) {}

    // Whether it ran.
    bool operator()(Args... args) const {
        Script* s = engine_ ? liveScript(*engine_, script_) : nullptr;
        if (!s || !fn_) return false;
        fn_(*s, std::forward<Args>(args)...);
        return true;
    }
    bool targetAlive() const { return engine_ && liveScript(*engine_, script_); }
    explicit operator bool() const { return static_cast<bool>(fn_); }

private:
    Engine* engine_ = nullptr;
    ScriptId script_ = 0;
    std::function<void(Script&, Args...)> fn_;
};

// `callbackTo(*this, &AdsManager::rewardGranted)`: the member's arguments are the callback's.
template <typename T, typename C, typename... Args>
ScriptCallback<Args...> callbackTo(T& script, void (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<C, T>);
    return ScriptCallback<Args...>(script, method);
}

}  // namespace lumi
