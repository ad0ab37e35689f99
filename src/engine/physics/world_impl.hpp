#pragma once

// The physics world's insides, shared by its own source files only.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/object.hpp"
#include "engine/physics/body.hpp"
#include "engine/physics/character_mover.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/raycast_vehicle.hpp"
#include "engine/physics/world.hpp"

namespace lumi {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// An object's own transform values, to notice when anyone moves it.
struct LocalPose {
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};
    bool operator==(const LocalPose&) const = default;
};
using PoseChain = std::vector<LocalPose>;
inline LocalPose poseOf(const Object& o) {
    return {o.localPosition, o.localRotation, o.localScale};
}

// An object that bodies hang below, with its local pose as last read. Every body under the
// same parents shares one node per parent, so a pass over the bodies compares each parent's
// pose once, not once per body below it (a course holds a hundred bodies under a few parents).
struct PoseNode {
    const Object* object = nullptr;  // compared by address, never followed
    LocalPose pose;
    int parent = -1;  // the node of the object's parent; -1 under a root
    int refs = 0;     // bodies and nodes right below
    long checkedPass = -1;
    std::uint64_t movedTick = 0;  // when `pose` last changed
};

// The world's record of one Bullet body: a rigid body's compound, or one collider on its own
// (a static solid, a trigger, a character mover).
struct BodyHandle {
    std::uint64_t serial = 0;  // creation order: pairs and notices are sorted by it
    Object* object = nullptr;  // the object whose pose the body takes
    RigidBody* rigid = nullptr;
    Collider* single = nullptr;
    RigidBody* owner = nullptr;    // a single trigger riding under a rigid body
    std::vector<Collider*> parts;  // compound children, in child-shape order
    std::vector<ShapeParams> builtParams;
    std::vector<PoseChain> partChains;  // each part's poses up to the rigid body's object
    LocalPose pose;                     // the object's own pose when it was placed
    int node = -1;                      // the node of the object's parent
    std::uint64_t placedTick = 0;       // the nodes above have not changed since
    Vec3 builtScale{1.f};
    Vec3 comOffset{0.f};  // centre of mass in the object's frame, scaled
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    int group = 0;
    int mask = 0;
    float builtMass = 0.f;
    bool builtGravity = true;
    Vec3 builtLinearFactor{1.f}, builtAngularFactor{1.f}, builtCom{0.f};

    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::unique_ptr<btRigidBody> body;

    RaycastVehicle* vehicle = nullptr;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> btVehicle;

    Object* bodyObject() const;
    Collider* part(int index) const;
};

struct SweepHit {
    float fraction = 1.f;
    Vec3 normal{0.f};
};

// A pair of bodies as this step's contacts show them, and the notices that come of them.
struct SeenPair {
    BodyHandle* a = nullptr;  // lower serial
    BodyHandle* b = nullptr;
    float minDistance = 1e30f;
    float impulse = 0.f;
    Vec3 point{0.f};
    Vec3 normalOnA{0.f};  // pushes a away from b
    int partA = -1, partB = -1;
};

enum class Notice { Contact, Entered, Stayed, Left };

struct NoticeSide {
    ObjectId targets[2] = {0, 0};
    ObjectId other = 0;
};

struct NoticeEvent {
    Notice kind;
    NoticeSide sides[2];
    Vec3 point{0.f};
    Vec3 normalOnA{0.f};
    float impulse = 0.f;
};

struct PhysicsWorld::Impl {
    explicit Impl(Engine& engine);
    ~Impl();

