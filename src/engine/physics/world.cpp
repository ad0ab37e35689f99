/*
 * Mirrors the scene's physics components in a Bullet world, steps it, turns its contacts into
 * script notices and answers ray and sweep queries. Components that join are only listed; sync()
 * then decides which body each collider belongs to and rebuilds or moves the bodies whose settings
 * or poses changed. step() syncs, runs the listeners, applies drag and wheel forces, lets Bullet
 * integrate, writes dynamic poses back to the objects and sends the notices last. Queries sync
 * too, so they see components that joined since the last step. A BodyHandle ties a Bullet body,
 * through its user pointer, to the components it came from, and its serial number identifies it in
 * the list of touching pairs.
 */
#include "engine/physics/world.hpp"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/physics/world_impl.hpp"
#include "engine/render.hpp"

namespace lumi {

namespace {

// Broadphase groups. Static and kinematic solids never meet each other (no notices between
// them); triggers that ride with something moving also meet static solids.
enum Group : int {
    // Bullet's default filter pairs two bodies when each one's group is in the other's mask, so a
    // change to one mask needs the matching change on the other side.
    kDynamic = 1,
    kStatic = 2,
    kKinematic = 4,
    kStaticTrigger = 8,
    kMovingTrigger = 16,
};
constexpr int kAllGroups = kDynamic | kStatic | kKinematic | kStaticTrigger | kMovingTrigger;

constexpr float kContactBegins = 0.01f;  // a solid pair starts touching this close
// Entering needs a real overlap, below 0, while leaving needs a gap of 0.01. In between a pair
// keeps its state, so a body resting on the edge does not flicker in and out.
constexpr float kTriggerStays = 0.01f;   // a trigger overlap ends past this gap
constexpr float kFriction = 0.6f;

// Records local poses from the object up to, but not including, `stop`. For a compound's part that
// is the body's object, so moving the whole body leaves the chain equal and only a shift within
// the body shows.
void readChain(const Object& object, PoseChain& out, const Object* stop = nullptr) {
    out.clear();
    for (const Object* o = &object; o && o != stop; o = o->parent()) out.push_back(poseOf(*o));
}

// Equal values, their bytes checked first: most poses and shapes never change, and comparing
// bytes takes a few instructions where ten float compares take forty. (Equal bits of a NaN
// count as unchanged.)
template <class T>
bool unchanged(const T& a, const T& b) {
    // The second comparison is still needed: 0 and -0 differ in their bytes yet are equal, and
    // should not cause a rebuild.
    return std::memcmp(&a, &b, sizeof(T)) == 0 || a == b;
}

bool chainChanged(const Object& object, const PoseChain& chain, const Object* stop = nullptr) {
    std::size_t i = 0;
    for (const Object* o = &object; o && o != stop; o = o->parent(), ++i) {
        // More parents than were recorded; this also keeps the index below in range.
        if (i >= chain.size()) return true;
        const LocalPose& p = chain[i];
        if (p.position != o->localPosition || p.rotation != o->localRotation ||
            p.scale != o->localScale)
            return true;
    }
    // Fewer parents than recorded: all that were compared matched, but the object has lost one.
    return i != chain.size();
}

struct Decomposed {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

Decomposed decompose(const Mat4& m) {
    Decomposed d;
    // Translation is the fourth column, and scale is the length of each of the first three. A
    // first column of (0, 0, -2) gives a scale of 2 and an axis of (0, 0, -1).
    d.position = Vec3(m[3]);
    Vec3 cols[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    for (int i = 0; i < 3; ++i) {
        const float len = glm::length(cols[i]);
        d.scale[i] = len;
        cols[i] = len > 1e-8f ? cols[i] / len : Vec3(0.f);
    }
    // An axis squashed to nothing has no direction left, so the rotation falls back to identity
    // instead of being read from a degenerate matrix.
    if (d.scale.x <= 1e-8f || d.scale.y <= 1e-8f || d.scale.z <= 1e-8f) {
        d.rotation = Quat(1.f, 0.f, 0.f, 0.f);
    } else {
        d.rotation = glm::normalize(glm::quat_cast(glm::mat3(cols[0], cols[1], cols[2])));
    }
    // Scales later multiply shape sizes, so a scale of 0 is raised to 1e-4 to leave them some
    // extent.
    d.scale = glm::max(glm::abs(d.scale), Vec3(1e-4f));
    return d;
}

btTransform transformOf(Vec3 position, Quat rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

bool sameVec(Vec3 a, Vec3 b) {
    // Scales worked out along different routes can differ by rounding; an exact comparison would
    // rebuild shapes over such noise.
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-6f)));
}

// Wheel rays: the closest solid that is not the car itself.
class WheelRays : public btVehicleRaycaster {
public:
    WheelRays(PhysicsWorld::Impl& impl, const BodyHandle& self) : impl_(impl), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        // Passes the car's own handle so that a wheel cannot land on its chassis, which the ray
        // starts in or near.
        auto hit = impl_.wheelRay(toVec(from), toVec(to), self_);
        if (!hit) return nullptr;
        const float length = (to - from).length();
        result.m_hitPointInWorld = toBt(hit->point);
        result.m_hitNormalInWorld = toBt(hit->normal);
        // Bullet wants the hit as a fraction of the ray: 0.4 along a ray of 0.8 is 0.5.
        result.m_distFraction = length > 0.f ? hit->distance / length : 0.f;
        // Bullet's vehicle only tests this pointer for null to know whether the wheel has ground.
        return hit->collider;
    }

private:
    PhysicsWorld::Impl& impl_;
    const BodyHandle& self_;
};

}  // namespace

BodyHandle* handleOf(const btCollisionObject* object) {
    return object ? static_cast<BodyHandle*>(object->getUserPointer()) : nullptr;
}

Object* BodyHandle::bodyObject() const {
    // The object that stands for the body in notices and results: the rigid body's own, or for a
    // trigger riding on one its owner's, or else the collider's.
    if (rigid) return object;
    if (owner) return &owner->object();
    return object;
}

Collider* BodyHandle::part(int index) const {
    // A body made for one collider ignores the index. In a compound the index is the child's
    // number, which matches `parts` because buildCompound adds one child per part; Bullet's -1 for
    // no child gives null.
    if (single) return single;
    if (index >= 0 && index < static_cast<int>(parts.size())) return parts[index];
    return nullptr;
}

// --- the world ---

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
    world.setGravity(btVector3(0.f, -9.81f, 0.f));
    // Static bodies only move when their object does; their boxes are refreshed then.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    while (!bodies.empty()) destroyBody(*bodies.back());
    // Components may outlive the world. With their links cleared, their destructors see themselves
    // as unregistered and do not call back into it.
    for (Collider* c : colliders) c->link_ = {};
    for (RigidBody* r : rigids) r->link_ = {};
    for (RaycastVehicle* v : vehicles) v->link_ = {};
}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) {
    impl_->step(dt);
}
long PhysicsWorld::stepCount() const {
    return impl_->steps;
}
std::uint64_t PhysicsWorld::poseHash() const {
    return impl_->poseHash();
}
void PhysicsWorld::setPoseTrace(std::function<void(std::uint64_t)> trace) {
    impl_->poseTrace = std::move(trace);
}
Vec3 PhysicsWorld::gravity() const {
    return toVec(impl_->world.getGravity());
}
void PhysicsWorld::setGravity(Vec3 g) {
    impl_->world.setGravity(toBt(g));
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggers triggers,
                                            QueryPoses poses) {
    const float len = glm::length(direction);
    // A direction with no length cannot be normalised. Writing the distance test as a negation
    // also turns away a NaN.
    if (len < 1e-8f || !(maxDistance > 0.f)) return std::nullopt;
    // Without current poses, newly joined components still get bodies, but moved objects are met
    // where they were last synced.
    impl_->sync(poses == QueryPoses::Current);
    // The direction's length does not matter: (0, 0, 2) with a maximum distance of 10 ends 10
    // units away.
    return impl_->ray(origin, origin + direction / len * maxDistance, layerMask,
                      triggers == QueryTriggers::Hit, nullptr);
}

void PhysicsWorld::raycasts(std::span<const Ray> rays, std::span<std::optional<RayHit>> hits,
                            std::uint32_t layerMask, QueryTriggers triggers, QueryPoses poses) {
    // One sync serves the whole batch, so all its rays see the same poses.
    impl_->sync(poses == QueryPoses::Current);
    impl_->rays(rays, hits, layerMask, triggers == QueryTriggers::Hit);
}

std::optional<RayHit> PhysicsWorld::sphereCast(Vec3 origin, Vec3 direction, float radius,
                                               float maxDistance, const Object* ignore,
                                               std::uint32_t layerMask, QueryPoses poses) {
    const float len = glm::length(direction);
    if (len < 1e-8f || !(maxDistance > 0.f)) return std::nullopt;
    impl_->sync(poses == QueryPoses::Current);
    return impl_->sweepSphere(radius, origin, origin + direction / len * maxDistance, ignore,
                              layerMask);
}

