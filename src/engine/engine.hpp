#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/asset_cache.hpp"
#include "engine/audio.hpp"
#include "engine/clock.hpp"
#include "engine/component_lists.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/render.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scheduler.hpp"
#include "engine/script.hpp"
#include "engine/service.hpp"
#include "engine/single_instances.hpp"
#include "engine/ui.hpp"

namespace lumi {

class PhysicsWorld;

struct EngineConfig {
    Vec2 screenSize{1920.f, 1080.f};
    std::uint64_t seed = 20261223;
};

// The engine: owns the clock, the store, input, audio and physics, the loaded scenes and
// every script's schedule, and runs them one frame at a time.
class Engine {
public:
    // `prefs` may be null: an in-memory store is made.
    Engine(Log& log, std::unique_ptr<Prefs> prefs, EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log& log() { return log_; }
    Prefs& prefs() { return *prefs_; }
    Clock& clock() { return clock_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Mixer& audio() { return mixer_; }
    UiSystem& ui() { return ui_; }
    PhysicsWorld& physics() { return *physics_; }
    RenderSettings& renderSettings() { return renderSettings_; }
    // Meshes, textures and data built once for this engine's scenes; dropped at shutdown.
    AssetCache& assets() { return assets_; }

    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }

    // --- the frame ---
    // Input snapshot, fixed steps, per-frame steps, due calls and routines, late per-frame
    // steps, end of frame (destroys, scene switch, store commit), render. A frame asked for
    // from inside a frame (a script running frames) is a programmer error.
    void frame(float realDt);
    void runFrames(int count, float dt);
    void runSeconds(double seconds, float dt);

    // --- scenes (the scene manager's; kept here for the scripts) ---
    SceneManager& scenes() { return scenes_; }
    void registerScene(std::string name, SceneBuilder builder) {
        scenes_.registerScene(std::move(name), std::move(builder));
    }
    int sceneCount() const { return scenes_.sceneCount(); }
    const std::string& sceneName(int buildIndex) const { return scenes_.sceneName(buildIndex); }
    std::optional<int> sceneIndex(std::string_view name) const { return scenes_.sceneIndex(name); }
    void loadScene(std::string_view name) { scenes_.loadScene(name); }
    void loadScene(int buildIndex) { scenes_.loadScene(buildIndex); }
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name) {
        return scenes_.loadSceneAsync(name);
    }
    Scene* activeScene() const { return scenes_.activeScene(); }
    std::string activeSceneName() const { return scenes_.activeSceneName(); }
    bool sceneChangePending() const { return scenes_.changePending(); }
    // Delayed calls waiting for their time, of every script.
    std::size_t pendingCalls() const { return scheduler_.pendingCalls(); }
    Scene& persistentScene() { return scenes_.persistentScene(); }
    void keepAcrossScenes(Object& object) { scenes_.keepAcrossScenes(object); }
    static bool sameSceneName(std::string_view a, std::string_view b) {
        return SceneManager::sameSceneName(a, b);
    }

    // --- objects ---
    // "Root/child" in the active scene, then in the persistent one.
    Object* find(std::string_view path) const;
    Object* findById(ObjectId id) const;
    Script* findScript(ScriptId id) const;
    Object& instantiate(const Object& original, Object* parent = nullptr);
    // A copy left hidden (its own shown flag off), so that none of its scripts wakes before
    // the caller has placed it and shows it.
    Object& instantiateHidden(const Object& original, Object* parent = nullptr);
    Object& instantiate(const Object& original, Vec3 position, Quat rotation,
                        Object* parent = nullptr);
    // Destroyed at the end of the frame, with its children.
    void destroy(Object& object);
    template <typename T>
    std::vector<T*> findAll(bool includeHidden = false) const {
        std::vector<T*> out;
        for (Scene* s : loadedScenes()) s->collect(out, includeHidden);
        return out;
    }
    template <typename T>
    T* findFirst(bool includeHidden = false) const {
        auto all = findAll<T>(includeHidden);
        return all.empty() ? nullptr : all.front();
    }
    std::vector<Script*> scriptsOfClass(std::string_view className) const;
    // The live components of the kinds that keep a list (Listed<>), without a tree walk.
    const ComponentLists& componentLists() const { return componentLists_; }
    // Changes whenever an object is shown or hidden, moves to another parent, gains a
    // component or is freed: what is worked out from the tree is kept while it holds.
    std::uint64_t treeVersion() const { return treeVersion_; }
    void treeChanged() { ++treeVersion_; }
    std::vector<Scene*> loadedScenes() const { return scenes_.loadedScenes(); }

