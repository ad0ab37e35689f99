#include "engine/engine.hpp"

#include <algorithm>

#include "engine/assert.hpp"
#include "engine/physics/world.hpp"
#include "engine/ref.hpp"

namespace lumi {

Engine::Engine(Log& log, std::unique_ptr<Prefs> prefs, EngineConfig config)
    : log_(log),
      prefs_(prefs ? std::move(prefs) : std::make_unique<Prefs>(log)),
      random_(config.seed),
      ui_(*this),
      screenSize_(config.screenSize),
      scheduler_(clock_, [this](ScriptId id) { return findScript(id); }),
      scenes_(*this) {
    physics_ = std::make_unique<PhysicsWorld>(*this);
}

Engine::~Engine() {
    shutdown();
}

void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    services_.shutdown();  // while the scenes and the store are still there
    prefs_->commit();
    // Scripts hear that they go, as with a scene change, so class-wide records are cleared.
    for (Scene* scene : loadedScenes()) {
        std::vector<Script*> dying;
        scene->collect(dying);
        for (Script* s : dying) s->detaching();
    }
    scheduler_.clear();
    scenes_.closeAll();
    // After the scenes: a script going away may still ask its service for something.
    services_.clear();
    physics_.reset();
    assets_.clear();
}

// --- the frame ---

void Engine::frame(float realDt) {
    if (shutDown_) return;
    LUMI_ASSERT(!inFrame_, "a frame was asked for while a frame runs");
    // Cleared on the way out too: a throwing assert handler may leave a frame half run.
    struct InFrame {
        bool& flag;
        explicit InFrame(bool& f) : flag(f) { flag = true; }
        ~InFrame() { flag = false; }
    } inFrame(inFrame_);
    const int steps = clock_.beginFrame(realDt);
    input_.beginFrame();
    ui_.dispatch(input_.pointerEvents());

    for (int i = 0; i < steps; ++i) physics_->step(Clock::kFixedStep);

    runScripts(false);
    services_.update(clock_.deltaTime());
    scheduler_.runDueCalls();
    scheduler_.runRoutines();
    runScripts(true);

    mixer_.advance(clock_.unscaledDeltaTime());
    endOfFrame();
    inFrame.flag = false;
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

void Engine::endOfFrame() {
    // Destroys first: they may be the very objects a scene switch would tear down anyway.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (ObjectId id : batch)
            if (Object* o = findById(id)) destroyNow(*o);
    }
    compactScripts();
    scenes_.endOfFrame();
    for (AudioSource* source : sources_) source->sync();
    if (prefs_->dirty()) prefs_->commit();
}

void Engine::compactScripts() {
    if (scriptHoles_ == 0) return;
    scriptHoles_ = 0;
    std::erase(scripts_, nullptr);
    for (std::size_t i = 0; i < scripts_.size(); ++i) scripts_[i]->slot_ = i;
}

void Engine::retire(Scene& old) {
    ui_.cancelAll();
    for (auto& root : old.roots()) root->destroyPending_ = true;
    std::vector<Script*> dying;
    old.collect(dying);
    for (Script* s : dying) s->detaching();
    scheduler_.dropScene(old);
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
void copyInto(const Object& from, Object& to) {
    to.tag = from.tag;
    to.layer = from.layer;
    to.localPosition = from.localPosition;
    to.localRotation = from.localRotation;
    to.localScale = from.localScale;
}
}  // namespace

Object& Engine::instantiate(const Object& original, Object* parent) {
    Object& copy = instantiateHidden(original, parent);
    copy.setShown(original.activeSelf());
    return copy;
}

Object& Engine::instantiateHidden(const Object& original, Object* parent) {
    // Without a parent: the scene being built, if a builder asks, else the active one.
    Scene& scene = parent ? *parent->scene() : scenes_.sceneForNewObjects();
    // Build the copy hidden, so that no script wakes before every component is there.
    Object& root = scene.create(original.name, parent);
    root.active_ = false;
    root.refreshShown(false);
    // The lists are kept for the next copy (a clone could copy again: this one takes them).
    CopyLists lists = std::move(copyLists_);
    lists.pairs.clear();
    lists.copies.clear();
    auto copyTree = [&](auto& self, const Object& from, Object& to) -> void {
        copyInto(from, to);
        lists.pairs.emplace_back(&from, &to);
        lists.copies.emplace_back(from.id(), &to);
        for (const auto& child : from.children()) {
            Object& c = scene.create(child->name, &to);
            c.active_ = child->activeSelf();
            self(self, *child, c);
        }
    };
    copyTree(copyTree, original, root);
    std::sort(lists.copies.begin(), lists.copies.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    {
        // The clones' Refs into the template point into the copy. A copy's components come
        // in the template's order, so a Ref's place on its object holds there too.
        detail::CopyScope scope(lists.copies);
        for (auto& [from, to] : lists.pairs) {
            to->components_.reserve(to->components_.size() + from->components().size());
            for (const auto& comp : from->components()) to->attach(comp->clone());
        }
    }
    copyLists_ = std::move(lists);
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
    std::vector<Script*> dying = std::move(dyingScratch_);  // kept for the next destroy
    dying.clear();
    object.collectInChildren(dying);
    for (Script* s : dying) s->detaching();
    for (Script* s : dying) {
        scheduler_.stop(s->scriptId());
        scheduler_.cancel(s->scriptId(), nullptr);
    }
    dyingScratch_ = std::move(dying);
    object.refreshShown(true);  // colliders and sources leave the world
    if (Object* p = object.parent()) {
        auto& siblings = p->children_;
        std::erase_if(siblings, [&](const auto& c) { return c.get() == &object; });
    } else {
        object.scene()->release(object).reset();
    }
}

void Engine::registerObject(Object& object) {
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
    scheduler_.forget(script.id_);
    // Its slot empties now and is squeezed out at the end of the frame: no search.
    if (script.slot_ < scripts_.size() && scripts_[script.slot_] == &script) {
        scripts_[script.slot_] = nullptr;
        ++scriptHoles_;
    }
}

void Engine::scriptCreated(Script& script) {
    script.slot_ = scripts_.size();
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

namespace detail {
ComponentLists& componentListsOf(const Component& component) {
    return component.engine().componentLists_;
}
}  // namespace detail

}  // namespace lumi
