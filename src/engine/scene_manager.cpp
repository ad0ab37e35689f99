#include "engine/scene_manager.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace lumi {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(engine, "DontDestroyOnLoad", -1)) {
    persistent_->setLive(true);
}

SceneManager::~SceneManager() {
    closeAll();
}

void SceneManager::registerScene(std::string name, SceneBuilder builder) {
    defs_.push_back({std::move(name), std::move(builder)});
}

std::optional<int> SceneManager::sceneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (sameSceneName(defs_[i].name, name)) return static_cast<int>(i);
    return std::nullopt;
}

void SceneManager::loadScene(std::string_view name) {
    auto index = sceneIndex(name);
    if (!index) {
        engine_.log().info("no scene named '{}' to load", name);
        return;
    }
    pending_ = *index;
}

void SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        engine_.log().info("no scene with build index {} to load", buildIndex);
        return;
    }
    pending_ = buildIndex;
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(std::string_view name) {
    auto index = sceneIndex(name);
    auto load = std::make_shared<SceneLoad>();
    load->name_ = std::string(name);
    if (!index) {
        engine_.log().info("no scene named '{}' to load", name);
        load->done_ = true;  // nothing will come: callers waiting on it move on
        return load;
    }
    if (asyncLoad_) return asyncLoad_;  // one background load at a time
    load->name_ = defs_[*index].name;
    asyncLoad_ = load;
    asyncIndex_ = *index;
    return load;
}

void SceneManager::keepAcrossScenes(Object& object) {
    Object* root = &object;
    while (root->parent()) root = root->parent();
    if (root->scene() == persistent_.get()) return;
    auto owned = root->scene()->release(*root);
    if (!owned) return;
    persistent_->adopt(std::move(owned));
    // From a scene still being built it wakes now; from a live one it is awake already (and
    // may be in the middle of its own notices).
    if (!root->shown()) root->refreshShown(true);
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    if (persistent_) out.push_back(persistent_.get());
    return out;
}

Scene& SceneManager::sceneForNewObjects() const {
    return building_ ? *building_ : active_ ? *active_ : *persistent_;
}

bool SceneManager::sameSceneName(std::string_view a, std::string_view b) {
    // Scripts ask every frame: ASCII folding in place, not a library call per letter (names
    // are ASCII, and the C locale folds nothing else).
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return x == y || lower(x) == lower(y);
           });
}

void SceneManager::endOfFrame() {
    if (asyncLoad_) {
        if (!asyncLoad_->staged) {
            asyncLoad_->staged = build(asyncIndex_);
            asyncLoad_->progress_ = 0.9f;
        } else if (!pending_) {
            auto load = std::move(asyncLoad_);
            switchTo(std::move(load->staged));
            load->progress_ = 1.f;
            load->done_ = true;
        }
    }
    if (pending_) {
        const int index = *pending_;
        pending_.reset();
        asyncLoad_.reset();  // an immediate load wins over a background one
        switchTo(build(index));
    }
}

std::unique_ptr<Scene> SceneManager::build(int index) {
    auto scene = std::make_unique<Scene>(engine_, defs_[index].name, index);
    building_ = scene.get();
    defs_[index].builder(*scene);
    building_ = nullptr;
    return scene;
}

void SceneManager::switchTo(std::unique_ptr<Scene> scene) {
    if (active_) {
        // Everything of the old scene is told it is going, then freed.
        auto old = std::move(active_);
        engine_.retire(*old);
        old.reset();
        engine_.compactScripts();
    }
    active_ = std::move(scene);
    active_->setLive(true);
    // The new scene's first frame steps its own time, not the old scene's leftover.
    engine_.clock().dropFixedRemainder();
}

void SceneManager::closeAll() {
    active_.reset();
    persistent_.reset();
}

}  // namespace lumi
