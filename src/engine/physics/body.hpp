#pragma once

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/physics/world.hpp"

namespace lumi {

// The world's link of a component; a copy of a template starts unlinked.
struct PhysicsLink {
    BodyHandle* handle = nullptr;
    bool registered = false;
    bool enabled = false;  // a collider's switches as last built
    bool trigger = false;
    PhysicsLink() = default;
    PhysicsLink(const PhysicsLink&) {}
    PhysicsLink& operator=(const PhysicsLink&) { return *this; }
};

// A simulated body. The colliders on its object and on its children (down to the next rigid
// body) make one compound shape. Drag is applied each step as v <- v * max(0, 1 - drag * dt).
class RigidBody : public Cloneable<RigidBody> {
public:
    BodyKind kind = BodyKind::Dynamic;
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    Vec3 centreOfMass{0.f};   // in the object's frame
    Vec3 linearFactor{1.f};   // 0 on an axis locks movement along it
    Vec3 angularFactor{1.f};  // 0 on an axis locks rotation about it

    RigidBody() = default;
    explicit RigidBody(float m, BodyKind k = BodyKind::Dynamic) : kind(k), mass(m) {}
    RigidBody(const RigidBody&) = default;
    ~RigidBody() override;

    bool inWorld() const { return link_.handle != nullptr; }
    // World-space velocity of the centre of mass (m/s) and angular velocity (rad/s).
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    Vec3 pointVelocity(Vec3 worldPoint) const;
    Vec3 worldCentreOfMass() const;
    // Forces act during the next step; impulses change the velocity at once.
    void addForce(Vec3 force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint);
    void addTorque(Vec3 torque);
    void addImpulse(Vec3 impulse);

protected:
    void shownChanged(bool shown) override;

private:
    friend struct PhysicsWorld::Impl;
    PhysicsLink link_;
    Vec3 velocity_{0.f};  // kept while out of the world
    Vec3 angularVelocity_{0.f};
};

}  // namespace lumi