std::vector<ColliderShape> PhysicsWorld::colliders() {
    impl_->sync();
    return impl_->shapes();
}

std::vector<ColliderShape> PhysicsWorld::colliders(std::span<const Object* const> under) {
    impl_->sync();
    // Has to be caught here, because Impl::shapes takes an empty span to mean no filter and would
    // return the colliders of the whole world.
    if (under.empty()) return {};
    return impl_->shapes(under);
}

void PhysicsWorld::addStepListener(StepListener& listener, int order) {
    // Adding a listener again moves it to its new order instead of running it twice. Lower orders
    // run first, and equal ones in the order they joined.
    removeStepListener(listener);
    impl_->listeners.push_back({&listener, order, ++impl_->listenerSeq});
    std::stable_sort(impl_->listeners.begin(), impl_->listeners.end(),
                     [](const Impl::Listener& a, const Impl::Listener& b) {
                         return a.order != b.order ? a.order < b.order : a.seq < b.seq;
                     });
}

void PhysicsWorld::removeStepListener(StepListener& listener) {
    std::erase_if(impl_->listeners,
                  [&](const Impl::Listener& l) { return l.listener == &listener; });
}

void PhysicsWorld::add(Collider& c) {
    impl_->addCollider(c);
}
void PhysicsWorld::remove(Collider& c) {
    impl_->removeCollider(c);
}
void PhysicsWorld::add(RigidBody& b) {
    impl_->addRigid(b);
}
void PhysicsWorld::remove(RigidBody& b) {
    impl_->removeRigid(b);
}
void PhysicsWorld::add(RaycastVehicle& v) {
    impl_->addVehicle(v);
}
void PhysicsWorld::remove(RaycastVehicle& v) {
    impl_->removeVehicle(v);
}

// --- registration: joining is picked up at the next sync; leaving is at once ---

void PhysicsWorld::Impl::addCollider(Collider& c) {
    // Keeps the list free of duplicates. No body is made yet, so until the next sync the collider
    // has no handle and queries cannot meet it.
    if (c.link_.registered) return;
    c.link_.registered = true;
    colliders.push_back(&c);
    dirty = true;
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
    if (!c.link_.registered) return;
    c.link_.registered = false;
    std::erase(colliders, &c);
    // A collider with its own body takes that body with it. One that was part of a compound has
    // the compound rebuilt from the remaining parts, and a rigid body that loses its last part
    // lives on with an empty compound.
    if (BodyHandle* h = c.link_.handle) {
        c.link_.handle = nullptr;
        if (h->single == &c) {
            destroyBody(*h);
        } else {
            std::erase(h->parts, &c);
            buildCompound(*h);  // never leave a shape for a collider that is gone
        }
    }
    dirty = true;
}

void PhysicsWorld::Impl::addRigid(RigidBody& rb) {
    if (rb.link_.registered) return;
    rb.link_.registered = true;
    rigids.push_back(&rb);
    dirty = true;
}

void PhysicsWorld::Impl::removeRigid(RigidBody& rb) {
    if (!rb.link_.registered) return;
    rb.link_.registered = false;
    std::erase(rigids, &rb);
    if (BodyHandle* h = rb.link_.handle) {
        // Read before the body is destroyed, so that showing the component again gives the new
        // body the same motion.
        rb.velocity_ = toVec(h->body->getLinearVelocity());
        rb.angularVelocity_ = toVec(h->body->getAngularVelocity());
        destroyBody(*h);
    }
    // Triggers that rode with it are rebuilt as their own.
    for (auto& b : bodies)
        if (b->owner == &rb) b->owner = nullptr;
    // destroyBody has cleared the handles of the solid parts. The next reassign gives them to a
    // rigid body further up, if there is one, or makes them bodies of their own.
    dirty = true;
}

void PhysicsWorld::Impl::addVehicle(RaycastVehicle& v) {
    if (v.link_.registered) return;
    v.link_.registered = true;
    vehicles.push_back(&v);
    dirty = true;
}

void PhysicsWorld::Impl::removeVehicle(RaycastVehicle& v) {
    if (!v.link_.registered) return;
    v.link_.registered = false;
    std::erase(vehicles, &v);
    if (BodyHandle* h = v.link_.handle) destroyVehicle(*h);
    // The dirty flag stays as it was, since losing a vehicle changes no collider's body.
    v.link_.handle = nullptr;
}

// --- bodies ---

BodyHandle& PhysicsWorld::Impl::createBody() {
    auto owned = std::make_unique<BodyHandle>();
    // Serials rise and are not reused, so a pair of them stays unambiguous after a body is gone,
    // where an address could come back as another body. Since new bodies go to the back, the list
    // is also in serial order.
    owned->serial = ++nextSerial;
    bodies.push_back(std::move(owned));
    return *bodies.back();
}

void PhysicsWorld::Impl::destroyBody(BodyHandle& b) {
    // The vehicle goes first because it points at the Bullet body, and the body leaves the world
    // before its memory is freed.
    destroyVehicle(b);
    removeFromWorld(b);
    // Forgets the body's pairs, so no Left notice follows for a body that was destroyed. Erasing
    // keeps the rest in order for the binary search in collectEvents.
    std::erase_if(touching, [&](const Touch& t) { return t.a == b.serial || t.b == b.serial; });
    releaseNode(b.node);
    b.node = -1;
    // Clears a link only while it still points here, since a component may have been given another
    // body already.
    if (b.rigid && b.rigid->link_.handle == &b) b.rigid->link_.handle = nullptr;
    if (b.single && b.single->link_.handle == &b) b.single->link_.handle = nullptr;
    for (Collider* c : b.parts)
        if (c->link_.handle == &b) c->link_.handle = nullptr;
    // Frees `b` itself, so the reference must not be used after this line.
    std::erase_if(bodies, [&](const auto& p) { return p.get() == &b; });
}

void PhysicsWorld::Impl::addToWorld(BodyHandle& b) {
    if (b.body->isInWorld()) return;
    // Bullet takes group and mask at the moment of adding. Changing them later means removing the
    // body and adding it again, as both build methods do.
    world.addRigidBody(b.body.get(), b.group, b.mask);
}

void PhysicsWorld::Impl::removeFromWorld(BodyHandle& b) {
    if (b.body && b.body->isInWorld()) world.removeRigidBody(b.body.get());
}

