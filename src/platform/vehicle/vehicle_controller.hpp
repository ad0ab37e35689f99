#pragma once

#include "engine/gamepad.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/service.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/drive_controls.hpp"

namespace lumi {
class Engine;
}

namespace lumi::vehicle {

class ChaseCamera;

// Which on-screen input steers on a phone; the pedals and the keyboard always work.
enum class MobileControl { TouchButtons, Tilt, SteeringWheel };

// The vehicle controller the game drives cars through: spawning, the player vehicle, engine,
// gears and the control gate, and the player's controls (keyboard, gamepad, the on-screen set
// of the player's hand, tilt). One per engine, which owns it as a service.
class VehicleController : public Service {
public:
    explicit VehicleController(Engine& engine);
    VehicleController(const VehicleController&) = delete;
    VehicleController& operator=(const VehicleController&) = delete;

    // A copy of `carTemplate` (which carries a CarDefinition) at that pose, shown and ready
    // to drive; null, with a log line, when the template is not a car.
    Car* spawn(const Object& carTemplate, Vec3 position, Quat rotation, bool registerAsPlayer,
               bool controllable, bool engineRunning);

    // The player vehicle is the one the controls and the chase camera drive; it is tagged
    // "Player".
    void registerPlayerVehicle(Car& car);
    void deregisterPlayerVehicle();
    Car* activePlayerVehicle() const;

    void setEngine(Car& car, bool on) { car.setEngine(on); }
    void setControllable(Car& car, bool on) { car.setControllable(on); }
    bool controllable(const Car& car) const { return car.controllable(); }
    void changeGear(Car& car, int gear) { car.changeGear(gear); }
    void setNeutral(Car& car, bool on) { car.setNeutral(on); }
    void setSemiAutomatic(Car& car, bool on) { car.setSemiAutomatic(on); }

    void setMobileControl(MobileControl mode) { mode_ = mode; }
    MobileControl mobileControl() const { return mode_; }
    void setButtonHeld(DriveButton& button, bool held) { button.setHeld(held); }
    void setChaseCameraEnabled(ChaseCamera& camera, bool on);

    // The desktop's gamepad, fed every frame; without it the engine's GamepadState service
    // is read, if there is one.
    void setGamepad(const GamepadState& state);
    float tiltDeadZone = 0.12f;

    // The set of on-screen controls that drives now.
    HandSet activeHandSet() const;
    // This frame's controls for `car`; the gear button's presses change its gear.
    DriveInput readDevices(Car& car, float dt);

private:
    Engine& engine_;
    Ref<Car> player_;
    MobileControl mode_ = MobileControl::SteeringWheel;
    GamepadState pad_;
    bool padFed_ = false;
};

}  // namespace lumi::vehicle
