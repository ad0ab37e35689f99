#pragma once

#include <memory>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/physics/body.hpp"
#include "engine/physics/world.hpp"

namespace lumi {

struct Mesh;

enum class ShapeType { Box, Sphere, Capsule, Mesh };

// What a collider's shape is built from; the world rebuilds the shape when it changes.
struct ShapeParams {
    ShapeType type = ShapeType::Box;
    Vec3 centre{0.f};
    Vec3 size{0.f};  // box
    float radius = 0.f;
    float height = 0.f;
    int direction = 1;
    const Mesh* mesh = nullptr;
    std::uint64_t meshVersion = 0;
    bool operator==(const ShapeParams&) const = default;
};

// A collision shape on an object. Without a rigid body above it, it is static (and follows
// its object when moved). Sizes are in the object's local units and scale with it.
class Collider : public Component {
public:
    Vec3 centre{0.f};
    bool isTrigger = false;
    bool enabled = true;

    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

    virtual ShapeParams params() const = 0;
    bool inWorld() const { return link_.handle != nullptr; }
    BodyHandle* physicsHandle() const { return link_.handle; }

protected:
    void shownChanged(bool shown) override;

private:
    friend struct PhysicsWorld::Impl;
    PhysicsLink link_;
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    Vec3 size{1.f};

    BoxCollider() = default;
    explicit BoxCollider(Vec3 s, Vec3 c = Vec3(0.f), bool trigger = false) : size(s) {
        centre = c;
        isTrigger = trigger;
    }
    ShapeParams params() const override {
        return {ShapeType::Box, centre, size, 0.f, 0.f, 1, nullptr, 0};
    }
};

class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    float radius = 0.5f;

    SphereCollider() = default;
    explicit SphereCollider(float r, Vec3 c = Vec3(0.f), bool trigger = false) : radius(r) {
        centre = c;
        isTrigger = trigger;
    }
    ShapeParams params() const override {
        return {ShapeType::Sphere, centre, Vec3(0.f), radius, 0.f, 1, nullptr, 0};
    }
};

// A capsule along one local axis (0 x, 1 y, 2 z); `height` includes both caps.
class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

    CapsuleCollider() = default;
    CapsuleCollider(float r, float h, Vec3 c = Vec3(0.f)) : radius(r), height(h) { centre = c; }
    ShapeParams params() const override {
        return {ShapeType::Capsule, centre, Vec3(0.f), radius, height, direction, nullptr, 0};
    }
};

// Triangles of an engine mesh. Static ones collide as the triangles; as part of a rigid body,
// as their convex hull.
class MeshCollider : public Cloneable<MeshCollider, Collider> {
public:
    std::shared_ptr<Mesh> mesh;

    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<Mesh> m) : mesh(std::move(m)) {}
    ShapeParams params() const override;
};

}  // namespace lumi
