#include "engine/engine.hpp"

#include <algorithm>
#include <cctype>

#include "engine/assert.hpp"
#include "engine/physics/world.hpp"

namespace lumi {

Engine::Engine(Log& log, std::unique_ptr<Prefs> prefs, EngineConfig config)
    : log_(log),
      prefs_(prefs ? std::move(prefs) : std::make_unique<Prefs>(log)),
      random_(config.seed),
      ui_(*this),
      screenSize_(config.screenSize) {
    physics_ = std::make_unique<PhysicsWorld>(*this);
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    persistent_->setLive(true);
}

Engine::~Engine() {
    shutdown();
}

void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    prefs_->commit();
    // Scripts hear that they go, as with a scene change, so class-wide records are cleared.
    for (Scene* scene : loadedScenes()) {
        std::vector<Script*> dying;
        scene->collect(dying);
        for (Script* s : dying) s->detaching();
    }
    calls_.clear();
    routines_.clear();
    active_.reset();
    persistent_.reset();
    physics_.reset();
    assets_.clear();
}

// --- the frame ---

void Engine::frame(float realDt) {
    if (shutDown_) return;
    inFrame_ = true;
    const int steps = clock_.beginFrame(realDt);
    input_.beginFrame();
    ui_.dispatch(input_.pointerEvents());

    for (int i = 0; i < steps; ++i) physics_->step(Clock::kFixedStep);

    runScripts(false);
    runDelayedCalls();
    runRoutines();
    runScripts(true);

    mixer_.advance(clock_.unscaledDeltaTime());
    endOfFrame();
    inFrame_ = false;
    if (renderer_) renderer_->render(*this);
}

void Engine::runFrames(int count, float dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) frame(dt);
}

void Engine::runSeconds(double seconds, float dt) {
    if (!(dt > 0.f)) {
        log_.info("runSeconds: a frame of {} s never gets anywhere; nothing run", dt);
        return;
    }
    const double end = clock_.unscaledTime() + seconds - 1e-9;
    while (clock_.unscaledTime() < end && !quitRequested_ && !shutDown_) frame(dt);
}

void Engine::runScripts(bool late) {
    // Scripts created during this pass join on the next frame.
    const std::size_t count = scripts_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Script* s = scripts_[i];
        if (!s || !s->active() || s->object().destroyPending()) continue;
        if (!late && !s->started_) {
            s->started_ = true;
            s->started();
            if (scripts_[i] != s || !s->active()) continue;
        }
        if (!s->started_) continue;
        if (late) {
            s->lateFrame();
        } else {
            s->frame();
        }
    }
}

void Engine::runDelayedCalls() {
    const double now = clock_.time();
    const long frameNo = clock_.frameCount();
    std::vector<DelayedCall> due;
    auto it = std::stable_partition(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return !(c.due <= now + 1e-9 && c.scheduledFrame < frameNo);
    });
    due.assign(std::make_move_iterator(it), std::make_move_iterator(calls_.end()));
    calls_.erase(it, calls_.end());
    std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const auto& c : due) {
        Script* s = findScript(c.script);
        if (!s || s->object().destroyPending()) continue;
        c.op->invoke(*s, {});
    }
}

void Engine::arm(RoutineSlot& slot) {
    Wait& w = slot.routine.wait();
    slot.kind = w.kind;
    slot.armedFrame = clock_.frameCount();
    switch (w.kind) {
        case Wait::Kind::Seconds:
            slot.due = clock_.time() + w.amount;
            break;
        case Wait::Kind::RealSeconds:
            slot.due = clock_.unscaledTime() + w.amount;
            break;
        case Wait::Kind::Frames:
            slot.due = static_cast<double>(slot.armedFrame) + w.amount;
            break;
        default:
            slot.due = 0.0;
            break;
    }
}

bool Engine::ready(const RoutineSlot& slot) const {
    const long frameNo = clock_.frameCount();
    if (frameNo <= slot.armedFrame) return false;  // never twice in the frame it was armed
    switch (slot.kind) {
        case Wait::Kind::None:
        case Wait::Kind::NextFrame:
            return true;
        case Wait::Kind::Frames:
            return static_cast<double>(frameNo) >= slot.due;
        case Wait::Kind::Seconds:
            return clock_.time() + 1e-9 >= slot.due;
        case Wait::Kind::RealSeconds:
            return clock_.unscaledTime() + 1e-9 >= slot.due;
        case Wait::Kind::Until: {
            auto& pred = const_cast<RoutineSlot&>(slot).routine.wait().predicate;
            return !pred || pred();
        }
    }
    return true;
}

void Engine::startRoutine(Script& script, Routine routine) {
    if (!routine.valid() || routine.done()) return;
    const Object& o = script.object();
    // A hidden object runs no routine, not even up to its first wait.
    if (!o.shown() || o.destroyPending()) return;
    if (!resumeRoutine(routine, script.scriptId()) || !o.shown() || o.destroyPending()) return;
    RoutineSlot slot{script.scriptId(), std::move(routine)};
    arm(slot);
    routines_.push_back(std::move(slot));
}

