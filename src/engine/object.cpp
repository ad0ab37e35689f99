/*
 * Keeps the object tree: who owns whom, which objects count as shown, where they stand in the
 * world and which components they carry. A parent owns its children and the scene owns the roots,
 * so moving an object hands its unique_ptr from one list to another. World poses are worked out
 * from the local values on each call, while the shown state is stored and pushed down the tree by
 * refreshShown after a change. Changes to the tree or to the shown state are reported to the
 * engine through treeChanged.
 */
#include "engine/object.hpp"

#include <algorithm>
#include <array>

#include "engine/assert.hpp"
#include "engine/engine.hpp"
#include "engine/ref.hpp"
#include "engine/scene.hpp"

namespace lumi {

Engine& Component::engine() const {
    return object_->engine();
}

Object::Object(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {
    const auto entry = ObjectTable::add(*this);
    id_ = entry.id;
    slot_ = entry.slot;
    scene.engine().registerObject(*this);
}

Object::~Object() {
    // Refs read empty before anything is torn down: a component's destructor that follows
    // one into this object finds nothing rather than half an object.
    ObjectTable::remove(slot_);
    // Components go first, while the hierarchy they may look at still stands.
    components_.clear();
    // Children unregister in their own destructors, so a whole subtree has left the engine before
    // its top does.
    children_.clear();
    if (scene_) {
        scene_->engine().unregisterObject(*this);
        scene_->engine().treeChanged();
    }
}

Engine& Object::engine() const {
    return scene_->engine();
}

bool Object::scene_live() const {
    return scene_ && scene_->live();
}

void Object::setShown(bool value) {
    if (active_ == value) return;
    active_ = value;
    refreshShown(true);
}

void Object::refreshShown(bool notify) {
    // The parent's stored state already covers all its ancestors, so one level is enough, provided
    // parents are refreshed before their children.
    const bool now = active_ && !destroyPending_ && (parent_ ? parent_->shown_ : scene_live());
    if (now != shown_) {
        // Stored before the notices go out, so a component that asks, or calls setShown in turn,
        // meets the new state.
        shown_ = now;
        if (scene_) scene_->engine().treeChanged();
        if (notify) {
            // Components may change the hierarchy from their notices: walk by index.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                components_[i]->shownChanged(now);
                if (shown_ != now) return;  // a notice flipped us back; that call handled it
            }
        }
    }
    // Notices may re-parent children: walk a snapshot (nothing is freed mid-frame), on the
    // stack unless the object has many.
    constexpr std::size_t kOnStack = 48;
    // Children are visited even when this object's own state stayed the same, and counted only now
    // because notices may have added or removed some.
    const std::size_t n = children_.size();
    std::array<Object*, kOnStack> onStack;
    std::vector<Object*> onHeap;
    Object** snapshot = onStack.data();
    if (n > kOnStack) {
        onHeap.resize(n);
        snapshot = onHeap.data();
    }
    for (std::size_t i = 0; i < n; ++i) snapshot[i] = children_[i].get();
    for (std::size_t i = 0; i < n; ++i)
        if (snapshot[i]->parent_ == this) snapshot[i]->refreshShown(notify);
}

Object& Object::addChild(std::string childName) {
    return scene_->create(std::move(childName), this);
}

void Object::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->setSceneRecursive(scene);
}

void Object::setParent(Object* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // A cycle would leave the walks up the parents without an end, and the subtree would own
    // itself.
    LUMI_ASSERT(newParent != this && !(newParent && newParent->isDescendantOf(*this)),
                "an object cannot become its own descendant");
    // Taken before the links change, since both walk up through the old parent.
    const Mat4 world = worldMatrix();
    const Quat worldRot = rotation();

    // Holds the object while it is in neither list; erasing its entry without moving it out first
    // would destroy it.
    std::unique_ptr<Object> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const auto& p) { return p.get() == this; });
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = scene_->release(*this);
    }
    parent_ = newParent;
    if (newParent) {
        // The whole subtree changes scene, as each object keeps its own scene pointer. With no new
        // parent the object becomes a root of the scene it is already in.
        if (newParent->scene_ != scene_) setSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(self));
    } else {
        scene_->adopt(std::move(self));
    }
    // Position and rotation are kept but localScale is not adjusted, so the world size can change.
    // A world position of (5, 0, 0) under an unturned, unscaled parent at (2, 0, 0) becomes local
    // (3, 0, 0).
    if (keepWorld) {
        localPosition =
            newParent ? Vec3(glm::inverse(newParent->worldMatrix()) * world[3]) : Vec3(world[3]);
        localRotation = newParent ? glm::inverse(newParent->rotation()) * worldRot : worldRot;
    }
    engine().treeChanged();
    // Comes last, so that components notified here see the final parent and pose.
    refreshShown(true);
}