// Builds one collider's shape at the given scale, or returns null when a mesh yields no triangles;
// both callers then put in an empty shape. Callers ask for `convex` for anything that may move,
// since Bullet's triangle mesh shape is for static use.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(const Collider& c, Vec3 scale,
                                                                bool convex, BodyHandle& b) {
    const ShapeParams p = c.params();
    switch (p.type) {
        case ShapeType::Box: {
            // Bullet takes half extents: a size of 2 at scale 3 gives 3. The floor keeps a flat
            // box from having no thickness at all.
            const Vec3 half = glm::max(glm::abs(p.size * scale) * 0.5f, Vec3(1e-3f));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // The margin lies inside the box's size, so it has to shrink with thin boxes: the
            // smallest half extent of 0.05 gives 0.01 instead of 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ShapeType::Sphere:
            // A sphere cannot be stretched, so the largest axis decides: a radius of 0.5 at scale
            // (1, 2, 1) becomes 1.
            return std::make_unique<btSphereShape>(
                std::max(1e-3f, std::abs(p.radius) * std::max({scale.x, scale.y, scale.z})));
        case ShapeType::Capsule: {
            const int axis = std::clamp(p.direction, 0, 2);
            // The two axes across the capsule: for axis 1 these are 2 and 0. The larger scale sets
            // the radius, as the cross-section has to stay round.
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float r = std::max(1e-3f, std::abs(p.radius) * across);
            // Bullet wants the length without the caps: a height of 2 with a radius of 0.5 leaves
            // 1. A height shorter than both caps leaves 0, which is a sphere.
            const float cylinder = std::max(0.f, std::abs(p.height) * scale[axis] - 2.f * r);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case ShapeType::Mesh: {
            const auto& mc = static_cast<const MeshCollider&>(c);
            const Mesh* mesh = mc.mesh.get();
            if (!mesh || mesh->positions.size() < 3) {
                engine.log().info("physics: mesh collider on '{}' has no triangles",
                                  c.object().name);
                return nullptr;
            }
            if (convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                // `false` puts off the bounding box update, which is then done once after the last
                // point instead of for each.
                for (Vec3 v : mesh->positions) hull->addPoint(toBt(v * scale), false);
                hull->recalcLocalAabb();
                return hull;
            }
            auto tris = std::make_unique<btTriangleMesh>();
            const auto& pos = mesh->positions;
            auto vertex = [&](std::uint32_t i) { return toBt(pos[i] * scale); };
            if (!mesh->indices.empty()) {
                // Stops before an incomplete last triangle: 7 indices make two triangles and the
                // seventh is ignored.
                for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                    const auto i0 = mesh->indices[i], i1 = mesh->indices[i + 1],
                               i2 = mesh->indices[i + 2];
                    // A triangle with an index past the positions is dropped by itself, and the
                    // rest of the mesh still collides.
                    if (i0 >= pos.size() || i1 >= pos.size() || i2 >= pos.size()) continue;
                    tris->addTriangle(vertex(i0), vertex(i1), vertex(i2));
                }
            } else {
                // Without indices, each three positions in a row are one triangle.
                for (std::uint32_t i = 0; i + 2 < pos.size(); i += 3)
                    tris->addTriangle(vertex(i), vertex(i + 1), vertex(i + 2));
            }
            if (tris->getNumTriangles() == 0) {
                engine.log().info("physics: mesh collider on '{}' has bad indices",
                                  c.object().name);
                return nullptr;
            }
            // The shape reads the triangle data in place without owning it, so the handle keeps
            // that data alive in `meshes`.
            auto shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
            b.meshes.push_back(std::move(tris));
            return shape;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::buildSingle(BodyHandle& b) {
    // Bullet sorts a body by its flags, group and mask when it is added, so it is taken out while
    // they change and added again at the end. The btRigidBody and the serial survive a rebuild,
    // and with them the pairs it is touching.
    removeFromWorld(b);
    const Decomposed d = decompose(b.object->worldMatrix());
    b.meshes.clear();
    // The built values are what syncBody compares against to decide whether the next change needs
    // a rebuild or just a move.
    b.builtScale = d.scale;
    b.builtParams = {b.single->params()};
    auto shape = makeShape(*b.single, d.scale, b.kind != BodyKind::Static, b);
    // A mesh that gave no shape still gets a body. Since its params are recorded as built, it is
    // not tried and logged again each sync, but a new mesh or version is.
    if (!shape) shape = std::make_unique<btEmptyShape>();
    if (!b.body) {
        // A mass of 0 makes the body immovable for Bullet. There is no motion state: poses go
        // straight to and from the world transform.
        btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape.get());
        info.m_friction = kFriction;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
    } else {
        b.body->setCollisionShape(shape.get());
    }
    b.shape = std::move(shape);
    // Old kind and trigger bits are cleared first, so that a reused body does not keep what it was
    // before.
    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kind == BodyKind::Kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // It is moved by its object and not by forces, so Bullet must not put it to sleep for
        // seeming to rest.
        b.body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    // Overlaps still produce contacts for collectEvents, but push nothing.
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(flags);
    // Placed while outside the world, so the interpolation pose is set as well. Otherwise a
    // kinematic body would seem to have shot across from its old pose in the first step.
    placeFromObject(b);
    addToWorld(b);
}

void PhysicsWorld::Impl::buildCompound(BodyHandle& b) {
    // Builds all parts afresh into one shape whose origin is the centre of mass, as Bullet
    // requires of a body. The Bullet body itself is kept if there is one.
    removeFromWorld(b);
    RigidBody& rb = *b.rigid;
    const Decomposed d = decompose(b.object->worldMatrix());
    b.builtScale = d.scale;
    b.comOffset = rb.centreOfMass * d.scale;
    // The body's frame has position and rotation but no scale. Scale therefore stays in `rel` and
    // ends up in the parts' offsets and sizes: a part at local 1 under a scale of 2 sits at 2.
    const Mat4 inverseBody =
        glm::inverse(glm::translate(Mat4(1.f), d.position) * glm::mat4_cast(d.rotation));

    auto compound = std::make_unique<btCompoundShape>(false);
    std::vector<std::unique_ptr<btCollisionShape>> children;
    b.meshes.clear();
    b.builtParams.clear();
    b.partChains.clear();
    for (Collider* c : b.parts) {
        const Mat4 rel = inverseBody * c->object().worldMatrix();
        const Decomposed r = decompose(rel);
        const Vec3 centre = Vec3(rel * Vec4(c->centre, 1.f));
        auto shape = makeShape(*c, r.scale, true, b);
        // An empty shape rather than none, so that child numbers keep matching `parts`.
        if (!shape) shape = std::make_unique<btEmptyShape>();
        // Subtracting the offset moves the parts so that the centre of mass lies at the shape's
        // origin.
        compound->addChildShape(transformOf(centre - b.comOffset, r.rotation), shape.get());
        children.push_back(std::move(shape));
        b.builtParams.push_back(c->params());
        b.partChains.emplace_back();
        readChain(c->object(), b.partChains.back(), b.object);
    }
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, compound.get());
        info.m_friction = kFriction;
        info.m_linearDamping = 0.f;  // drag is ours
        info.m_angularDamping = 0.f;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        // Only a new body takes the cached velocities; a rebuilt one is already moving and keeps
        // its own.
        b.body->setLinearVelocity(toBt(rb.velocity_));
        b.body->setAngularVelocity(toBt(rb.angularVelocity_));
    } else {
        b.body->setCollisionShape(compound.get());
    }
    b.shape = std::move(compound);  // the old children go only after the new shape is in
    b.childShapes = std::move(children);
    // Needs the new shape, from which it computes inertia, and has to come before addToWorld,
    // which reads the group and mask it sets.
    applyRigidSettings(b);
    placeFromObject(b);
    addToWorld(b);
}

void PhysicsWorld::Impl::applyRigidSettings(BodyHandle& b) {
    RigidBody& rb = *b.rigid;
    // Copies of the settings as applied. syncBody compares them with the component's public
    // fields, which can change without any call.
    b.kind = rb.kind;
    b.builtMass = rb.mass;
    b.builtGravity = rb.useGravity;
    b.builtLinearFactor = rb.linearFactor;
    b.builtAngularFactor = rb.angularFactor;
    b.builtCom = rb.centreOfMass;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    int rbFlags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (rb.kind == BodyKind::Dynamic) {
        // Bullet reads a mass of 0 as immovable, so a dynamic body without a positive mass gets 1.
        const float mass = rb.mass > 0.f ? rb.mass : 1.f;
        btVector3 inertia(0.f, 0.f, 0.f);
        // The cast holds because a rigid body's shape is set in buildCompound alone, also when it
        // has no parts.
        if (static_cast<btCompoundShape*>(b.shape.get())->getNumChildShapes() > 0) {
            b.shape->calculateLocalInertia(mass, inertia);
        } else {
            // An empty compound has no extent to compute inertia from. This gives 0.4 per unit of
            // mass, 4 on each axis for a mass of 10, so that the body can still be turned.
            inertia = btVector3(mass, mass, mass) * 0.4f;
        }
        body.setMassProps(mass, inertia);
        // Dynamic bodies stay awake too, so forces given between steps act without a wake-up call.
        body.setActivationState(DISABLE_DEACTIVATION);
        b.group = kDynamic;
        b.mask = kAllGroups;
    } else {
        // Clears what is left of an earlier life as a dynamic body, so that a body turned static
        // does not go on reporting a speed.
        body.setMassProps(0.f, btVector3(0.f, 0.f, 0.f));
        body.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
        body.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
        if (rb.kind == BodyKind::Kinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setActivationState(DISABLE_DEACTIVATION);
            b.group = kKinematic;
            // Leaves out static and kinematic solids; their masks leave this group out as well.
            b.mask = kDynamic | kStaticTrigger | kMovingTrigger;
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            b.group = kStatic;
            b.mask = kDynamic | kMovingTrigger;
        }
    }
    // Both this flag and the zero gravity below are needed: without the flag, Bullet writes the
    // world's gravity into the body when it is added or when the world's gravity changes.
    if (!rb.useGravity) rbFlags |= BT_DISABLE_WORLD_GRAVITY;
    body.setCollisionFlags(flags);
    body.setFlags(rbFlags);
    body.setGravity(rb.useGravity ? world.getGravity() : btVector3(0.f, 0.f, 0.f));
    body.setLinearFactor(toBt(rb.linearFactor));
    body.setAngularFactor(toBt(rb.angularFactor));
    // Bullet's damping stays off because step() applies the component's drag itself; both together
    // would slow the body twice.
    body.setDamping(0.f, 0.f);
    // The world-space inertia depends on the mass properties and orientation, so it is refreshed
    // after the former change.
    body.updateInertiaTensor();
}

void PhysicsWorld::Impl::placeFromObject(BodyHandle& b) {
    const Decomposed d = decompose(b.object->worldMatrix());
    btTransform t;
    if (b.rigid) {
        // Bullet's origin is the centre of mass, so the offset is added in the body's turned
        // frame. With an offset of (0, -0.5, 0) an upright body's origin lies half a unit below
        // its object; writeBack takes this off again.
        t = transformOf(d.position, d.rotation) *
            btTransform(btQuaternion::getIdentity(), toBt(b.comOffset));
    } else {
        // A single collider's body stands at the collider's centre, so the offset is in the pose
        // and not in the shape.
        t = transformOf(d.position + d.rotation * (b.single->centre * d.scale), d.rotation);
    }
    b.body->setWorldTransform(t);
    // A kinematic body keeps its last pose, so the step can work out how fast it moved.
    if (b.kind != BodyKind::Kinematic || !b.body->isInWorld())
        b.body->setInterpolationWorldTransform(t);
    // Automatic box updates are off for static bodies, so without this a moved one would still be
    // looked for in its old place.
    if (b.body->isInWorld()) world.updateSingleAabb(b.body.get());
    notePlaced(b);
}

void PhysicsWorld::Impl::writeBack(BodyHandle& b) {
    const btTransform& t = b.body->getWorldTransform();
    // The reverse of placeFromObject: the point at minus the offset in Bullet's frame is where the
    // object's own origin lies.
    const btVector3 origin = t * toBt(-b.comOffset);
    b.object->setPosition(toVec(origin));
    b.object->setRotation(glm::normalize(toQuat(t.getRotation())));
    // Records the pose just written, so the next sync does not mistake the simulation's own
    // movement for a change made to the object.
    notePlaced(b);
}

// --- vehicles ---

namespace {
// What of a wheel may change while it drives.
void tune(btWheelInfo& info, const WheelConfig& w) {
    info.m_wheelsRadius = w.radius;
    info.m_suspensionStiffness = w.stiffness;
    info.m_wheelsDampingRelaxation = w.dampingRelaxation;
    info.m_wheelsDampingCompression = w.dampingCompression;
    info.m_frictionSlip = w.frictionSlip;
    // Bullet takes the travel in centimetres: 0.25 becomes 25.
    info.m_maxSuspensionTravelCm = w.maxTravel * 100.f;
    info.m_suspensionRestLength1 = w.suspensionRest;
    info.m_rollInfluence = w.rollInfluence;
}
}  // namespace

void PhysicsWorld::Impl::createVehicle(BodyHandle& b, RaycastVehicle& v) {
    // Also used to rebuild: the wheels' commands stay in the component, while Bullet's own wheel
    // state starts anew.
    destroyVehicle(b);
    b.vehicle = &v;
    v.link_.handle = &b;
    b.raycaster = std::make_unique<WheelRays>(*this, b);
    btRaycastVehicle::btVehicleTuning tuning;
    // Not added to the Bullet world as an action. step() updates it by hand, so that the wheels
    // push before the body is integrated.
    b.btVehicle = std::make_unique<btRaycastVehicle>(tuning, b.body.get(), b.raycaster.get());
    // Right is x, up is y and forward is z, by axis number.
    b.btVehicle->setCoordinateSystem(0, 1, 2);
    const float mass = b.rigid->mass > 0.f ? b.rigid->mass : 1.f;
    // Caps each wheel's spring at four times the body's weight under 9.81: 39240 for a mass of
    // 1000. It is set before the loop because addWheel copies it from the tuning.
    tuning.m_maxSuspensionForce = mass * 9.81f * 4.f;
    for (const WheelConfig& w : v.wheels) {
        // Mounts are given in the object's units from its origin; Bullet wants them scaled and
        // measured from the centre of mass.
        const Vec3 at = w.connection * b.builtScale - b.comOffset;
        btWheelInfo& info =
            b.btVehicle->addWheel(toBt(at), btVector3(0.f, -1.f, 0.f), btVector3(-1.f, 0.f, 0.f),
                                  w.suspensionRest, w.radius, tuning, w.front);
        // addWheel takes just the rest length and radius from the config, so the other values are
        // set here, by the same function that refreshes them each step.
        tune(info, w);
    }
    b.btVehicle->resetSuspension();
    // step() indexes the commands by wheel without a check, so there has to be one for each wheel.
    // Those set earlier are kept.
    v.commands_.resize(v.wheels.size());
}

void PhysicsWorld::Impl::destroyVehicle(BodyHandle& b) {
    // The vehicle holds a pointer to the raycaster, so it is freed first.
    b.btVehicle.reset();
    b.raycaster.reset();
    if (b.vehicle && b.vehicle->link_.handle == &b) b.vehicle->link_.handle = nullptr;
    b.vehicle = nullptr;
}

// --- keeping the world in step with the scene ---

void PhysicsWorld::Impl::reassign() {
    // Sorts the colliders onto bodies. Enabled solid ones under a registered rigid body become its
    // parts; triggers, character movers and those with no rigid body above get a body of their
    // own. Bodies whose role and parts are unchanged are left alone, and keep their contacts.
    dirty = false;
    // Rigid bodies first, so that colliders can find them.
    std::vector<BodyHandle*> stale;
    for (auto& b : bodies)
        if (b->rigid && !b->rigid->link_.registered) stale.push_back(b.get());
    // A separate loop, since destroyBody erases from the list that the search above walks through.
    for (BodyHandle* b : stale) destroyBody(*b);
    std::vector<BodyHandle*> fresh;
    for (RigidBody* rb : rigids) {
        if (rb->link_.handle) continue;
        BodyHandle& b = createBody();
        b.object = &rb->object();
        b.rigid = rb;
        rb->link_.handle = &b;
        // Not built yet, because its parts are unknown until the colliders are sorted. The list
        // makes sure it is built below even if it turns out to have none.
        fresh.push_back(&b);
    }

    std::vector<std::pair<BodyHandle*, std::vector<Collider*>>> wanted;
    for (auto& b : bodies)
        if (b->rigid) wanted.push_back({b.get(), {}});
    auto partsOf = [&](BodyHandle* h) -> std::vector<Collider*>& {
        for (auto& w : wanted)
            if (w.first == h) return w.second;
        return wanted.front().second;  // not reached: every rigid handle is listed
    };

    for (Collider* c : colliders) {
        // Noted for sync(), which spots a later change to these plain fields by comparing them
        // with the copies.
        c->link_.enabled = c->enabled;
        c->link_.trigger = c->isTrigger;
        RigidBody* owner = nullptr;
        // Climbs from the collider's own object and stops at the nearest one with a registered
        // rigid body; any rigid body above that does not count.
        for (Object* o = &c->object(); o && !owner; o = o->parent())
            for (RigidBody* rb : o->getAll<RigidBody>())
                if (rb->link_.registered) owner = rb;
        const bool mover = dynamic_cast<CharacterMover*>(c) != nullptr;
        const bool part = c->enabled && owner && !c->isTrigger && !mover;
        BodyHandle* h = c->link_.handle;
        if (h && h->single == c) {
            // A collider of its own stays so while nothing about its role changed.
            const bool same = !part && c->enabled && h->trigger == c->isTrigger &&
                              h->owner == (c->isTrigger ? owner : nullptr);
            if (same) continue;
            // A body of its own no longer fits the role. A compound's handle is not destroyed
            // here, as other parts share it; the part lists below settle that case.
            destroyBody(*h);
            h = nullptr;
        }
        if (!c->enabled) continue;
        if (part) {
            partsOf(owner->link_.handle).push_back(c);
            continue;
        }
        BodyHandle& b = createBody();
        b.object = &c->object();
        b.single = c;
        b.trigger = c->isTrigger;
        b.owner = c->isTrigger ? owner : nullptr;
        // Movers and triggers that ride with a rigid body change place often, so they are
        // kinematic. Others are static even if their object is moved now and then, which
        // placeFromObject handles.
        const bool moving = mover || b.owner;
        b.kind = moving ? BodyKind::Kinematic : BodyKind::Static;
        if (b.trigger) {
            b.group = moving ? kMovingTrigger : kStaticTrigger;
            // A moving trigger may meet all groups, and the other masks include it in return. A
            // static one leaves out static solids and other static triggers.
            b.mask = moving ? kAllGroups : (kDynamic | kKinematic | kMovingTrigger);
        } else {
            b.group = moving ? kKinematic : kStatic;
            b.mask =
                moving ? (kDynamic | kStaticTrigger | kMovingTrigger) : (kDynamic | kMovingTrigger);
        }
        c->link_.handle = &b;
        buildSingle(b);
    }

    for (auto& [h, parts] : wanted) {
        const bool isFresh = std::find(fresh.begin(), fresh.end(), h) != fresh.end();
        // Equal lists in equal order mean that nothing joined or left, so the compound and its
        // Bullet state are kept.
        if (!isFresh && parts == h->parts) continue;
        // A collider that left may already point to its new body, so only links that still point
        // here are cleared. That also covers parts that were disabled.
        for (Collider* c : h->parts)
            if (c->link_.handle == h) c->link_.handle = nullptr;
        h->parts = parts;
        for (Collider* c : h->parts) c->link_.handle = h;
        buildCompound(*h);
    }

    // Comes after the compounds, since a vehicle needs the finished Bullet body, its scale and its
    // centre of mass offset.
    for (RaycastVehicle* v : vehicles) {
        if (v->link_.handle) continue;
        RigidBody* rb = v->object().get<RigidBody>();
        // Without a handle the vehicle stays listed and is tried again at the next reassign.
        if (!rb || !rb->link_.handle) {
            engine.log().info("physics: raycast vehicle on '{}' has no rigid body",
                              v->object().name);
            continue;
        }
        createVehicle(*rb->link_.handle, *v);
    }
}

void PhysicsWorld::Impl::sync(bool poses) {
    // `enabled` and `isTrigger` are plain fields whose changes announce nothing, so they are
    // polled here. The first difference is enough, as reassign looks at all colliders.
    if (!dirty)
        for (Collider* c : colliders)
            if (c->enabled != c->link_.enabled || c->isTrigger != c->link_.trigger) {
                dirty = true;
                break;
            }
    if (dirty) reassign();
    if (!poses) return;
    // Starts a new round, so that a parent shared by many bodies has its pose read once by
    // aboveMoved, and not once for each body.
    ++pass;
    // Syncing a body may rebuild it but never adds or removes bodies.
    for (auto& b : bodies) syncBody(*b);
}

int PhysicsWorld::Impl::nodeFor(const Object* object) {
    if (!object) return -1;
    // Nodes mirror the objects above bodies and are counted: each holds one reference on its
    // parent. This call takes one before it is known whether it is needed.
    const int up = nodeFor(object->parent());
    if (auto it = nodeOf.find(object); it != nodeOf.end()) {
        const int n = it->second;
        ++nodes[n].refs;
        if (nodes[n].parent == up) {
            releaseNode(up);  // it holds its parent already
        } else {
            // The address of a gone object, now another's under other parents.
            const int old = nodes[n].parent;
            nodes[n].parent = up;
            // The node counts as moved, so bodies placed by way of the former object are placed
            // again.
            nodes[n].movedTick = ++poseTick;
            releaseNode(old);
        }
        return n;
    }
    int n;
    if (!freeNodes.empty()) {
        n = freeNodes.back();
        freeNodes.pop_back();
    } else {
        n = static_cast<int>(nodes.size());
        nodes.emplace_back();
    }
    // Starts with one reference, for the caller, and as moved at a new tick.
    nodes[n] = PoseNode{object, poseOf(*object), up, 1, -1, ++poseTick};
    nodeOf.emplace(object, n);
    return n;
}

void PhysicsWorld::Impl::releaseNode(int n) {
    while (n >= 0) {
        PoseNode& node = nodes[n];
        // A node that is still in use ends the walk. One that falls to zero is freed and gives up
        // its hold on its parent, and so on upwards; -1 does nothing.
        if (--node.refs > 0) return;
        const int up = node.parent;
        // The pointer serves as a key here and is not followed, as the object may be gone.
        nodeOf.erase(node.object);
        freeNodes.push_back(n);
        n = up;
    }
}

// Whether a parent of the body's object moved, or it hangs under other parents, since the
// body was placed. Each node is read once a pass, by the first body under it.
bool PhysicsWorld::Impl::aboveMoved(const BodyHandle& b) {
    int n = b.node;
    for (const Object* o = b.object->parent(); o; o = o->parent()) {
        // The recorded chain is too short or names another object, so the body hangs under other
        // parents now.
        if (n < 0 || nodes[n].object != o) return true;
        PoseNode& node = nodes[n];
        if (node.checkedPass != pass) {
            node.checkedPass = pass;
            const LocalPose now = poseOf(*o);
            if (!unchanged(node.pose, now)) {
                node.pose = now;
                node.movedTick = ++poseTick;
            }
        }
        // Ticks let one reading serve many bodies: if the parent moved at tick 8, each body placed
        // at 7 sees it, whichever of them noticed first. Once placed again, a body holds at least
        // 8 and is quiet.
        if (node.movedTick > b.placedTick) return true;
        n = node.parent;
    }
    // Recorded parents are left over, so the object now has fewer than when it was placed.
    return n >= 0;
}

// The body stands where its object and the object's parents now put it.
void PhysicsWorld::Impl::notePlaced(BodyHandle& b) {
    const Object* parent = b.object->parent();
    int n = b.node;
    const Object* o = parent;
    // Follows the objects and the recorded nodes side by side; if both end together, the parents
    // are the same and the nodes can stay.
    for (; o && n >= 0 && nodes[n].object == o; o = o->parent()) n = nodes[n].parent;
    if (o || n >= 0) {
        const int old = b.node;
        // The new chain is taken before the old one is released, so that nodes common to both are
        // not freed and made again.
        b.node = nodeFor(parent);
        releaseNode(old);
    }
    n = b.node;
    for (o = parent; o; o = o->parent()) {
        PoseNode& node = nodes[n];
        const LocalPose now = poseOf(*o);
        // The body was placed from these poses, so they are stored now. A fresh tick keeps the
        // change visible to other bodies under the same parent.
        if (!unchanged(node.pose, now)) {
            node.pose = now;
            node.movedTick = ++poseTick;
        }
        n = node.parent;
    }
    b.pose = poseOf(*b.object);
    // Set last, after any ticks handed out above; a lower value would make this body look moved at
    // the next sync.
    b.placedTick = poseTick;
}

void PhysicsWorld::Impl::syncBody(BodyHandle& b) {
    const bool moved = !unchanged(b.pose, poseOf(*b.object)) || aboveMoved(b);
    if (b.rigid) {
        const RigidBody& rb = *b.rigid;
        bool rebuild = rb.kind != b.kind || rb.mass != b.builtMass ||
                       rb.useGravity != b.builtGravity || rb.centreOfMass != b.builtCom ||
                       rb.linearFactor != b.builtLinearFactor ||
                       rb.angularFactor != b.builtAngularFactor;
        // Parts, params and chains share an index because buildCompound fills them together. The
        // loop ends at the first difference.
        for (std::size_t i = 0; i < b.parts.size() && !rebuild; ++i)
            rebuild = !unchanged(b.parts[i]->params(), b.builtParams[i]) ||
                      chainChanged(b.parts[i]->object(), b.partChains[i], b.object);
        // World scale can change only if something moved, so the costlier check waits for that.
        // Scale is built into the shapes, so moving the body would not be enough.
        if (moved && !rebuild) rebuild = !sameVec(b.object->lossyScale(), b.builtScale);
        if (rebuild) {
            buildCompound(b);  // also places it
            // Wheel mounts and the spring limit were worked out from the old scale, offset and
            // mass, so the vehicle is made again after the body.
            if (b.vehicle) createVehicle(b, *b.vehicle);
        } else if (moved) {
            // A moved object takes its body along and a dynamic one keeps its velocity.
            placeFromObject(b);
            if (b.kind == BodyKind::Dynamic) b.body->activate(true);
        }
        return;
    }
    const bool edited = !unchanged(b.single->params(), b.builtParams.front());
    // The collider's centre is among the params, so shifting it counts as an edit and rebuilds the
    // shape.
    if (edited || (moved && !sameVec(b.object->lossyScale(), b.builtScale))) {
        buildSingle(b);
    } else if (moved) {
        placeFromObject(b);
    }
}

// --- the step ---

void PhysicsWorld::Impl::step(float dt) {
    sync();
    // Walks a copy and checks each entry against the live list: one removed by an earlier listener
    // is not called, and one added now waits for the next step.
    stepping.assign(listeners.begin(), listeners.end());  // a listener may leave during its step
    for (const Listener& l : stepping)
        if (std::any_of(listeners.begin(), listeners.end(),
                        [&](const Listener& x) { return x.listener == l.listener; }))
            l.listener->physicsStep(dt);

    for (auto& b : bodies) {
        if (b->rigid && b->kind == BodyKind::Dynamic) {
            // A drag of 2 at a step of 0.02 keeps 0.96 of the speed. The clamp stops a drag times
            // step above 1 from turning the motion round.
            const float keep = std::max(0.f, 1.f - b->rigid->drag * dt);
            const float keepSpin = std::max(0.f, 1.f - b->rigid->angularDrag * dt);
            b->body->setLinearVelocity(b->body->getLinearVelocity() * keep);
            b->body->setAngularVelocity(b->body->getAngularVelocity() * keepSpin);
        }
        // The wheels push before the step integrates, so that the body's velocity after the
        // step is the one it moved with (a parked car reads still, not bouncing).
        if (b->btVehicle && b->kind == BodyKind::Dynamic) {
            RaycastVehicle& v = *b->vehicle;
            for (int i = 0; i < b->btVehicle->getNumWheels(); ++i) {
                // The wheel list is public and may have been shortened since the vehicle was
                // built; such wheels keep their last tuning.
                if (static_cast<std::size_t>(i) < v.wheels.size())
                    tune(b->btVehicle->getWheelInfo(i), v.wheels[static_cast<std::size_t>(i)]);
                const auto& cmd = v.commands_[static_cast<std::size_t>(i)];
                b->btVehicle->setSteeringValue(cmd.steer, i);
                b->btVehicle->applyEngineForce(cmd.drive, i);
                b->btVehicle->setBrake(cmd.brake * dt, i);  // Bullet takes it per step
            }
            // Casts the wheel rays and applies suspension and tyre impulses to the body. It comes
            // after the commands so that they count in this step.
            b->btVehicle->updateVehicle(dt);
        }
    }

    // With no substeps allowed, Bullet advances by exactly `dt` once and does not interpolate, so
    // one call here is one step.
    world.stepSimulation(dt, 0, dt);
    // Also retires the gathered proxies in wheelArea, which are valid for a single step number.
    ++steps;

    for (auto& b : bodies) {
        // Static and kinematic bodies follow their objects and not the other way round, so they
        // are not written back.
        if (b->rigid && b->kind == BodyKind::Dynamic) writeBack(*b);
        if (b->btVehicle) {
            RaycastVehicle& v = *b->vehicle;
            for (int i = 0; i < b->btVehicle->getNumWheels(); ++i) {
                const btWheelInfo& w = b->btVehicle->getWheelInfo(i);
                WheelState& s = v.commands_[static_cast<std::size_t>(i)].state;
                s.grounded = w.m_raycastInfo.m_isInContact;  // the pose update below clears it
                // The body has moved since the rays were cast, so the wheel's pose is worked out
                // again from where it is now.
                b->btVehicle->updateWheelTransform(i, false);
                s.position = toVec(w.m_worldTransform.getOrigin());
                s.rotation = glm::normalize(toQuat(w.m_worldTransform.getRotation()));
                s.contactPoint = toVec(w.m_raycastInfo.m_contactPointWS);
                s.suspensionLength = w.m_raycastInfo.m_suspensionLength;
                s.skid = w.m_skidInfo;
                const std::size_t k = static_cast<std::size_t>(i);
                if (k < v.wheels.size() && v.wheels[k].camber != 0.f) {
                    const WheelConfig& config = v.wheels[k];
                    // About the wheel's own heading, so that the top leans in on either side.
                    const btVector3 up = -w.m_raycastInfo.m_wheelDirectionWS;
                    // With up at (0, 1, 0) and the axle at (-1, 0, 0) the cross product is (0, 0,
                    // 1), straight ahead; steering then turns it about up.
                    const btVector3 heading = up.cross(w.m_raycastInfo.m_wheelAxleWS)
                                                  .normalized()
                                                  .rotate(up, w.m_steering);
                    // A camber of -0.05 on a wheel at x = 0.8 leans by +0.05 about forward, which
                    // tips its top towards -x, over the body. At x = -0.8 the sign flips and the
                    // top tips towards +x.
                    const float lean = config.connection.x < 0.f ? config.camber : -config.camber;
                    // The heading is in world space, so the lean is multiplied from the left. It
                    // changes the reported rotation alone and not the forces.
                    s.rotation = glm::normalize(glm::angleAxis(lean, toVec(heading)) * s.rotation);
                }
            }
        }
    }
    // Runs after the write-back, so scripts hear of contacts with their objects already in the new
    // poses.
    collectEvents();
    if (poseTrace) poseTrace(poseHash());
}

std::uint64_t PhysicsWorld::Impl::poseHash() const {
    // FNV-1a over the exact bits: the slightest drift between two runs changes it.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    // Bodies are mixed in list order, so the same poses made in another order give another hash.
    for (const auto& b : bodies) {
        if (!b->body) continue;
        const btTransform& t = b->body->getWorldTransform();
        const btQuaternion q = t.getRotation();
        const btScalar pose[7] = {
            t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(), q.z(), q.w()};
        mix(pose, sizeof pose);
    }
    return h;
}

// --- contact and trigger notices ---

namespace {

using Seen = SeenPair;
using Side = NoticeSide;
using Event = NoticeEvent;

Side sideOf(const BodyHandle& self, int part, const BodyHandle& other) {
    Side s;
    // Sides hold ids, not pointers, because an earlier notice may destroy an object before its
    // turn.
    Object* primary = self.object;
    if (Collider* c = self.part(part)) primary = &c->object();
    s.targets[0] = primary->id();
    Object* owner = self.bodyObject();
    // Scripts on both the collider's object and the body's are told; if the two are one object,
    // the second slot stays empty so that it does not hear twice.
    if (owner != primary) s.targets[1] = owner->id();
    s.other = other.bodyObject()->id();
    return s;
}

}  // namespace

void PhysicsWorld::Impl::collectEvents() {
    // Scratch kept between steps: a step makes no allocation once they have grown.
    std::vector<Seen>& seen = scratch.seen;
    std::vector<Seen>& pairs = scratch.pairs;
    std::vector<Touch>& now = scratch.now;
    std::vector<Event>& events = scratch.events;
    seen.clear();
    pairs.clear();
    now.clear();
    events.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        // Bullet keeps a manifold while two boxes overlap, so one without points is a near miss.
        if (n == 0) continue;
        BodyHandle* h0 = handleOf(m->getBody0());
        BodyHandle* h1 = handleOf(m->getBody1());
        if (!h0 || !h1 || h0 == h1) continue;
        // The lower serial comes first, so a pair looks the same in each step whichever way round
        // Bullet lists it.
        const bool flip = h0->serial > h1->serial;
        Seen s;
        s.a = flip ? h1 : h0;
        s.b = flip ? h0 : h1;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            s.impulse += p.getAppliedImpulse();
            // Distances are negative in overlap, so the smallest is the deepest point. It supplies
            // the place, normal and parts, while impulses are summed over all points.
            if (p.getDistance() < s.minDistance) {
                s.minDistance = p.getDistance();
                s.point = toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                // Bullet's normal points from body 1 towards body 0.
                s.normalOnA = flip ? -toVec(p.m_normalWorldOnB) : toVec(p.m_normalWorldOnB);
                s.partA = flip ? p.m_index1 : p.m_index0;
                s.partB = flip ? p.m_index0 : p.m_index1;
            }
        }
        seen.push_back(s);
    }
    // Brings manifolds of the same two bodies next to each other for merging, and makes the order
    // of notices depend on serials and not on Bullet's lists.
    std::sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) {
        return x.a->serial != y.a->serial ? x.a->serial < y.a->serial : x.b->serial < y.b->serial;
    });
    // A compound meets another body through one manifold per child: one pair of bodies.
    for (const Seen& s : seen) {
        if (!pairs.empty() && pairs.back().a == s.a && pairs.back().b == s.b) {
            Seen& p = pairs.back();
            p.impulse += s.impulse;
            if (s.minDistance < p.minDistance) {
                // Impulses of 3 and 5 make 8, whichever manifold is deeper; the sum is saved
                // because the deeper one then overwrites the rest.
                const float total = p.impulse;
                p = s;
                p.impulse = total;
            }
        } else {
            pairs.push_back(s);
        }
    }

    auto wasTouching = [&](const Touch& t) {
        // Works because the list was filled from the sorted pairs of the step before.
        return std::binary_search(touching.begin(), touching.end(), t);
    };
    auto addEvent = [&](Notice kind, const Seen& s) {
        Event e;
        e.kind = kind;
        e.sides[0] = sideOf(*s.a, s.partA, *s.b);
        e.sides[1] = sideOf(*s.b, s.partB, *s.a);
        e.point = s.point;
        e.normalOnA = s.normalOnA;
        e.impulse = s.impulse;
        events.push_back(e);
    };
    for (const Seen& s : pairs) {
        const Touch t{s.a->serial, s.b->serial};
        const bool before = wasTouching(t);
        const bool trigger = s.a->trigger || s.b->trigger;
        bool touches;
        if (trigger) {
            // A gap of 0.005 keeps an overlap that exists but does not start one.
            touches = s.minDistance < (before ? kTriggerStays : 0.f);
        } else {
            // Once begun, a solid contact lasts as long as Bullet holds any point for the pair, so
            // a small bounce does not report it anew.
            touches = before || s.minDistance <= kContactBegins;
        }
        if (!touches) continue;
        now.push_back(t);
        if (trigger) {
            // The first step of an overlap sends both Entered and Stayed.
            if (!before) addEvent(Notice::Entered, s);
            addEvent(Notice::Stayed, s);
        } else if (!before) {
            // Solid pairs report their beginning only; while they last they are kept in `now`
            // without further notices.
            addEvent(Notice::Contact, s);
        }
    }
    // Pairs that stopped touching: a trigger is left.
    for (const Touch& t : touching) {
        if (std::binary_search(now.begin(), now.end(), t)) continue;
        BodyHandle* a = nullptr;
        BodyHandle* b = nullptr;
        for (auto& h : bodies) {
            if (h->serial == t.a) a = h.get();
            if (h->serial == t.b) b = h.get();
        }
        // Solid pairs end in silence; just those with a trigger get a Left notice.
        if (!a || !b || !(a->trigger || b->trigger)) continue;
        Seen s;
        s.a = a;
        s.b = b;
        addEvent(Notice::Left, s);
    }
    // Swapped before any notice is sent: a script may destroy bodies, and destroyBody then clears
    // their pairs from the current list.
    touching.swap(now);

    for (const Event& e : events) {
        for (int side = 0; side < 2; ++side) {
            const Side& sd = e.sides[side];
            // Looked up anew for each event, since an earlier notice may have destroyed the
            // object.
            Object* other = engine.findById(sd.other);
            if (!other || other->destroyPending()) continue;  // gone in effect
            Script::Contact contact;
            contact.other = other;
            contact.point = e.point;
            // Each side gets the normal that points towards itself, so the second one's is
            // reversed.
            contact.normal = side == 0 ? e.normalOnA : -e.normalOnA;
            contact.impulse = e.impulse;
            for (ObjectId id : sd.targets) {
                if (!id) continue;
                Object* target = engine.findById(id);
                if (!target) continue;
                // Those it has now: a notice may add more, never take one away.
                const auto& comps = target->components();
                const std::size_t count = comps.size();
                for (std::size_t k = 0; k < count; ++k) {
                    auto* script = dynamic_cast<Script*>(comps[k].get());
                    if (!script) continue;
                    // Checked before each script, because the one before may have hidden or
                    // destroyed the object.
                    if (target->destroyPending() || !target->shown()) break;
                    if (!script->wasCreated()) continue;
                    switch (e.kind) {
                        case Notice::Contact:
                            script->contactBegan(contact);
                            break;
                        case Notice::Entered:
                            script->triggerEntered(*other);
                            break;
                        case Notice::Stayed:
                            script->triggerStayed(*other);
                            break;
                        case Notice::Left:
                            script->triggerLeft(*other);
                            break;
                    }
                }
            }
        }
    }
}