bool Engine::resumeRoutine(Routine& routine, ScriptId script) {
    auto stops = [&] {
        auto it = routineStops_.find(script);
        return it == routineStops_.end() ? 0 : it->second;
    };
    const std::uint64_t before = stops();
    routine.resume();
    return !routine.done() && stops() == before;
}

void Engine::stopRoutines(const Script& script) {
    ++routineStops_[script.scriptId()];
    for (auto& r : routines_)
        if (r.script == script.scriptId()) r.routine.reset();
}

void Engine::runRoutines() {
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (routines_[i].routine.done()) continue;
        Script* s = findScript(routines_[i].script);
        if (!s || !s->object().shown() || s->object().destroyPending()) {
            routines_[i].routine.reset();
            continue;
        }
        if (!ready(routines_[i])) continue;
        // Resuming may start routines and grow the vector: move the slot's routine out.
        Routine r = std::move(routines_[i].routine);
        if (resumeRoutine(r, s->scriptId())) {
            routines_[i].routine = std::move(r);
            arm(routines_[i]);
        }
    }
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.routine.done(); });
}

void Engine::scheduleCall(Script& script, const Operation& op, float seconds) {
    calls_.push_back({script.scriptId(), &op, clock_.time() + std::max(0.f, seconds),
                      clock_.frameCount(), ++callOrder_});
}

void Engine::cancelCalls(const Script& script, const Operation* op) {
    std::erase_if(calls_, [&](const DelayedCall& c) {
        return c.script == script.scriptId() && (!op || c.op == op);
    });
}

bool Engine::hasPendingCall(const Script& script, const Operation* op) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return c.script == script.scriptId() && (!op || c.op == op);
    });
}

void Engine::endOfFrame() {
    // Destroys first: they may be the very objects a scene switch would tear down anyway.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (ObjectId id : batch)
            if (Object* o = findById(id)) destroyNow(*o);
    }
    compactScripts();

    if (asyncLoad_) {
        if (!asyncLoad_->staged) {
            asyncLoad_->staged = build(asyncIndex_);
            asyncLoad_->progress_ = 0.9f;
        } else if (!pendingScene_) {
            auto load = std::move(asyncLoad_);
            switchTo(std::move(load->staged));
            load->progress_ = 1.f;
            load->done_ = true;
        }
    }
    if (pendingScene_) {
        const int index = *pendingScene_;
        pendingScene_.reset();
        asyncLoad_.reset();  // an immediate load wins over a background one
        switchTo(build(index));
    }
    for (AudioSource* source : sources_) source->sync();
    if (prefs_->dirty()) prefs_->commit();
}

void Engine::compactScripts() {
    std::erase(scripts_, nullptr);
}

std::unique_ptr<Scene> Engine::build(int index) {
    auto scene = std::make_unique<Scene>(*this, sceneDefs_[index].name, index);
    building_ = scene.get();
    sceneDefs_[index].builder(*scene);
    building_ = nullptr;
    return scene;
}

void Engine::switchTo(std::unique_ptr<Scene> scene) {
    if (active_) {
        // Everything of the old scene is told it is going, then freed.
        auto old = std::move(active_);
        ui_.cancelAll();
        for (auto& root : old->roots()) root->destroyPending_ = true;
        std::vector<Script*> dying;
        old->collect(dying);
        for (Script* s : dying) s->detaching();
        std::erase_if(calls_, [&](const DelayedCall& c) {
            Script* s = findScript(c.script);
            return !s || s->object().scene() == old.get();
        });
        for (auto& r : routines_) {
            Script* s = findScript(r.script);
            if (!s || s->object().scene() == old.get()) r.routine.reset();
        }
        std::erase_if(routines_, [](const RoutineSlot& s) { return s.routine.done(); });
        old.reset();
        compactScripts();
    }
    active_ = std::move(scene);
    active_->setLive(true);
}

// --- scenes ---

void Engine::registerScene(std::string name, SceneBuilder builder) {
    sceneDefs_.push_back({std::move(name), std::move(builder)});
}

std::optional<int> Engine::sceneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < sceneDefs_.size(); ++i)
        if (sameSceneName(sceneDefs_[i].name, name)) return static_cast<int>(i);
    return std::nullopt;
}

void Engine::loadScene(std::string_view name) {
    auto index = sceneIndex(name);
    if (!index) {
        log_.info("no scene named '{}' to load", name);
        return;
    }
    pendingScene_ = *index;
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        log_.info("no scene with build index {} to load", buildIndex);
        return;
    }
    pendingScene_ = buildIndex;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    auto index = sceneIndex(name);
    auto load = std::make_shared<SceneLoad>();
    load->name_ = std::string(name);
    if (!index) {
        log_.info("no scene named '{}' to load", name);
        load->done_ = true;  // nothing will come: callers waiting on it move on
        return load;
    }
    if (asyncLoad_) return asyncLoad_;  // one background load at a time
    load->name_ = sceneDefs_[*index].name;
    asyncLoad_ = load;
    asyncIndex_ = *index;
    return load;
}

