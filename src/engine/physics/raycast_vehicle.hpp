#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/physics/body.hpp"

namespace lumi {

// One wheel of a raycast vehicle, in its object's local frame.
struct WheelConfig {
    Vec3 connection{0.f};  // where the suspension meets the body; the ray goes down from here
    float radius = 0.33f;
    float suspensionRest = 0.25f;
    float maxTravel = 0.25f;         // compression and extension from rest
    float stiffness = 28.f;          // spring rate per unit of the body's mass
    float dampingRelaxation = 3.2f;  // also per unit mass
    float dampingCompression = 2.6f;
    float frictionSlip = 2.2f;  // tyre grip, times the wheel's load
    float rollInfluence = 0.1f;
    // Radians the wheel leans about its heading; negative tips its top in towards the body.
    float camber = 0.f;
    bool front = false;
};

// What one wheel did in the last step.
struct WheelState {
    Vec3 position{0.f};  // wheel centre, world
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    bool grounded = false;
    Vec3 contactPoint{0.f};
    float suspensionLength = 0.f;
    float skid = 1.f;  // 1 grips, less slides
};

// Wheels that ride on rays cast down from the rigid body on the same object: suspension,
// tyre grip, drive and brake forces. Set the wheels before the object is shown; after that
// their count and mounts stay, while radius, springs, dampers, rest length, travel, grip, roll
// and camber may change and take effect at the next step.
class RaycastVehicle : public Cloneable<RaycastVehicle> {
public:
    std::vector<WheelConfig> wheels;

    RaycastVehicle() = default;
    RaycastVehicle(const RaycastVehicle&) = default;
    ~RaycastVehicle() override;

    // Radians; positive turns the wheel towards +x of the body (right, seen from above).
    void setSteering(std::size_t wheel, float radians);
    // Newtons at the tyre along its heading; negative drives backwards.
    void setDriveForce(std::size_t wheel, float newtons);
    // Newtons the brake can hold at the tyre.
    void setBrakeForce(std::size_t wheel, float newtons);
    float steering(std::size_t wheel) const { return at(wheel).steer; }
    const WheelState& wheelState(std::size_t wheel) const { return at(wheel).state; }
    bool ready() const { return link_.handle != nullptr; }

protected:
    void shownChanged(bool shown) override;

private:
    friend struct PhysicsWorld::Impl;
    struct Command {
        float steer = 0.f;
        float drive = 0.f;
        float brake = 0.f;
        WheelState state;
    };
    Command& at(std::size_t wheel);
    const Command& at(std::size_t wheel) const;
    std::vector<Command> commands_;
    PhysicsLink link_;
};

}  // namespace lumi
