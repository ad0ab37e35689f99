#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene.hpp"

namespace lumi {

class Engine;
class Object;

// The scene registry (builders by name and build index), the loaded scene, the persistent
// scene of objects that survive scene changes, and the loads waiting for the end of a frame.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The build index of a scene is its order of registration.
    void registerScene(std::string name, SceneBuilder builder);
    int sceneCount() const { return static_cast<int>(defs_.size()); }
    const std::string& sceneName(int buildIndex) const { return defs_.at(buildIndex).name; }
    std::optional<int> sceneIndex(std::string_view name) const;
    // Replaces the loaded scene at the end of this frame. Unknown names are logged.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    // Builds the scene while the current one keeps running; it takes over once ready.
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    bool changePending() const { return pending_.has_value() || asyncLoad_ != nullptr; }

    Scene* activeScene() const { return active_.get(); }
    std::string activeSceneName() const { return active_ ? active_->name() : std::string(); }
    Scene& persistentScene() { return *persistent_; }
    // Moves the root of `object` to the persistent scene.
    void keepAcrossScenes(Object& object);
    // The active scene, then the persistent one.
    std::vector<Scene*> loadedScenes() const;
    // Where an object made without a parent goes: the scene a builder is building, else the
    // active one, else the persistent one.
    Scene& sceneForNewObjects() const;

    // Scene names are compared without regard to case ("GamePlay" is "gameplay").
    static bool sameSceneName(std::string_view a, std::string_view b);

    // End of the frame: a background load advances a step; a pending load switches scenes.
    void endOfFrame();
    // Frees every scene, the active one first.
    void closeAll();

private:
    struct SceneDef {
        std::string name;
        SceneBuilder builder;
    };
    std::unique_ptr<Scene> build(int index);
    void switchTo(std::unique_ptr<Scene> scene);

    Engine& engine_;
    std::vector<SceneDef> defs_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::optional<int> pending_;
    std::shared_ptr<SceneLoad> asyncLoad_;
    int asyncIndex_ = -1;
    Scene* building_ = nullptr;  // the scene whose builder runs now
};

}  // namespace lumi