// --- queries ---

namespace {

bool inMask(const Object& o, std::uint32_t mask) {
    // Layers outside 0 to 31 match no mask, and the shift would be undefined for them. Layer 3
    // tests the bit of value 8.
    return o.layer >= 0 && o.layer < 32 && (mask & (1u << o.layer)) != 0;
}

// The closest hit along a ray. Boxes and spheres are met exactly (Bullet's general cast is
// centimetres off on a course-sized ground box); other shapes go through Bullet.
struct RayWalk : btBroadphaseRayCallback {
    RayWalk(const btVector3& f, const btVector3& t, std::uint32_t m, bool trig,
            const BodyHandle* skip)
        : from(f), to(t), mask(m), triggers(trig), ignore(skip) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // The box tests multiply by the inverse direction, so an axis the ray does not move
            // along gets a huge value instead of a division by zero.
            m_rayDirectionInverse[i] = dir[i] == 0.f ? BT_LARGE_FLOAT : 1.f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const BodyHandle* h = handleOf(object);
        // Returning true means carry on with the next proxy. Skipped ones must not end the walk.
        if (!h || h == ignore || (h->trigger && !triggers)) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& at = object->getWorldTransform();
        if (shape->isCompound()) {
            // Children are tested one by one, so that the hit names the part and is filtered by
            // that part's own layer.
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                test(*object, h->part(i), compound->getChildShape(i),
                     at * compound->getChildTransform(i));
        } else {
            test(*object, h->part(0), shape, at);
        }
        return true;
    }

