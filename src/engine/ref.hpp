#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assert.hpp"
#include "engine/object.hpp"

namespace lumi {

// Every live object of the process by slot: what a Ref resolves through. Slots are reused,
// ids never, so a slot holding another id holds another object. One table for all engines
// keeps a Ref small and lets a class-wide Ref outlive the engine it was taken in.
class ObjectTable {
public:
    struct Entry {
        ObjectId id = 0;
        std::uint32_t slot = 0;
    };
    static Entry add(Object& object);
    static void remove(std::uint32_t slot);
    static Object* find(std::uint32_t slot, ObjectId id) {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.id == id ? s.object : nullptr;
    }

private:
    struct Slot {
        ObjectId id = 0;
        Object* object = nullptr;
    };
    static std::vector<Slot> slots_;
    static std::vector<std::uint32_t> free_;
    static ObjectId lastId_;
};

namespace detail {

// While a template is copied: the copy of each of its objects. A Ref copied meanwhile (as
// the components are cloned) that points into the template points into the copy instead.
class CopyScope {
public:
    // `copies`: each template object's id with its copy, sorted by id.
    explicit CopyScope(std::span<const std::pair<ObjectId, Object*>> copies);
    ~CopyScope();
    CopyScope(const CopyScope&) = delete;
    CopyScope& operator=(const CopyScope&) = delete;

    static const CopyScope* active() { return active_; }
    Object* copyOf(ObjectId id) const {
        auto it =
            std::lower_bound(copies_.begin(), copies_.end(), id,
                             [](const auto& entry, ObjectId key) { return entry.first < key; });
        return it == copies_.end() || it->first != id ? nullptr : it->second;
    }

private:
    static const CopyScope* active_;
    const CopyScope* outer_;
    std::span<const std::pair<ObjectId, Object*>> copies_;
};

inline constexpr std::uint32_t kWholeObject = ~std::uint32_t{0};

// Where `component` sits: its object and its place among the object's components.
void locate(const Component& component, ObjectId& id, std::uint32_t& slot, std::uint32_t& index);

}  // namespace detail

// A reference to a scene object or to a component (a script, a widget, a car) that reads as
// empty once its target is gone, i.e. from the end of the frame that destroyed it (until
// then the target is still there, with destroyPending()). It names the object by id and the
// component by its place on it (components are never taken off an object), so resolving
// costs a table read. A copy of a template points the Refs inside the copy that point into
// the template at the copy's own objects; Refs pointing elsewhere stay.
//
// It converts to T* for calls within the frame; keep the Ref, not the pointer.
template <typename T>
class Ref {
    static constexpr bool kObject = std::is_same_v<std::remove_const_t<T>, Object>;

public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { point(target); }
    Ref(T& target) { point(&target); }
    Ref(const Ref& other) : id_(other.id_), slot_(other.slot_), index_(other.index_) {
        if (const detail::CopyScope* scope = detail::CopyScope::active()) follow(*scope);
    }
    Ref& operator=(const Ref& other) {
        id_ = other.id_;
        slot_ = other.slot_;
        index_ = other.index_;
        return *this;
    }
    Ref& operator=(T* target) {
        point(target);
        return *this;
    }
    Ref& operator=(T& target) {
        point(&target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    T* get() const {
        Object* o = ObjectTable::find(slot_, id_);
        if constexpr (kObject) {
            return o;
        } else {
            if (!o) return nullptr;
            const auto& all = o->components();
            return index_ < all.size() ? static_cast<T*>(all[index_].get()) : nullptr;
        }
    }
    T* operator->() const {
        T* t = get();
        LUMI_ASSERT(t != nullptr, "a Ref whose target is gone was followed");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void reset() {
        id_ = 0;
        slot_ = 0;
        index_ = detail::kWholeObject;
    }
    // The id of the target's object, even once it is gone (0 when never set).
    ObjectId objectId() const { return id_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    void point(T* target) {
        if (!target) {
            reset();
        } else if constexpr (kObject) {
            const Object& o = *target;
            id_ = o.id();
            slot_ = o.slot_;
            index_ = detail::kWholeObject;
        } else {
            detail::locate(*target, id_, slot_, index_);
        }
    }
    void follow(const detail::CopyScope& scope) {
        if (!id_) return;
        if (const Object* copy = scope.copyOf(id_)) {
            id_ = copy->id();
            slot_ = copy->slot_;
        }
    }

    ObjectId id_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t index_ = detail::kWholeObject;  // the component's place on its object
};

}  // namespace lumi
