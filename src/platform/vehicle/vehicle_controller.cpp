/*
 * Spawns cars from templates, remembers which one the player drives, and merges keyboard, gamepad,
 * on-screen controls and tilt into one DriveInput. readDevices() folds the sources in one after
 * another: keys first, then the pad, then the on-screen set of the player's hand, with steering
 * clamped only at the end. It returns the result instead of applying it to the car; the gear
 * button is the exception and acts on the car directly.
 */
#include "platform/vehicle/vehicle_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "platform/vehicle/chase_camera.hpp"

namespace lumi::vehicle {

namespace {
// The active and the persistent scene are live; one built in the background is not yet.
bool inLoadedScene(const Component& c) {
    return c.object().scene()->live();
}
}  // namespace

VehicleController::VehicleController(Engine& engine) : engine_(engine) {}

Car* VehicleController::spawn(const Object& carTemplate, Vec3 position, Quat rotation,
                              bool registerAsPlayer, bool controllable, bool engineRunning) {
    if (!carTemplate.get<CarDefinition>()) {
        engine_.log().info("vehicle: '{}' is not a car template (no car definition)",
                           carTemplate.name);
        return nullptr;
    }
    Object& copy = engine_.instantiate(carTemplate, position, rotation);
    Car& car = Car::equip(copy);
    car.setControllable(controllable);
    car.setEngine(engineRunning);
    copy.setShown(true);  // templates are kept hidden
    if (registerAsPlayer) registerPlayerVehicle(car);
    return &car;
}

void VehicleController::registerPlayerVehicle(Car& car) {
    player_ = car;
    car.object().tag = "Player";
}

void VehicleController::deregisterPlayerVehicle() {
    // Blank input has to go out while player_ still names the car; once the reference is cleared,
    // activePlayerVehicle() returns null.
    if (Car* car = activePlayerVehicle()) car->setDeviceInput({});
    player_ = nullptr;
}

Car* VehicleController::activePlayerVehicle() const {
    Car* car = player_;
    // A car already marked for destruction counts as no player vehicle, so callers must expect
    // null even after registering one.
    return car && !car->object().destroyPending() ? car : nullptr;
}

void VehicleController::setChaseCameraEnabled(ChaseCamera& camera, bool on) {
    camera.setEnabled(on);
}

void VehicleController::setGamepad(const GamepadState& state) {
    pad_ = state;
    // Latched: after the first call the GamepadState service is no longer read, and pad_ keeps its
    // last state until the next call.
    padFed_ = true;
}

HandSet VehicleController::activeHandSet() const {
    return engine_.prefs().getString("leftrightcheck") == "left" ? HandSet::Left : HandSet::Right;
}

DriveInput VehicleController::readDevices(Car& car, float dt) {
    DriveInput in;
    const Input& keys = engine_.input();
    auto held = [&](Key a, Key b) { return keys.key(a) || keys.key(b); };
    if (held(Key::Up, Key::W)) in.throttle = 1.f;
    if (held(Key::Down, Key::S)) in.brake = 1.f;
    // Opposite keys held together cancel out to 0.
    in.steer = (held(Key::Right, Key::D) ? 1.f : 0.f) - (held(Key::Left, Key::A) ? 1.f : 0.f);
    in.handbrake = keys.key(Key::Space);

    const GamepadState* pad = padFed_ ? &pad_ : engine_.service<GamepadState>();
    if (pad && pad->connected) {
        // The stronger pedal wins, while steering adds up: the right key with the pad at -0.3
        // gives 0.7.
        in.throttle = std::max(in.throttle, pad->throttle);
        in.brake = std::max(in.brake, pad->brake);
        in.steer += pad->steer;
        in.handbrake = in.handbrake || pad->handbrake;
    }

    const HandSet set = activeHandSet();
    float buttons = 0.f, wheel = 0.f;
    bool gearPressed = false;
    // Every control of the loaded scenes, hidden ones too: a press on the other hand's set
    // is taken all the same, and every wheel springs back.
    const ComponentLists& lists = engine_.componentLists();
    lists.forEach<DriveButton>([&](DriveButton& b) {
        if (!inLoadedScene(b)) return;
        // Must stay above the set test, or presses on the other hand's buttons would not be taken.
        const bool pressed = b.takePress();
        if (b.set != set) return;
        const bool down = b.held();
        switch (b.role) {
            case DriveRole::Gas:
                // A released button leaves the key or pad value alone.
                in.throttle = down ? 1.f : in.throttle;
                break;
            case DriveRole::Brake:
                in.brake = down ? 1.f : in.brake;
                break;
            case DriveRole::Left:
                buttons -= down ? 1.f : 0.f;
                break;
            case DriveRole::Right:
                buttons += down ? 1.f : 0.f;
                break;
            case DriveRole::Handbrake:
                in.handbrake = in.handbrake || down;
                break;
            case DriveRole::Gear:
                gearPressed = gearPressed || pressed;
                break;
        }
    });
    lists.forEach<SteeringWheel>([&](SteeringWheel& w) {
        if (!inLoadedScene(w)) return;
        // Runs whatever the steering mode, and before value() is read below.
        w.update(dt);
        if (w.set == set) wheel = w.value();
    });
    switch (mode_) {
        case MobileControl::TouchButtons:
            in.steer += buttons;
            break;
        case MobileControl::SteeringWheel:
            in.steer += wheel;
            break;
        case MobileControl::Tilt: {
            const float t = std::clamp(keys.tilt(), -1.f, 1.f);
            const float dead = std::clamp(tiltDeadZone, 0.f, 0.95f);
            // Rescaled so that steering starts from 0 at the edge of the dead zone: with 0.12, a
            // tilt of 0.56 gives 0.44 / 0.88 = 0.5. The cap of 0.95 above keeps the divisor from
            // reaching zero.
            if (std::abs(t) > dead)
                in.steer += std::copysign((std::abs(t) - dead) / (1.f - dead), t);
            break;
        }
    }
    in.steer = std::clamp(in.steer, -1.f, 1.f);
    // Toggles between reverse and gear 0, once per call however many gear buttons were pressed.
    if (gearPressed) car.changeGear(car.gear() == Car::kReverse ? 0 : Car::kReverse);
    return in;
}

}  // namespace lumi::vehicle