    // Whether the ray passes through the proxy's box, a millimetre larger all round, as a walk
    // along the ray would ask. A static or kinematic body's box is where the body stands; a
    // dynamic one's is as the last step began, so those are always tested.
    bool mayMeet(const btBroadphaseProxy& proxy) const {
        const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
        if (!object->isStaticOrKinematicObject()) return true;
        const btVector3 slack(1e-3f, 1e-3f, 1e-3f);
        const btVector3 bounds[2] = {proxy.m_aabbMin - slack, proxy.m_aabbMax + slack};
        btScalar enter = 0.f;
        return btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, enter, 0.f, m_lambda_max);
    }

    void test(const btCollisionObject& object, Collider* c, const btCollisionShape* shape,
              const btTransform& at) {
        if (!c || !inMask(c->object(), mask)) return;
        const int type = shape->getShapeType();
        if (type == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(shape);
            // The ray is moved into the box's frame, where the faces lie along the axes. Distances
            // are fractions of the whole ray and so compare directly with `fraction`.
            const btTransform inv = at.inverse();
            const btVector3 o = inv * from;
            const btVector3 d = inv.getBasis() * (to - from);
            const btVector3 half = box->getHalfExtentsWithMargin();
            float enter = -1e30f, leave = 1e30f;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(d[i]) < 1e-12f) {
                    // Parallel to this pair of faces: outside them the ray can never enter, and
                    // between them the axis sets no limit.
                    if (std::abs(o[i]) > half[i]) return;
                    continue;
                }
                // With a half extent of 1, a start at -3 and a run of 4, the ray enters at 0.5 and
                // leaves at 1.
                float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
                if (t0 > t1) std::swap(t0, t1);
                // The ray is inside once it has passed the last of its entries, and that axis
                // names the face it came through.
                if (t0 > enter) {
                    enter = t0;
                    axis = i;
                }
                leave = std::min(leave, t1);
            }
            // Rejects a miss, a box behind the start, a start inside the box, and hits farther
            // than the closest so far.
            if (axis < 0 || enter > leave || enter < 0.f || enter > fraction) return;
            btVector3 n(0.f, 0.f, 0.f);
            n[axis] = d[axis] > 0.f ? -1.f : 1.f;
            report(c, enter, at.getBasis() * n);
        } else if (type == SPHERE_SHAPE_PROXYTYPE) {
            const float r = static_cast<const btSphereShape*>(shape)->getRadius();
            const btVector3 o = from - at.getOrigin();
            const btVector3 d = to - from;
            // Solves a t^2 + 2 b t + k = 0. From 5 away towards a radius of 1 with a ray of 10: a
            // = 100, b = -50, k = 24, so disc = 100 and t = (50 - 10) / 100 = 0.4, a distance of
            // 4.
            const float a = d.length2(), b = o.dot(d), k = o.length2() - r * r;
            const float disc = b * b - a * k;
            if (a <= 0.f || k < 0.f || disc < 0.f) return;  // from inside: no hit
            const float t = (-b - std::sqrt(disc)) / a;
            if (t < 0.f || t > fraction) return;
            report(c, t, (o + d * t).normalized());
        } else {
            struct One : btCollisionWorld::RayResultCallback {
                btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                         bool normalInWorld) override {
                    m_closestHitFraction = r.m_hitFraction;
                    m_collisionObject = r.m_collisionObject;
                    normal = normalInWorld ? r.m_hitNormalLocal
                                           : m_collisionObject->getWorldTransform().getBasis() *
                                                 r.m_hitNormalLocal;
                    return r.m_hitFraction;
                }
                btVector3 normal;
            } one;
            // Starts from the closest hit so far, so that Bullet can pass over anything farther
            // away.
            one.m_closestHitFraction = fraction;
            one.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to),
                                            const_cast<btCollisionObject*>(&object), shape, at,
                                            one);
            if (one.hasHit() && one.m_closestHitFraction < fraction)
                report(c, one.m_closestHitFraction, one.normal.normalized());
        }
    }

    void report(Collider* c, float t, const btVector3& n) {
        // Callers have checked that `t` is no farther than the present hit, so it replaces it
        // without another test.
        fraction = t;
        hit = c;
        normal = n;
    }

    btVector3 from, to;
    std::uint32_t mask;
    bool triggers;
    const BodyHandle* ignore;
    // How far along the ray the closest hit lies; it shrinks as nearer ones are found.
    float fraction = 1.f;
    Collider* hit = nullptr;
    btVector3 normal{0.f, 1.f, 0.f};
};

