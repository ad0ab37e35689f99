#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace lumi::vehicle {

// Local car space: the origin is on the ground under the centre of the footprint, +z is
// the nose, +x the right-hand side, +y up.
struct WheelSpec {
    Vec3 hub{0.f};  // wheel centre at rest
    float radius = 0.33f;
    float width = 0.22f;
    bool steered = false;
    bool driven = false;
};

// What a car is made of and how it drives. The garage stat bars come from the same numbers.
struct CarDesign {
    std::string name;
    float mass = 1200.f;              // kg
    Vec3 bodySize{1.8f, 1.4f, 4.2f};  // collision box (width, height, length)
    Vec3 bodyCentre{0.f, 0.8f, 0.f};  // centre of the collision box
    Vec3 centreOfMass{0.f, 0.45f, 0.f};
    std::array<WheelSpec, 4> wheels{};  // front left, front right, rear left, rear right
    float maxSteerDeg = 35.f;
    float highSpeedSteerDeg = 12.f;  // steering lock at top speed
    float engineTorque = 260.f;      // Nm at peak
    float peakRpm = 4200.f;
    float maxRpm = 6500.f;
    float idleRpm = 800.f;
    std::vector<float> gearRatios{3.4f, 2.1f, 1.45f, 1.1f, 0.9f};
    float reverseRatio = 3.2f;
    float finalDrive = 3.7f;
    float brakeTorque = 2200.f;      // per wheel
    float handbrakeTorque = 3500.f;  // rear wheels
    float suspensionRest = 0.25f;
    float suspensionStiffness = 28.f;
    float suspensionDamping = 3.2f;
    float suspensionCompression = 2.6f;
    float frictionSlip = 2.2f;
    float topSpeedKmh = 170.f;
    // Share of the engine's torque and of the brakes' that reaches the tyres: a parking pace,
    // where the body's drag (set by the game's speed choice) decides the top speed.
    float driveScale = 0.24f;
    float brakeScale = 0.35f;
    float rollInfluence = 0.1f;  // how much cornering force rolls the body (0 none, 1 all)

    // Garage stat bars, 0..1.
    float statSpeed = 0.5f;
    float statAcceleration = 0.5f;
    float statHandling = 0.5f;
    float statBraking = 0.5f;
};

// The player's tuning of a car's chassis, each on the garage slider's scale. Within it every
// car keeps its wheels clear of the arches and its body clear of the ground.
struct ChassisTuning {
    float suspension = 0.f;  // -1 soft and raised, 0 as built, 1 stiff and lowered
    float camber = 0.f;      // 0 upright, 1 the most negative camber
    float tyreSize = 0.f;    // the tyres' growth: 0 as built, 0.15 each a sixth larger and more
};

// Carried by every car template, so the vehicle controller knows what it spawns.
class CarDefinition : public Cloneable<CarDefinition> {
public:
    CarDesign design;
    int garageIndex = 0;
    // Objects turned and spun as the wheels (front left, front right, rear left, rear right);
    // null ones are left alone.
    std::array<Ref<Object>, 4> wheelObjects{};

    CarDefinition() = default;
    CarDefinition(CarDesign s, int index) : design(std::move(s)), garageIndex(index) {}
};

}  // namespace lumi::vehicle