void Engine::keepAcrossScenes(Object& object) {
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

bool Engine::sameSceneName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    if (persistent_) out.push_back(persistent_.get());
    return out;
}

// --- objects ---

Object* Engine::find(std::string_view path) const {
    for (Scene* s : loadedScenes())
        if (Object* o = s->find(path)) return o;
    return nullptr;
}

Object* Engine::findById(ObjectId id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
}

Script* Engine::findScript(ScriptId id) const {
    auto it = scriptsById_.find(id);
    return it == scriptsById_.end() ? nullptr : it->second;
}

std::vector<Script*> Engine::scriptsOfClass(std::string_view className) const {
    std::vector<Script*> out;
    for (Script* s : findAll<Script>(true))
        if (s->className() == className) out.push_back(s);
    std::stable_partition(out.begin(), out.end(), [](Script* s) { return s->object().shown(); });
    return out;
}

namespace {
void copyInto(const Object& from, Object& to, ObjectRemap& remap) {
    remap.add(&from, &to);
    to.tag = from.tag;
    to.layer = from.layer;
    to.localPosition = from.localPosition;
    to.localRotation = from.localRotation;
    to.localScale = from.localScale;
}
}  // namespace

Object& Engine::instantiate(const Object& original, Object* parent) {
    // Without a parent: the scene being built, if a builder asks, else the active one.
    Scene& scene = parent      ? *parent->scene()
                   : building_ ? *building_
                   : active_   ? *active_
                               : *persistent_;
    ObjectRemap remap;
    // Build the copy hidden, so that no script wakes before every reference is remapped.
    Object& root = scene.create(original.name, parent);
    root.active_ = false;
    root.refreshShown(false);
    std::vector<std::pair<const Object*, Object*>> pairs;
    std::function<void(const Object&, Object&)> copyTree = [&](const Object& from, Object& to) {
        copyInto(from, to, remap);
        pairs.emplace_back(&from, &to);
        for (const auto& child : from.children()) {
            Object& c = scene.create(child->name, &to);
            c.active_ = child->activeSelf();
            copyTree(*child, c);
        }
    };
    copyTree(original, root);
    for (auto& [from, to] : pairs)
        for (const auto& comp : from->components()) to->attach(comp->clone());
    for (auto& [from, to] : pairs)
        for (const auto& comp : to->components()) comp->remap(remap);
    root.setShown(original.activeSelf());
    return root;
}

Object& Engine::instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
    Object& copy = instantiate(original, parent);
    copy.setPosition(position);
    copy.setRotation(rotation);
    return copy;
}

void Engine::destroy(Object& object) {
    if (object.destroyPending_) return;
    pendingDestroy_.push_back(object.id());
    // Hidden at once in effect: it takes no further per-frame steps or notices.
    std::function<void(Object&)> mark = [&](Object& o) {
        o.destroyPending_ = true;
        for (auto& c : o.children_) mark(*c);
    };
    mark(object);
}

void Engine::destroyNow(Object& object) {
    std::vector<Script*> dying;
    object.collectInChildren(dying);
    for (Script* s : dying) s->detaching();
    for (Script* s : dying) {
        stopRoutines(*s);
        cancelCalls(*s, nullptr);
    }
    object.refreshShown(true);  // colliders and sources leave the world
    if (Object* p = object.parent()) {
        auto& siblings = p->children_;
        std::erase_if(siblings, [&](const auto& c) { return c.get() == &object; });
    } else {
        object.scene()->release(object).reset();
    }
}

void Engine::registerObject(Object& object) {
    object.id_ = ++nextObjectId_;
    objects_[object.id_] = &object;
}

void Engine::unregisterObject(Object& object) {
    objects_.erase(object.id_);
}

void Engine::registerScript(Script& script) {
    script.id_ = ++nextScriptId_;
    scriptsById_[script.id_] = &script;
}

void Engine::unregisterScript(Script& script) {
    scriptsById_.erase(script.id_);
    routineStops_.erase(script.id_);
    auto it = std::find(scripts_.begin(), scripts_.end(), &script);
    if (it != scripts_.end()) *it = nullptr;
}

void Engine::scriptCreated(Script& script) {
    scripts_.push_back(&script);
}

// --- application ---

void Engine::notifyPause(bool paused) {
    for (Script* s : findAll<Script>(false)) s->paused(paused);
    if (paused) prefs_->commit();
}

void Engine::notifyFocus(bool focused) {
    for (Script* s : findAll<Script>(false)) s->focused(focused);
    if (!focused) prefs_->commit();
}

void Engine::resetClassWide() {
    for (auto& r : resets_) r();
}

std::shared_ptr<Texture> Engine::renderToTexture(Camera& camera, int width, int height) {
    if (renderer_) return renderer_->renderToTexture(*this, camera, width, height);
    return std::make_shared<Texture>(width, height, camera.clearColor);
}

}  // namespace lumi
