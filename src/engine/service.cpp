/*
 * Keeps services and lent objects in one flat list keyed by type, and resolves scripts by id.
 * Adding, replacing and lending all store through put(), which keeps one entry per type; the
 * list's order also sets the order of updates and teardown. The script helpers ask the engine for
 * the id on each call instead of keeping a pointer.
 */
#include "engine/service.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/single_instances.hpp"

namespace lumi {

ServiceRegistry::Entry* ServiceRegistry::entry(std::type_index type) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.type == type; });
    return it == entries_.end() ? nullptr : &*it;
}

const ServiceRegistry::Entry* ServiceRegistry::entry(std::type_index type) const {
    return const_cast<ServiceRegistry*>(this)->entry(type);
}

void ServiceRegistry::put(std::type_index type, void* object, std::unique_ptr<Service> owned) {
    // The one replaced goes last, so that while it is destroyed it is no longer found.
    std::unique_ptr<Service> old;
    // replace() has already released the old service when it gets here, so `old` is then null and
    // nothing is destroyed.
    if (Entry* e = entry(type)) {
        old = std::move(e->owned);
        if (object) {
            e->object = object;
            e->owned = std::move(owned);
        } else {
            std::erase_if(entries_, [&](const Entry& x) { return x.type == type; });
        }
    } else if (object) {
        entries_.push_back({type, object, std::move(owned)});
    }
}

void ServiceRegistry::update(float gameDt) {
    // By index: an update may add a service, which then starts next frame.
    const std::size_t count = entries_.size();
    // The second bound covers an update that removes entries, which leaves the list shorter than
    // `count`.
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i)
        if (Service* s = entries_[i].owned.get()) s->update(gameDt);
}

void ServiceRegistry::shutdown() {
    for (std::size_t i = entries_.size(); i-- > 0;)
        if (i < entries_.size())
            if (Service* s = entries_[i].owned.get()) s->shutdown();
}

void ServiceRegistry::clear() {
    while (!entries_.empty()) {
        // Taken off the list first, so a destructor that looks services up finds the earlier ones
        // but not itself.
        Entry last = std::move(entries_.back());
        entries_.pop_back();
        last.owned.reset();
    }
}

Script* liveScript(const Engine& engine, ScriptId id) {
    Script* s = id ? engine.findScript(id) : nullptr;
    return s && !s->object().destroyPending() ? s : nullptr;
}

bool ScriptOp::operator()(Engine& engine, const Arg& arg) const {
    Script* s = liveScript(engine, script);
    return s && s->invoke(op, arg);
}

Script* SingleInstances::find(std::type_index type) const {
    auto it = ids_.find(type);
    return it == ids_.end() ? nullptr : engine_.findScript(it->second);
}

}  // namespace lumi
