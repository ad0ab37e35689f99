#pragma once

#include <cstddef>
#include <vector>

#include "engine/object.hpp"

namespace lumi {

// The live components of each kind that keeps a list (Listed<> below), per engine, in the
// order they were attached, hidden ones and templates included: a per-frame pass over one
// kind reads its list instead of walking every scene tree.
class ComponentLists {
public:
    template <typename T, typename F>
    void forEach(F&& f) const {
        const std::size_t kind = kindOf<T>();
        if (kind >= lists_.size()) return;
        // By index, re-reading the size: a callee may attach or free one of the same kind.
        const std::vector<Component*>& list = lists_[kind];
        for (std::size_t i = 0; i < list.size(); ++i) f(*static_cast<T*>(list[i]));
    }
    template <typename T>
    std::size_t count() const {
        const std::size_t kind = kindOf<T>();
        return kind < lists_.size() ? lists_[kind].size() : 0;
    }

    void add(std::size_t kind, Component& component);
    void remove(std::size_t kind, Component& component);

    // A small number per listed kind, handed out on first use.
    template <typename T>
    static std::size_t kindOf() {
        static const std::size_t kind = nextKind();
        return kind;
    }

private:
    static std::size_t nextKind();
    std::vector<std::vector<Component*>> lists_;
};

namespace detail {
ComponentLists& componentListsOf(const Component& component);
}

// Base for a component kind that keeps a list: `class Wheel : public Cloneable<Wheel,
// Listed<Wheel, Control>>`. On the list from its attachment to its destruction; a copy made
// for a template's clone joins when it is attached.
template <typename Derived, typename Base>
class Listed : public Base {
public:
    using Base::Base;
    Listed() = default;
    Listed(const Listed& other) : Base(other) {}
    Listed& operator=(const Listed&) = delete;
    ~Listed() override {
        if (lists_) lists_->remove(ComponentLists::kindOf<Derived>(), *this);
    }

protected:
    void attached() override {
        Base::attached();
        lists_ = &detail::componentListsOf(*this);
        lists_->add(ComponentLists::kindOf<Derived>(), *this);
    }

private:
    ComponentLists* lists_ = nullptr;
};

}  // namespace lumi