    void step(float dt);
    // Brings the world up to the scene; `poses` false leaves moved bodies where the last sync
    // put them (joins and leaves are still picked up).
    void sync(bool poses = true);
    std::optional<RayHit> ray(Vec3 from, Vec3 to, std::uint32_t mask, bool triggers,
                              const BodyHandle* ignore);
    std::optional<SweepHit> sweepCapsule(const CharacterMover& mover, Vec3 from, Vec3 to);
    void rays(std::span<const PhysicsWorld::Ray> rays, std::span<std::optional<RayHit>> hits,
              std::uint32_t mask, bool triggers);
    // A wheel's ray: the car's wheels share what one walk of the broadphase found per step.
    std::optional<RayHit> wheelRay(Vec3 from, Vec3 to, const BodyHandle& car);
    // Every proxy whose box overlaps lo..hi, into `out`.
    void gather(const btVector3& lo, const btVector3& hi,
                std::vector<const btBroadphaseProxy*>& out);
    std::optional<RayHit> rayAmong(const std::vector<const btBroadphaseProxy*>& near, Vec3 from,
                                   Vec3 to, std::uint32_t mask, bool triggers,
                                   const BodyHandle* ignore);
    std::optional<RayHit> sweepSphere(float radius, Vec3 from, Vec3 to, const Object* ignore,
                                      std::uint32_t mask);
    // Empty `under`: all of them.
    std::vector<ColliderShape> shapes(std::span<const Object* const> under = {});

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addRigid(RigidBody& rb);
    void removeRigid(RigidBody& rb);
    void addVehicle(RaycastVehicle& v);
    void removeVehicle(RaycastVehicle& v);

    // Bullet fills its pools of contact manifolds and pair algorithms at start-up, 4096 of each
    // by default: 4 MB touched before the first body. Even the busiest course keeps a few dozen
    // at once, and past its pool Bullet allocates them one by one.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    Engine& engine;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<BodyHandle>> bodies;  // in creation order
    std::vector<Collider*> colliders;                 // registered (shown), in joining order
    std::vector<RigidBody*> rigids;
    std::vector<RaycastVehicle*> vehicles;
    struct Listener {
        StepListener* listener;
        int order;
        std::uint64_t seq;
    };
    std::vector<Listener> listeners;
    std::vector<Listener> stepping;  // this step's listeners, kept to spare an allocation
    std::uint64_t listenerSeq = 0;

    // Pairs of bodies touching after the last step, by serials (lower first), sorted.
    struct Touch {
        std::uint64_t a = 0, b = 0;
        bool operator<(const Touch& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Touch& o) const { return a == o.a && b == o.b; }
    };
    std::vector<Touch> touching;
    struct {
        std::vector<SeenPair> seen, pairs;
        std::vector<Touch> now;
        std::vector<NoticeEvent> events;
    } scratch;                                   // collectEvents' lists, kept to spare allocations
    std::vector<const btBroadphaseProxy*> near;  // rays()' scratch, likewise
    struct {
        long step = -1;  // the step it was gathered for
        const BodyHandle* car = nullptr;
        btVector3 lo, hi;
        std::vector<const btBroadphaseProxy*> near;
    } wheelArea;

    std::function<void(std::uint64_t)> poseTrace;
    std::uint64_t poseHash() const;

    std::vector<PoseNode> nodes;
    std::vector<int> freeNodes;
    std::unordered_map<const Object*, int> nodeOf;
    long pass = 0;               // passes that brought every body's pose up to the scene
    std::uint64_t poseTick = 0;  // changes seen to nodes' poses

    bool dirty = false;
    std::uint64_t nextSerial = 0;
    long steps = 0;

private:
    void reassign();
    void syncBody(BodyHandle& b);
    int nodeFor(const Object* object);
    void releaseNode(int node);
    bool aboveMoved(const BodyHandle& b);
    void notePlaced(BodyHandle& b);
    BodyHandle& createBody();
    void destroyBody(BodyHandle& b);
    void addToWorld(BodyHandle& b);
    void removeFromWorld(BodyHandle& b);
    void buildSingle(BodyHandle& b);
    void buildCompound(BodyHandle& b);
    void applyRigidSettings(BodyHandle& b);
    void placeFromObject(BodyHandle& b);
    void writeBack(BodyHandle& b);
    void createVehicle(BodyHandle& b, RaycastVehicle& v);
    void destroyVehicle(BodyHandle& b);
    void collectEvents();
    std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 scale, bool convex,
                                                BodyHandle& b);
};

BodyHandle* handleOf(const btCollisionObject* object);

}  // namespace lumi
