#include "engine/scene.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace lumi {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Later roots first, so that nothing points into an already freed sibling mid-teardown.
    while (!roots_.empty()) roots_.pop_back();
}

Object& Scene::create(std::string name, Object* parent) {
    std::unique_ptr<Object> obj(new Object(*this, std::move(name)));
    Object& ref = *obj;
    if (parent) {
        ref.parent_ = parent;
        ref.scene_ = parent->scene_;
        parent->children_.push_back(std::move(obj));
    } else {
        roots_.push_back(std::move(obj));
    }
    ref.refreshShown(true);
    return ref;
}

Object* Scene::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Object* found = r->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Scene::adopt(std::unique_ptr<Object> root) {
    root->parent_ = nullptr;
    root->setSceneRecursive(this);
    roots_.push_back(std::move(root));
}

std::unique_ptr<Object> Scene::release(Object& root) {
    auto it =
        std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == &root; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Scene::setLive(bool live) {
    if (live_ == live) return;
    live_ = live;
    // Notices may move roots to another scene (kept across scenes): walk a snapshot. Nothing
    // is freed before the end of the frame, so the pointers stay good.
    std::vector<Object*> snapshot;
    for (auto& r : roots_) snapshot.push_back(r.get());
    for (Object* r : snapshot)
        if (r->scene() == this) r->refreshShown(true);
}

}  // namespace lumi