struct SweepFilter : btCollisionWorld::ClosestConvexResultCallback {
    SweepFilter(const btVector3& from, const btVector3& to, std::uint32_t m, const BodyHandle* skip,
                const Object* skipObject = nullptr)
        : ClosestConvexResultCallback(from, to),
          mask(m),
          ignore(skip),
          ignoreObject(skipObject),
          motion((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const BodyHandle* h = handleOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        // Sweeps pass through triggers. The layer tested is that of the body's object, where rays
        // go by each part's.
        return h && h != ignore && !h->trigger && inMask(*h->object, mask) &&
               (!ignoreObject || h->bodyObject() != ignoreObject);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // A mover already against a wall would otherwise be held when sliding along or leaving it.
        // Returning the fraction unchanged lets the sweep go on.
        if (n.dot(motion) >= -1e-4f) return m_closestHitFraction;  // moving away from it
        return ClosestConvexResultCallback::addSingleResult(r, true);
    }

    std::uint32_t mask;
    const BodyHandle* ignore;
    const Object* ignoreObject;
    btVector3 motion;
};

std::optional<RayHit> hitOf(const RayWalk& walk, Vec3 from, Vec3 to) {
    if (!walk.hit) return std::nullopt;
    RayHit hit;
    hit.collider = walk.hit;
    hit.object = &walk.hit->object();
    hit.point = glm::mix(from, to, walk.fraction);
    hit.normal = toVec(walk.normal);
    hit.distance = glm::length(to - from) * walk.fraction;
    return hit;
}

}  // namespace

