/*
 * Gives each object a slot and a fresh id, so a reference resolves by indexing the slot and
 * comparing ids. Freed slots are reused before the table grows. Copy scopes form a stack through
 * outer_, and locate finds a component by a linear search of its object's list.
 */
#include "engine/ref.hpp"

namespace lumi {

std::vector<ObjectTable::Slot> ObjectTable::slots_;
std::vector<std::uint32_t> ObjectTable::free_;
ObjectId ObjectTable::lastId_ = 0;
const detail::CopyScope* detail::CopyScope::active_ = nullptr;

ObjectTable::Entry ObjectTable::add(Object& object) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // Incrementing first gives the first object id 1, leaving 0 to mean no object.
    slots_[slot] = {++lastId_, &object};
    return {lastId_, slot};
}

void ObjectTable::remove(std::uint32_t slot) {
    LUMI_ASSERT(slot < slots_.size() && slots_[slot].object, "an object left the table twice");
    // Clearing the id makes old references miss at once, even before the slot is reused.
    slots_[slot] = {};
    free_.push_back(slot);
}

namespace detail {

CopyScope::CopyScope(std::span<const std::pair<ObjectId, Object*>> copies)
    : outer_(active_), copies_(copies) {
    active_ = this;
}

CopyScope::~CopyScope() {
    active_ = outer_;
}

void locate(const Component& component, ObjectId& id, std::uint32_t& slot, std::uint32_t& index) {
    LUMI_ASSERT(component.object_ != nullptr, "a Ref to a component that is on no object");
    const Object& o = *component.object_;
    const auto& all = o.components();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].get() == &component) {
            id = o.id_;
            slot = o.slot_;
            index = static_cast<std::uint32_t>(i);
            return;
        }
    LUMI_ASSERT(false, "a component missing from its object's list");
}

}  // namespace detail
}  // namespace lumi
