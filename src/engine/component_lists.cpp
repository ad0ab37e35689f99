/*
 * Holds a list of component pointers per kind number; numbers come from one process-wide counter,
 * so a list may stay empty in an engine.
 */
#include "engine/component_lists.hpp"

#include <algorithm>
#include <atomic>

namespace lumi {

std::size_t ComponentLists::nextKind() {
    static std::atomic<std::size_t> kinds{0};
    return kinds++;
}

void ComponentLists::add(std::size_t kind, Component& component) {
    if (kind >= lists_.size()) lists_.resize(kind + 1);
    lists_[kind].push_back(&component);
}

void ComponentLists::remove(std::size_t kind, Component& component) {
    if (kind < lists_.size()) std::erase(lists_[kind], &component);
}

}  // namespace lumi