std::optional<RayHit> PhysicsWorld::Impl::ray(Vec3 from, Vec3 to, std::uint32_t mask, bool triggers,
                                              const BodyHandle* ignore) {
    RayWalk walk(toBt(from), toBt(to), mask, triggers, ignore);
    broadphase.rayTest(walk.from, walk.to, walk);
    return hitOf(walk, from, to);
}

void PhysicsWorld::Impl::gather(const btVector3& lo, const btVector3& hi,
                                std::vector<const btBroadphaseProxy*>& out) {
    struct Gather : btBroadphaseAabbCallback {
        std::vector<const btBroadphaseProxy*>& out;
        explicit Gather(std::vector<const btBroadphaseProxy*>& o) : out(o) {}
        bool process(const btBroadphaseProxy* proxy) override {
            out.push_back(proxy);
            return true;
        }
    };
    out.clear();
    Gather g(out);
    // Collects without testing any shape. The proxies belong to bodies in the world, so the list
    // must not be used after one of them leaves.
    broadphase.aabbTest(lo, hi, g);
}

// Whatever a ray meets overlaps any box around it: a walk over what such a box gathered
// finds what a walk along the ray would.
std::optional<RayHit> PhysicsWorld::Impl::rayAmong(
    const std::vector<const btBroadphaseProxy*>& near, Vec3 from, Vec3 to, std::uint32_t mask,
    bool triggers, const BodyHandle* ignore) {
    RayWalk walk(toBt(from), toBt(to), mask, triggers, ignore);
    for (const btBroadphaseProxy* proxy : near)
        if (walk.mayMeet(*proxy)) walk.process(proxy);
    return hitOf(walk, from, to);
}

