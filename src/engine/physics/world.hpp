#pragma once

namespace lumi {

class Engine;

// The physics world over Bullet: bodies, colliders, triggers, rays and contact notices.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of `dt` seconds, then its contact and trigger notices.
    void step(float dt);

private:
    Engine& engine_;
};

}  // namespace lumi