    // --- application ---
    void notifyPause(bool paused);
    void notifyFocus(bool focused);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Commits the store and tears down the scenes; the engine runs no frame afterwards.
    void shutdown();
    int targetFrameRate = 60;
    int vsyncCount = 1;
    std::string platform = "desktop";

    void setRenderer(RenderBackend* backend) { renderer_ = backend; }
    RenderBackend* renderer() const { return renderer_; }
    // Draws `camera` into a texture; without a backend, the camera's clear colour.
    std::shared_ptr<Texture> renderToTexture(Camera& camera, int width, int height);

    // --- platform services, owned by the engine and looked up by type ---
    // `addService(std::make_unique<Browser>(…))`, or `addService<Analytics>(…)` to be found
    // under an interface. Updated each frame after the scripts' per-frame steps; shut down
    // and destroyed (last added first) when the engine shuts down.
    template <typename Key = void, typename U>
    U& addService(std::unique_ptr<U> service) {
        return services_.add<Key>(std::move(service));
    }
    // Swaps in `service` (null: none) and hands back the one it replaces.
    template <typename T>
    std::unique_ptr<T> replaceService(std::unique_ptr<T> service) {
        return services_.replace<T>(std::move(service));
    }
    template <typename T>
    T* service() const {
        return services_.get<T>();
    }
    // Lends something that is not a service (the app, a front end's gamepad) to be looked up
    // the same way; null withdraws it.
    template <typename T>
    void provide(T* borrowed) {
        services_.lend(borrowed);
    }
    // The game's single instances of this engine.
    SingleInstances& instances() { return instances_; }

    // Class-wide values: each class registers how to reset its own, so a new run of the
    // game (or a test) starts from the initial values.
    void addReset(std::function<void()> reset) { resets_.push_back(std::move(reset)); }
    void resetClassWide();

private:
    // The engine's own hooks, for the parts that come and go as the game runs.
    friend class Object;
    friend class Script;
    friend class AudioSource;
    friend class SceneManager;
    friend ComponentLists& detail::componentListsOf(const Component&);
    void registerObject(Object& object);
    void unregisterObject(Object& object);
    void registerScript(Script& script);
    void unregisterScript(Script& script);
    void scriptCreated(Script& script);
    std::uint64_t nextSourceId() { return ++sourceIds_; }
    void registerSource(AudioSource& source) { sources_.push_back(&source); }
    void unregisterSource(AudioSource& source) { std::erase(sources_, &source); }
    Scheduler& scheduler() { return scheduler_; }
    // Everything of `old`, a scene about to be freed, is told it goes and loses its schedule.
    void retire(Scene& old);

    void runScripts(bool late);
    void endOfFrame();
    void destroyNow(Object& object);
    void compactScripts();

    Log& log_;
    std::unique_ptr<Prefs> prefs_;
    Clock clock_;
    Input input_;
    Random random_;
    Mixer mixer_;
    UiSystem ui_;
    RenderSettings renderSettings_;
    AssetCache assets_;
    std::unique_ptr<PhysicsWorld> physics_;
    Vec2 screenSize_;

    std::unordered_map<ObjectId, Object*> objects_;
    std::unordered_map<ScriptId, Script*> scriptsById_;
    std::vector<Script*> scripts_;  // in creation order; null where destroyed
    std::size_t scriptHoles_ = 0;   // nulls in `scripts_`, squeezed out at the end of a frame
    // Ids, not pointers: an object may go with its scene before its turn comes.
    std::vector<ObjectId> pendingDestroy_;
    std::vector<AudioSource*> sources_;
    std::vector<std::function<void()>> resets_;
    // Lists kept between copies and destroys: a coin burst makes and drops dozens a second.
    struct CopyLists {
        std::vector<std::pair<const Object*, Object*>> pairs;  // template object, its copy
        std::vector<std::pair<ObjectId, Object*>> copies;      // sorted by the template's id
    };
    CopyLists copyLists_;
    std::vector<Script*> dyingScratch_;
    ComponentLists componentLists_;  // before the scenes: their components leave it as they go
    std::uint64_t treeVersion_ = 0;  // likewise: their objects change it as they go
    ServiceRegistry services_;
    SingleInstances instances_{*this};
    Scheduler scheduler_;
    SceneManager scenes_;  // last: its scenes go before anything they reach
    ScriptId nextScriptId_ = 0;
    std::uint64_t sourceIds_ = 0;
    RenderBackend* renderer_ = nullptr;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    bool shutDown_ = false;
};

}  // namespace lumi