std::size_t Object::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void Object::setSiblingIndex(std::size_t index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const std::size_t from = siblingIndex();
    // The index is the place after the move: in A B C D, moving A to 2 gives B C A D. Larger
    // values mean the end, and the list holds at least this object, so size() - 1 cannot wrap.
    index = std::min(index, list.size() - 1);
    auto self = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    if (index != from) engine().treeChanged();  // the interface draws in sibling order
}

Object* Object::findChild(std::string_view childName) const {
    for (const auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

// Takes one name per step: "a/b" looks up a, then b below it. Among siblings of the same name only
// the first is followed, and an empty path gives nullptr rather than this object.
Object* Object::find(std::string_view path) const {
    const Object* at = this;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        at = at->findChild(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Object*>(at == this ? nullptr : at);
}

std::string Object::path() const {
    return parent_ ? parent_->path() + "/" + name : name;
}

bool Object::isDescendantOf(const Object& other) const {
    for (const Object* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

Mat4 Object::localMatrix() const {
    // Scale applies first, then rotation, then translation, so an object's own scale does not move
    // its origin.
    Mat4 m = glm::translate(Mat4(1.f), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Mat4 Object::worldMatrix() const {
    return parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix();
}

Vec3 Object::position() const {
    return parent_ ? Vec3(parent_->worldMatrix() * Vec4(localPosition, 1.f)) : localPosition;
}

void Object::setPosition(Vec3 world) {
    localPosition = parent_ ? Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(world, 1.f)) : world;
}

Quat Object::rotation() const {
    // Multiplies the quaternions instead of reading the world matrix, where scale would be mixed
    // in.
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void Object::setRotation(Quat world) {
    localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

Vec3 Object::lossyScale() const {
    // Multiplies axis by axis and ignores rotation, so it is only approximate for a child turned
    // under an unevenly scaled parent.
    return parent_ ? parent_->lossyScale() * localScale : localScale;
}

void Object::lookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (glm::length(dir) < 1e-6f) return;
    const Vec3 f = glm::normalize(dir);
    Vec3 r = glm::cross(worldUp, f);
    // Looking along worldUp makes the cross product vanish, so another axis stands in: straight up
    // with the default gives cross(+z, +y) = -x.
    if (glm::length(r) < 1e-6f) r = glm::cross(kForward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    // The columns are where +x, +y and +z end up, so forward() then points at the target.
    setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

void Object::translate(Vec3 delta, bool worldSpace) {
    if (worldSpace) {
        setPosition(position() + delta);
    } else {
        // The delta follows the object's own axes but is in the parent's units: with a local yaw
        // of 90 degrees, +z moves it along the parent's +x.
        localPosition += localRotation * delta;
    }
}

void Object::rotate(Vec3 eulerDegrees, bool worldSpace) {
    const Quat q = quatFromEuler(eulerDegrees);
    if (worldSpace) {
        // A factor on the left turns about the world axes, one on the right about the object's
        // own. Normalizing keeps rounding from building up over many calls.
        setRotation(glm::normalize(q * rotation()));
    } else {
        localRotation = glm::normalize(localRotation * q);
    }
}

Vec3 Object::transformPoint(Vec3 local) const {
    return Vec3(worldMatrix() * Vec4(local, 1.f));
}

Vec3 Object::inverseTransformPoint(Vec3 world) const {
    return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.f));
}

void Object::attach(std::unique_ptr<Component> component) {
    // Set first, because engine() and the hooks below reach everything through the owner. The
    // reference stays good after the move, as only the pointer changes hands.
    component->object_ = this;
    Component& c = *component;
    components_.push_back(std::move(component));
    engine().treeChanged();
    if (auto* script = dynamic_cast<Script*>(&c)) engine().registerScript(*script);
    c.attached();
    // An object already shown will not change state, so a component added late gets its notice
    // here.
    if (shown_) c.shownChanged(true);
}

}  // namespace lumi
