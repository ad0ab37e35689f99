/*
 * Puts the physics components into the world when shown and takes them out when hidden or
 * destroyed, and gives scripts access to their state. Once the world's sync has made a handle, the
 * rigid body accessors talk to the Bullet body; until then velocities live in cached fields that a
 * new body starts from. Wheel commands are stored here for the world's step to read. The character
 * mover does not wait for a step: it sweeps a capsule through the world and moves its object at
 * once.
 */
#include <algorithm>

#include "engine/assert.hpp"
#include "engine/engine.hpp"
#include "engine/physics/world_impl.hpp"
#include "engine/render.hpp"

namespace lumi {

// --- rigid body ---

RigidBody::~RigidBody() {
    // The world keeps raw pointers to registered components, so one destroyed while registered has
    // to leave first.
    if (link_.registered) engine().physics().remove(*this);
}

void RigidBody::shownChanged(bool shown) {
    if (shown) {
        engine().physics().add(*this);
    } else {
        engine().physics().remove(*this);
    }
}

Vec3 RigidBody::velocity() const {
    // removeRigid copies the body's last velocity into the cached field, so this reads on smoothly
    // after hiding.
    return link_.handle ? toVec(link_.handle->body->getLinearVelocity()) : velocity_;
}

void RigidBody::setVelocity(Vec3 v) {
    velocity_ = v;
    // For static and kinematic bodies the value is cached but not passed to Bullet.
    if (link_.handle && kind == BodyKind::Dynamic) {
        link_.handle->body->setLinearVelocity(toBt(v));
        link_.handle->body->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    return link_.handle ? toVec(link_.handle->body->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (link_.handle && kind == BodyKind::Dynamic) {
        link_.handle->body->setAngularVelocity(toBt(w));
        link_.handle->body->activate(true);
    }
}

Vec3 RigidBody::worldCentreOfMass() const {
    if (link_.handle) return toVec(link_.handle->body->getCenterOfMassPosition());
    return object().transformPoint(centreOfMass);
}

Vec3 RigidBody::pointVelocity(Vec3 worldPoint) const {
    // Linear velocity plus spin times lever arm: a spin of (0, 2, 0) at a point (3, 0, 0) from the
    // centre adds (0, 0, -6).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCentreOfMass());
}

void RigidBody::addForce(Vec3 force) {
    if (link_.handle) link_.handle->body->applyCentralForce(toBt(force));
}

void RigidBody::addForceAtPosition(Vec3 force, Vec3 worldPoint) {
    if (!link_.handle) return;
    btRigidBody& b = *link_.handle->body;
    // Bullet wants the offset from the centre of mass in world axes, not the world point itself.
    b.applyForce(toBt(force), toBt(worldPoint) - b.getCenterOfMassPosition());
}

void RigidBody::addTorque(Vec3 torque) {
    if (link_.handle) link_.handle->body->applyTorque(toBt(torque));
}

void RigidBody::addImpulse(Vec3 impulse) {
    if (link_.handle) {
        link_.handle->body->applyCentralImpulse(toBt(impulse));
    } else if (mass > 0.f) {
        // With no body yet the impulse becomes a velocity, 10 on a mass of 5 adding 2. Forces have
        // no such fallback and are dropped.
        velocity_ += impulse / mass;
    }
}

// --- colliders ---

Collider::~Collider() {
    if (link_.registered) engine().physics().remove(*this);
}

void Collider::shownChanged(bool shown) {
    if (shown) {
        engine().physics().add(*this);
    } else {
        engine().physics().remove(*this);
    }
}

ShapeParams MeshCollider::params() const {
    ShapeParams p{ShapeType::Mesh, centre, Vec3(0.f), 0.f, 0.f, 1, mesh.get(), 0};
    // A raised version makes the params differ although the pointer is the same, so the next sync
    // rebuilds the shape.
    if (mesh) p.meshVersion = mesh->version;
    return p;
}

// --- raycast vehicle ---

RaycastVehicle::~RaycastVehicle() {
    if (link_.registered) engine().physics().remove(*this);
}

void RaycastVehicle::shownChanged(bool shown) {
    if (shown) {
        engine().physics().add(*this);
    } else {
        engine().physics().remove(*this);
    }
}

RaycastVehicle::Command& RaycastVehicle::at(std::size_t wheel) {
    LUMI_ASSERT(wheel < wheels.size(), "a command to a wheel the vehicle does not have");
    // Grown on demand, so commands given before the vehicle is built are kept.
    if (commands_.size() < wheels.size()) commands_.resize(wheels.size());
    return commands_[wheel];
}

const RaycastVehicle::Command& RaycastVehicle::at(std::size_t wheel) const {
    // A wheel not commanded yet (or not there) reads as standing still.
    static const Command none;
    return wheel < commands_.size() ? commands_[wheel] : none;
}

void RaycastVehicle::setSteering(std::size_t wheel, float radians) {
    at(wheel).steer = radians;
}
void RaycastVehicle::setDriveForce(std::size_t wheel, float newtons) {
    at(wheel).drive = newtons;
}
void RaycastVehicle::setBrakeForce(std::size_t wheel, float newtons) {
    at(wheel).brake = std::max(0.f, newtons);
}

// --- character mover ---

Vec3 CharacterMover::move(Vec3 delta) {
    grounded_ = false;
    collided_ = false;
    Object& self = object();
    const Vec3 start = self.position();
    if (!physicsHandle()) {  // not in the world: nothing to meet
        self.setPosition(start + delta);
        return delta;
    }
    auto& impl = engine().physics().impl();
    // A limit of 60 degrees gives 0.5: surfaces whose normal has a y of at least 0.5 count as
    // ground.
    const float minNormalY = std::cos(glm::radians(slopeLimitDeg));
    Vec3 pos = start;
    Vec3 remaining = delta;
    for (int i = 0; i < 4; ++i) {
        const float len = glm::length(remaining);
        if (len < 1e-5f) break;
        const Vec3 dir = remaining / len;
        const Vec3 from = pos + centre;
        auto hit = impl.sweepCapsule(*this, from, from + remaining);
        if (!hit) {
            pos += remaining;
            break;
        }
        collided_ = true;
        // Stops skinWidth short of the surface: a length of 2, a fraction of 0.5 and a skin of
        // 0.02 give 0.98. The clamp prevents a backward step.
        const float travel = std::max(0.f, hit->fraction * len - skinWidth);
        pos += dir * travel;
        if (hit->normal.y >= minNormalY) grounded_ = true;
        remaining -= dir * travel;
        // Slide: keep only the part of the rest that runs along the surface.
        remaining -= hit->normal * glm::dot(remaining, hit->normal);
    }
    self.setPosition(pos);
    return pos - start;
}

}  // namespace lumi