void PhysicsWorld::Impl::rays(std::span<const PhysicsWorld::Ray> rays,
                              std::span<std::optional<RayHit>> hits, std::uint32_t mask,
                              bool triggers) {
    // The shorter span sets the count: 5 rays with room for 3 hits cast 3.
    const std::size_t n = std::min(rays.size(), hits.size());
    auto end = [](const PhysicsWorld::Ray& r) -> std::optional<Vec3> {
        const float len = glm::length(r.direction);
        if (len < 1e-8f || !(r.maxDistance > 0.f)) return std::nullopt;
        return r.origin + r.direction / len * r.maxDistance;
    };
    // Starts inside out, so that the first point sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Cleared first, so a ray with no direction or length reads as no hit rather than as an
        // older result.
        hits[i].reset();
        if (const auto to = end(rays[i])) {
            for (const Vec3& p : {rays[i].origin, *to}) {
                lo.setMin(toBt(p));
                hi.setMax(toBt(p));
            }
            any = true;
        }
    }
    if (!any) return;
    // One walk of the broadphase covers the whole batch, which pays off most when the rays lie
    // close together.
    gather(lo, hi, near);
    for (std::size_t i = 0; i < n; ++i)
        if (const auto to = end(rays[i]))
            hits[i] = rayAmong(near, rays[i].origin, *to, mask, triggers, nullptr);
}

std::optional<RayHit> PhysicsWorld::Impl::wheelRay(Vec3 from, Vec3 to, const BodyHandle& car) {
    auto within = [&](const Vec3& p) {
        return p.x >= wheelArea.lo.x() && p.y >= wheelArea.lo.y() && p.z >= wheelArea.lo.z() &&
               p.x <= wheelArea.hi.x() && p.y <= wheelArea.hi.y() && p.z <= wheelArea.hi.z();
    };
    // The gathered list serves one car in one step, and only rays that lie wholly inside its box.
    if (wheelArea.step != steps || wheelArea.car != &car || !within(from) || !within(to)) {
        // The car's box with room for the suspension: every wheel's ray of this step lies in
        // it, so the four share one walk of the broadphase.
        constexpr float kReach = 1.5f;
        car.body->getAabb(wheelArea.lo, wheelArea.hi);
        wheelArea.lo -= btVector3(kReach, kReach, kReach);
        wheelArea.hi += btVector3(kReach, kReach, kReach);
        wheelArea.step = steps;
        wheelArea.car = &car;
        gather(wheelArea.lo, wheelArea.hi, wheelArea.near);
        if (!within(from) || !within(to)) {
            // A ray that reaches beyond even the new box is cast by itself. The step is set to -1
            // so that the next ray gathers again.
            wheelArea.step = -1;
            return ray(from, to, kAllLayers, false, &car);
        }
    }
    return rayAmong(wheelArea.near, from, to, kAllLayers, false, &car);
}

std::optional<SweepHit> PhysicsWorld::Impl::sweepCapsule(const CharacterMover& mover, Vec3 from,
                                                         Vec3 to) {
    const float r = std::max(1e-3f, mover.radius);
    // The cylinder between the caps: a height of 2 and a radius of 0.5 leave 1. The capsule stays
    // upright whatever the object's rotation.
    btCapsuleShape shape(r, std::max(0.f, mover.height - 2.f * r));
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform b(btQuaternion::getIdentity(), toBt(to));
    // The mover's own handle is skipped, or the sweep would hit the body it starts in.
    SweepFilter cb(toBt(from), toBt(to), mover.collisionMask, mover.physicsHandle());
    world.convexSweepTest(&shape, a, b, cb, 0.f);
    if (!cb.hasHit()) return std::nullopt;
    return SweepHit{cb.m_closestHitFraction, glm::normalize(toVec(cb.m_hitNormalWorld))};
}

std::optional<RayHit> PhysicsWorld::Impl::sweepSphere(float radius, Vec3 from, Vec3 to,
                                                      const Object* ignore, std::uint32_t mask) {
    btSphereShape shape(std::max(1e-3f, radius));
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform b(btQuaternion::getIdentity(), toBt(to));
    SweepFilter cb(toBt(from), toBt(to), mask, nullptr, ignore);
    world.convexSweepTest(&shape, a, b, cb, 0.f);
    if (!cb.hasHit()) return std::nullopt;
    RayHit hit;
    const BodyHandle* h = handleOf(cb.m_hitCollisionObject);
    hit.object = h ? h->bodyObject() : nullptr;
    // The result does not say which child of a compound was hit, so the collider is named only
    // when there is no choice; the object is set either way.
    hit.collider = h && h->parts.size() <= 1 ? h->part(0) : nullptr;
    hit.point = toVec(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toVec(cb.m_hitNormalWorld));
    // The distance the sphere's centre travels before it touches, not the distance to the contact
    // point.
    hit.distance = glm::length(to - from) * cb.m_closestHitFraction;
    return hit;
}

std::vector<ColliderShape> PhysicsWorld::Impl::shapes(std::span<const Object* const> under) {
    std::vector<ColliderShape> out;
    auto wanted = [&](const Object& o) {
        return std::any_of(under.begin(), under.end(),
                           [&](const Object* u) { return &o == u || o.isDescendantOf(*u); });
    };
    for (Collider* c : colliders) {
        BodyHandle* h = c->link_.handle;
        // Disabled colliders have no body and are left out.
        if (!h) continue;
        if (!under.empty() && !wanted(c->object())) continue;
        ColliderShape s;
        s.collider = c;
        s.object = &c->object();
        s.bodyObject = h->bodyObject();
        s.kind = h->rigid ? h->rigid->kind : h->kind;
        // A riding trigger's body is kinematic inside, but it is reported with the kind of the
        // rigid body that carries it.
        if (h->owner) s.kind = h->owner->kind;
        s.trigger = c->isTrigger;
        const Decomposed d = decompose(c->object().worldMatrix());
        const ShapeParams p = c->params();
        Vec3 localCentre = p.centre;
        Vec3 half(0.f);
        switch (p.type) {
            case ShapeType::Box:
                half = glm::abs(p.size) * 0.5f;
                break;
            case ShapeType::Sphere:
                half = Vec3(std::abs(p.radius));
                break;
            case ShapeType::Capsule:
                half = Vec3(std::abs(p.radius));
                // Along its axis a capsule reaches half its height but never less than its radius:
                // a radius of 0.5 and a height of 2 give (0.5, 1, 0.5).
                half[std::clamp(p.direction, 0, 2)] = std::max(half.x, std::abs(p.height) * 0.5f);
                break;
            case ShapeType::Mesh:
                if (p.mesh && !p.mesh->positions.empty()) {
                    Vec3 lo(1e30f), hi(-1e30f);
                    for (Vec3 v : p.mesh->positions) {
                        lo = glm::min(lo, v);
                        hi = glm::max(hi, v);
                    }
                    // A mesh's vertices need not surround its origin, so the middle of their
                    // bounds is added to the centre.
                    localCentre += (lo + hi) * 0.5f;
                    half = (hi - lo) * 0.5f;
                }
                break;
        }
        s.centre = d.position + d.rotation * (localCentre * d.scale);
        s.rotation = d.rotation;
        s.halfExtents = half * d.scale;
        const glm::mat3 rot = glm::mat3_cast(d.rotation);
        // Sums how far each turned half axis reaches along each world axis. A cube of half extent
        // 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 in x and z, and still 1 in y.
        const Vec3 reach = glm::abs(rot[0]) * s.halfExtents.x + glm::abs(rot[1]) * s.halfExtents.y +
                           glm::abs(rot[2]) * s.halfExtents.z;
        s.aabbMin = s.centre - reach;
        s.aabbMax = s.centre + reach;
        out.push_back(s);
    }
    return out;
}

}  // namespace lumi
