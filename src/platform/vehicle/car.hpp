#pragma once

#include "engine/physics/physics.hpp"
#include "engine/script.hpp"
#include "platform/vehicle/car_design.hpp"

namespace lumi::vehicle {

// What the driver asks of the car.
struct DriveInput {
    float throttle = 0.f;  // 0..1
    float brake = 0.f;     // 0..1
    float steer = 0.f;     // -1 (left) .. 1 (right)
    bool handbrake = false;
};
// Two inputs at once: the stronger pedal, the summed steering, either handbrake.
DriveInput combine(const DriveInput& a, const DriveInput& b);

// A drivable car: engine, gearbox, brakes and steering over the raycast wheels of its body.
// The drive train works each physics step, so the frame rate does not change how it drives.
// Gear 0 is the first forward gear, -1 reverse.
class Car : public Cloneable<Car, Script>, public StepListener {
public:
    static constexpr int kReverse = -1;

    Car() = default;
    Car(const Car& other);
    ~Car() override;

    // Adds what a car template lacks for driving: a rigid body, a body collider, the wheels
    // and this script. Returns the car.
    static Car& equip(Object& root);
    // The car's wheels in the body's frame: as described, or laid out from the body's size.
    static std::array<WheelSpec, 4> wheelsOf(const CarDesign& design);

    // The ends of the tuning's range: the springs' rate against the design's, the change of
    // ride height (less than any car's gap between tyre and arch), the lean of the wheels.
    static constexpr float kSoftestSprings = 0.7f, kStiffestSprings = 1.6f;
    static constexpr float kRaisedBy = 0.04f, kLoweredBy = 0.04f;  // m
    static constexpr float kMostCamberDeg = 6.f;
    // The largest tyre the garage fits: its radius grows by this share.
    static constexpr float kLargestTyre = 0.15f;
    // The wheels' lean for the tuning's camber, radians: negative, the tops in.
    static float camberAngle(float camber);
    // The raycast wheels of `design` under `tuning` (clamped to its range): a softer spring
    // sags more, so the rest length makes up for it and the ride height moves by the
    // tuning's amount alone. A larger tyre has a larger radius, and a rest length shorter by
    // as much, so it stands on the road and the body keeps its height. The mounts are the
    // design's whatever the tuning.
    static std::vector<WheelConfig> wheelConfigs(const CarDesign& design,
                                                 const ChassisTuning& tuning = {});
    // Retunes a car's wheels; they take it at the next physics step.
    void setTuning(const ChassisTuning& tuning);
    const ChassisTuning& tuning() const { return tuning_; }

    const CarDesign& design() const { return spec_; }

    bool engineRunning() const { return engineOn_; }
    void setEngine(bool on) { engineOn_ = on; }
    // A car that may not be controlled ignores every input and holds its brakes.
    bool controllable() const { return controllable_; }
    void setControllable(bool on) { controllable_ = on; }
    int gear() const { return gear_; }
    void changeGear(int gear);
    bool neutral() const { return neutral_; }
    void setNeutral(bool on) { neutral_ = on; }
    // Semi-automatic: the forward gears shift themselves.
    bool semiAutomatic() const { return semiAutomatic_; }
    void setSemiAutomatic(bool on) { semiAutomatic_ = on; }

    // The player's controls, latched each frame by the vehicle controller.
    void setDeviceInput(const DriveInput& in) { device_ = in; }
    // Another driver working the same controls (the autopilot); kept until changed.
    void setVirtualInput(const DriveInput& in) { virtual_ = in; }
    const DriveInput& virtualInput() const { return virtual_; }
    // What drove the last step, after the control gate.
    const DriveInput& appliedInput() const { return applied_; }

    float forwardSpeed() const;  // m/s along the nose, negative backwards
    float speedKmh() const;
    float engineRpm() const { return rpm_; }
    float steerAngle() const { return steer_; }  // radians at the centre of the front axle
    RigidBody* body() const {
        if (RigidBody* b = body_) return b;
        return object().get<RigidBody>();
    }
    RaycastVehicle* wheels() const {
        if (RaycastVehicle* w = wheels_) return w;
        return object().get<RaycastVehicle>();
    }

    void physicsStep(float dt) override;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void created() override;
    void shown() override;
    void hidden() override;
    void destroyed() override;
    void frame() override;

private:
    float ratio(int gear) const;
    float driveForce(int gear, float speed, float throttle) const;
    void shiftGears(float coupledRpm, float speed, float throttle, float dt);
    void listen(bool on);

    CarDesign spec_;
    ChassisTuning tuning_;
    Ref<RigidBody> body_;
    Ref<RaycastVehicle> wheels_;
    std::array<Ref<Object>, 4> wheelObjects_{};
    bool engineOn_ = true;
    bool controllable_ = true;
    bool neutral_ = false;
    bool semiAutomatic_ = true;
    int gear_ = 0;
    float shiftTimer_ = 0.f;
    float rpm_ = 0.f;
    float steer_ = 0.f;
    bool listening_ = false;
    DriveInput device_, virtual_, applied_;
};

}  // namespace lumi::vehicle
