#pragma once

#include <typeindex>
#include <unordered_map>

#include "engine/script.hpp"

namespace lumi {

class Engine;

// The game's single instances of one engine (its sound manager, its ad manager, …), one per
// script class. Kept by script id, so one that is gone reads as none; two engines in one
// process never see each other's.
class SingleInstances {
public:
    explicit SingleInstances(const Engine& engine) : engine_(engine) {}

    template <typename T>
    T* get() const {
        return static_cast<T*>(find(typeid(T)));
    }
    template <typename T>
    void record(T& script) {
        ids_[typeid(T)] = script.scriptId();
    }
    template <typename T>
    void forget() {
        ids_.erase(typeid(T));
    }

private:
    Script* find(std::type_index type) const;

    const Engine& engine_;
    std::unordered_map<std::type_index, ScriptId> ids_;
};

}  // namespace lumi
