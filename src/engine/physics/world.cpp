#include "engine/physics/world.hpp"

namespace lumi {

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(float) { (void)engine_; }

}  // namespace lumi
