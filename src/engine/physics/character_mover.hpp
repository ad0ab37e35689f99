#pragma once

#include "engine/physics/collider.hpp"

namespace lumi {

// A capsule moved by its owner rather than simulated (a walking pedestrian): move() sweeps it
// and slides along whatever it meets. Others collide with it as with a moving body.
class CharacterMover : public Cloneable<CharacterMover, CapsuleCollider> {
public:
    float slopeLimitDeg = 45.f;  // steeper surfaces are walls, not ground
    float skinWidth = 0.02f;     // gap kept from surfaces
    std::uint32_t collisionMask = kAllLayers;

    CharacterMover() {
        radius = 0.3f;
        height = 1.8f;
        centre = Vec3(0.f, 0.9f, 0.f);
    }

    // Moves the object by `delta` (world units), sliding along walls; returns the distance
    // actually moved. Gravity is the caller's: pass it in `delta`.
    Vec3 move(Vec3 delta);
    // The last move ended on ground no steeper than the slope limit.
    bool grounded() const { return grounded_; }
    // The last move was stopped or deflected by something.
    bool collided() const { return collided_; }

private:
    bool grounded_ = false;
    bool collided_ = false;
};

}  // namespace lumi
