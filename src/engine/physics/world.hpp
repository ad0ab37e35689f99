#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math.hpp"

namespace lumi {

class Engine;
class Object;
class Collider;
class RigidBody;
class RaycastVehicle;

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

struct RayHit {
    Object* object = nullptr;  // the object carrying the collider that was hit
    Collider* collider = nullptr;
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
};

enum class QueryTriggers { Ignore, Hit };
// Which poses a query meets: the scene's now (every body checked, which costs), or those of
// the last physics step, a frame old at most (enough for a camera).
enum class QueryPoses { Current, LastStep };

// Runs at the start of every physics step, before the simulation: drive trains, the autopilot.
class StepListener {
public:
    virtual ~StepListener() = default;
    virtual void physicsStep(float dt) = 0;
};

enum class BodyKind { Static, Kinematic, Dynamic };

// One collider as it stands in the world: an oriented box around its shape (exact for boxes).
struct ColliderShape {
    const Collider* collider = nullptr;
    Object* object = nullptr;      // the collider's object
    Object* bodyObject = nullptr;  // the rigid body's object, or the collider's own
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    Vec3 centre{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 halfExtents{0.f};
    Vec3 aabbMin{0.f}, aabbMax{0.f};
};

struct BodyHandle;  // the world's record of one body

// The physics world over Bullet: bodies, colliders, triggers, rays and contact notices.
// Colliders and rigid bodies join when their object is shown and leave when it is hidden
// or destroyed; the world picks the changes up at the next step or query.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of `dt` seconds, then its contact and trigger notices.
    void step(float dt);
    long stepCount() const;

    // A digest of every body's pose, position and rotation bit for bit, in the order the
    // bodies were made: two runs of the same inputs agree on it after every step.
    std::uint64_t poseHash() const;
    // Called after every step with that step's pose digest; empty (the default) costs nothing.
    void setPoseTrace(std::function<void(std::uint64_t)> trace);

    Vec3 gravity() const;
    void setGravity(Vec3 g);

    // The closest collider along the ray whose object's layer is in `layerMask`.
    std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  std::uint32_t layerMask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::Ignore,
                                  QueryPoses poses = QueryPoses::Current);
    // Rays that lie close together, answered as raycast answers each (`hits[i]` for
    // `rays[i]`) with one walk of the broadphase for all of them.
    struct Ray {
        Vec3 origin{0.f};
        Vec3 direction{0.f, 0.f, 1.f};
        float maxDistance = 0.f;
    };
    void raycasts(std::span<const Ray> rays, std::span<std::optional<RayHit>> hits,
                  std::uint32_t layerMask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::Ignore,
                  QueryPoses poses = QueryPoses::Current);
    // The first solid collider a sphere of `radius` meets moving from `origin` along
    // `direction` for up to `maxDistance`, passing through triggers and the body that takes
    // its pose from `ignore`. `distance` is how far the centre travels before touching;
    // `object` is the body's object.
    std::optional<RayHit> sphereCast(Vec3 origin, Vec3 direction, float radius, float maxDistance,
                                     const Object* ignore = nullptr,
                                     std::uint32_t layerMask = kAllLayers,
                                     QueryPoses poses = QueryPoses::Current);
    // Every collider in the world, in the order they joined.
    std::vector<ColliderShape> colliders();
    // Those on one of `under` or below it, in the same order: only their shapes are worked out.
    std::vector<ColliderShape> colliders(std::span<const Object* const> under);

    // Listeners run in increasing `order`, then in the order they were added.
    void addStepListener(StepListener& listener, int order = 0);
    void removeStepListener(StepListener& listener);

    // --- called by the components ---
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(RigidBody& body);
    void remove(RigidBody& body);
    void add(RaycastVehicle& vehicle);
    void remove(RaycastVehicle& vehicle);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumi
