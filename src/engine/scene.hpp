#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"

namespace lumi {

// One loaded scene: its root objects. A scene is built while not live (nothing is notified);
// when it goes live, its shown objects' scripts are created, then shown.
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool live() const { return live_; }
    Engine& engine() const { return engine_; }

    Object& create(std::string name, Object* parent = nullptr);
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    // "Root/child/grandchild"; nullptr if absent.
    Object* find(std::string_view path) const;

    template <typename T>
    void collect(std::vector<T*>& out, bool includeHidden = true) const {
        for (const auto& r : roots_) r->collectInChildren(out, includeHidden);
    }
    template <typename T>
    T* findComponent(bool includeHidden = false) const {
        std::vector<T*> all;
        collect(all, includeHidden);
        return all.empty() ? nullptr : all.front();
    }

private:
    friend class Engine;
    friend class Object;
    friend class SceneManager;
    void adopt(std::unique_ptr<Object> root);
    std::unique_ptr<Object> release(Object& root);
    void setLive(bool live);

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<Object>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

// A background load: the current scene keeps running until the new one is ready.
class SceneLoad {
public:
    const std::string& sceneName() const { return name_; }
    float progress() const { return progress_; }
    bool done() const { return done_; }

private:
    friend class SceneManager;
    std::string name_;
    float progress_ = 0.f;
    bool done_ = false;
    std::unique_ptr<Scene> staged;
};

}  // namespace lumi
