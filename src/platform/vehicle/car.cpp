/*
 * Turns pedal and steering input into steering angles, drive forces and brake forces on the
 * raycast wheels of a body. frame() latches the player's input and moves the visible wheels, while
 * physicsStep() merges that input with the virtual one, eases the steering, runs the gearbox and
 * writes the result to each wheel. Layout, spring and tyre settings are worked out from the design
 * by static helpers, so building a car and retuning it share one calculation. Physics steps arrive
 * only between shown() and hidden() or destroyed(), which register and unregister the car as a
 * step listener.
 */
#include "platform/vehicle/car.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi::vehicle {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kGravity = 9.81f;
constexpr float kSteerRate = 2.5f;   // full lock in 0.4 s ...
constexpr float kCentreRate = 5.f;   // ... and back in 0.2 s
constexpr float kRolling = 0.012f;   // rolling resistance, of the weight; also holds a stopped car
constexpr float kShiftPause = 0.5f;  // seconds between two automatic shifts
constexpr float kBrakeCutsDrive = 0.05f;

// Moves by at most step and lands exactly on the target instead of overshooting, so callers pass a
// rate multiplied by dt.
float approach(float from, float to, float step) {
    return from < to ? std::min(to, from + step) : std::max(to, from - step);
}

// Share of peak torque by engine speed: strong from idle, best at the peak, falling off to the
// limiter.
float torqueShare(const CarDesign& s, float rpm) {
    // Forcing idle < peak < top by at least 1 rpm keeps the divisions below away from zero,
    // whatever the design holds.
    const float idle = s.idleRpm, peak = std::max(s.peakRpm, idle + 1.f),
                top = std::max(s.maxRpm, peak + 1.f);
    float share;
    if (rpm <= idle) {
        share = 0.8f;
    } else if (rpm <= peak) {
        share = 0.8f + 0.2f * (rpm - idle) / (peak - idle);
    } else {
        share = 1.f - 0.25f * (rpm - peak) / (top - peak);
    }
    // The limiter fades the torque out over the last few per cent.
    const float limiter = std::clamp((top - rpm) / (0.04f * top), 0.f, 1.f);
    return share * limiter;
}

// Wheel turns per minute times the gearing: 10 m/s on a 0.3 m wheel is about 318 rpm, and a total
// ratio of 10 makes that 3183 at the engine. Signs are dropped, so reversing gives a positive
// figure too.
float rpmOf(float speed, float radius, float totalRatio) {
    return std::abs(speed) / std::max(radius, 0.05f) * 60.f / kTwoPi * std::abs(totalRatio);
}

}  // namespace

DriveInput combine(const DriveInput& a, const DriveInput& b) {
    DriveInput out;
    out.throttle = std::clamp(std::max(a.throttle, b.throttle), 0.f, 1.f);
    out.brake = std::clamp(std::max(a.brake, b.brake), 0.f, 1.f);
    out.steer = std::clamp(a.steer + b.steer, -1.f, 1.f);
    out.handbrake = a.handbrake || b.handbrake;
    return out;
}

const OpTable& Car::table() {
    static const OpTable t("Car", {});
    return t;
}

// Settings are copied but running state is not: the inputs, steering, engine speed, shift timer
// and references to body and wheels start at their defaults. listening_ must start false, since
// the copy has not been registered with the physics world.
Car::Car(const Car& o)
    : Cloneable(o),
      StepListener(),
      spec_(o.spec_),
      tuning_(o.tuning_),
      engineOn_(o.engineOn_),
      controllable_(o.controllable_),
      neutral_(o.neutral_),
      semiAutomatic_(o.semiAutomatic_),
      gear_(o.gear_) {}

Car::~Car() {
    // Unregisters directly instead of through listen(false), which would also reach for the
    // wheels.
    if (listening_) engine().physics().removeStepListener(*this);
}

std::array<WheelSpec, 4> Car::wheelsOf(const CarDesign& design) {
    auto wheels = design.wheels;
    // A single non-zero hub marks the design as laid out, and then all four hubs are kept as
    // given.
    const bool placed = std::any_of(wheels.begin(), wheels.end(),
                                    [](const WheelSpec& w) { return w.hub != Vec3(0.f); });
    if (!placed) {
        // A body 1.8 m wide and 4 m long with 0.2 m wheels gets hubs at x = 0.75 and z = 1.25
        // either side of the centre. Wheels 0 and 1 are the front pair and 2 and 3 the rear, which
        // the steered and driven defaults below rely on.
        const float x = 0.5f * design.bodySize.x - 0.5f * wheels[0].width - 0.05f;
        const float z = 0.5f * design.bodySize.z - std::max(0.75f, 0.18f * design.bodySize.z);
        const float sx[4] = {-1.f, 1.f, -1.f, 1.f};
        const float sz[4] = {1.f, 1.f, -1.f, -1.f};
        for (int i = 0; i < 4; ++i) wheels[i].hub = Vec3(sx[i] * x, wheels[i].radius, sz[i] * z);
    }
    if (std::none_of(wheels.begin(), wheels.end(), [](const WheelSpec& w) { return w.steered; }))
        wheels[0].steered = wheels[1].steered = true;
    if (std::none_of(wheels.begin(), wheels.end(), [](const WheelSpec& w) { return w.driven; }))
        wheels[2].driven = wheels[3].driven = true;
    return wheels;
}

// Each part is added only when absent, so a template's own body, wheels or script keep their
// settings. The script goes on last because created() looks up the body and the wheels.
Car& Car::equip(Object& root) {
    const auto* def = root.get<CarDefinition>();
    const CarDesign design = def ? def->design : CarDesign{};
    if (!root.get<RigidBody>()) {
        auto& rb = root.add<RigidBody>(design.mass);
        rb.centreOfMass = design.centreOfMass;
        rb.drag = 0.1f;
    }
    std::vector<Collider*> colliders;
    root.collectInChildren(colliders);
    // Triggers do not count as a body: a car with nothing but trigger colliders still gets the
    // box.
    if (std::none_of(colliders.begin(), colliders.end(),
                     [](const Collider* c) { return !c->isTrigger; }))
        root.add<BoxCollider>(design.bodySize, design.bodyCentre);
    if (!root.get<RaycastVehicle>()) root.add<RaycastVehicle>().wheels = wheelConfigs(design);
    if (Car* car = root.get<Car>()) return *car;
    return root.add<Car>();
}

std::vector<WheelConfig> Car::wheelConfigs(const CarDesign& design, const ChassisTuning& tuning) {
    const float s = std::clamp(tuning.suspension, -1.f, 1.f);
    const float rate =
        s < 0.f ? glm::mix(1.f, kSoftestSprings, -s) : glm::mix(1.f, kStiffestSprings, s);
    // Soft springs raise the car and stiff ones lower it: -1 gives 0.7 times the rate and 4 cm up,
    // +1 gives 1.6 times the rate and 4 cm down.
    const float lift = s < 0.f ? -s * kRaisedBy : -s * kLoweredBy;
    const float camber = camberAngle(tuning.camber);
    const float tyre = 1.f + std::clamp(tuning.tyreSize, 0.f, kLargestTyre);
    // How far a spring gives under a quarter of the car, with stiffness taken per unit of mass: 20
    // gives 9.81 / 80, about 0.12 m. The cap at 0.8 of the rest length leaves some spring when the
    // stiffness is very low.
    const auto sagOf = [](float rest, float stiffness) {
        return std::min(0.8f * rest, kGravity / (4.f * std::max(1.f, stiffness)));
    };
    std::vector<WheelConfig> out;
    for (const WheelSpec& ws : wheelsOf(design)) {
        WheelConfig w;
        w.radius = ws.radius * tyre;
        // What the tyre grew below its hub comes off the spring, so the hub rides that much
        // lower and the body stays where it was.
        const float drop = w.radius - ws.radius;
        const float rest = std::max(0.05f, design.suspensionRest);
        // Mounted so that the wheel sits at its hub when the car as designed stands on its
        // springs.
        w.connection = ws.hub + kUp * (rest - sagOf(rest, design.suspensionStiffness));
        w.stiffness = design.suspensionStiffness * rate;
        // Damping in proportion, so the tuned car settles as the designed one does.
        w.dampingRelaxation = design.suspensionDamping * std::sqrt(rate);
        w.dampingCompression = design.suspensionCompression * std::sqrt(rate);
        w.suspensionRest = rest;
        // An untuned car skips this and keeps the design's rest length exactly. With rest 0.3,
        // stiffness 20 and full stiffening, the standing length is 0.3 - 0.123 - 0.04 = 0.137 and
        // the new sag 0.077, so the rest length becomes 0.214. Repeating matters only when the sag
        // cap applies, as that cap depends on the length being solved for.
        if (rate != 1.f || lift != 0.f || drop != 0.f) {
            // A few steps settle on the new length: what the new spring sags is added back.
            const float standing = rest - sagOf(rest, design.suspensionStiffness) + lift - drop;
            for (int i = 0; i < 4; ++i)
                w.suspensionRest = std::max(0.05f, standing + sagOf(w.suspensionRest, w.stiffness));
        }
        w.maxTravel = w.suspensionRest;
        w.frictionSlip = design.frictionSlip;
        w.rollInfluence = design.rollInfluence;
        w.camber = camber;
        w.front = ws.steered;
        out.push_back(w);
    }
    return out;
}

float Car::camberAngle(float camber) {
    return -glm::radians(kMostCamberDeg) * std::clamp(camber, 0.f, 1.f);
}

// Configs are rebuilt from the design each time, so successive tunings replace one another and
// never add up. The tuning is stored even when there are no wheels to apply it to.
void Car::setTuning(const ChassisTuning& tuning) {
    tuning_ = tuning;
    RaycastVehicle* rig = wheels();
    if (!rig) return;
    const auto* def = object().get<CarDefinition>();
    const auto configs = wheelConfigs(def ? def->design : spec_, tuning);
    // The mounts stay as built; everything else follows the tuning.
    for (std::size_t i = 0; i < std::min(configs.size(), rig->wheels.size()); ++i) {
        const Vec3 mount = rig->wheels[i].connection;
        rig->wheels[i] = configs[i];
        rig->wheels[i].connection = mount;
    }
}

void Car::created() {
    body_ = object().get<RigidBody>();
    wheels_ = object().get<RaycastVehicle>();
    if (const auto* def = object().get<CarDefinition>()) {
        spec_ = def->design;
        wheelObjects_ = def->wheelObjects;
    }
}

void Car::listen(bool on) {
    // Hiding and then destroying a car asks for the same state twice; this check keeps the
    // registration and removal paired.
    if (on == listening_) return;
    listening_ = on;
    if (on) {
        engine().physics().addStepListener(*this);
        return;
    }
    engine().physics().removeStepListener(*this);
    // Nobody works the pedals now: no drive, brakes on.
    if (RaycastVehicle* w = wheels()) {
        for (std::size_t i = 0; i < w->wheels.size(); ++i) {
            w->setDriveForce(i, 0.f);
            w->setBrakeForce(i, spec_.brakeTorque / std::max(0.05f, w->wheels[i].radius));
        }
    }
}

void Car::shown() {
    listen(true);
}
void Car::hidden() {
    listen(false);
}
void Car::destroyed() {
    listen(false);
}

void Car::changeGear(int gear) {
    // An empty ratio list counts as one gear, so top is never below 0. With five ratios, gear 7
    // becomes 4 and gear -3 becomes reverse.
    const int top = static_cast<int>(std::max<std::size_t>(1, spec_.gearRatios.size())) - 1;
    if (gear < kReverse || gear > top) {
        log().info("car: no gear {}; {} used", gear, std::clamp(gear, kReverse, top));
        gear = std::clamp(gear, kReverse, top);
    }
    gear_ = gear;
    // Holds the automatic off for half a second after a manual change, though below 0.5 m/s
    // shiftGears() still drops a higher gear to first.
    shiftTimer_ = kShiftPause;
}

float Car::forwardSpeed() const {
    const RigidBody* rb = body();
    return rb ? glm::dot(rb->velocity(), object().forward()) : 0.f;
}

float Car::speedKmh() const {
    return std::abs(forwardSpeed()) * 3.6f;
}

float Car::ratio(int gear) const {
    // The negative ratio is what makes driveForce() push backwards; rpmOf() ignores the sign.
    if (gear < 0) return -std::abs(spec_.reverseRatio) * spec_.finalDrive;
    if (spec_.gearRatios.empty()) return spec_.finalDrive;
    const auto g =
        std::min<std::size_t>(static_cast<std::size_t>(gear), spec_.gearRatios.size() - 1);
    return spec_.gearRatios[g] * spec_.finalDrive;
}

// Newtons at the tyres in `gear` at `speed` (m/s): signed, positive pushes forwards.
float Car::driveForce(int gear, float speed, float throttle) const {
    const float r = wheelsOf(spec_)[3].radius;
    const float total = ratio(gear);
    // The idle floor lets a standing car pull away, since its wheels alone would put the engine at
    // 0 rpm.
    const float rpm = std::max(rpmOf(speed, r, total), spec_.idleRpm);
    const float torque = throttle * spec_.engineTorque * torqueShare(spec_, rpm);
    return torque * total * spec_.driveScale / std::max(r, 0.05f);
}

// Called for forward gears only, so it never leaves or enters reverse. It makes at most one shift
// per call.
void Car::shiftGears(float coupledRpm, float speed, float throttle, float dt) {
    shiftTimer_ -= dt;
    const int top = static_cast<int>(spec_.gearRatios.size()) - 1;
    // Comes before the pause check, so a car that has just stopped is in first at once.
    if (std::abs(speed) < 0.5f && gear_ > 0) {
        gear_ = 0;  // pull away in first
        return;
    }
    if (shiftTimer_ > 0.f) return;
    const float upRpm = spec_.peakRpm + 0.7f * (spec_.maxRpm - spec_.peakRpm);
    if (gear_ < top && coupledRpm >= upRpm && throttle > 0.1f) {
        // Only while the next gear still pulls against the drag: otherwise the car would
        // fall back and hunt between the two.
        const float drag = body_ ? body_->drag : 0.f;
        const float resist = spec_.mass * (drag * std::abs(speed) + kRolling * kGravity);
        if (driveForce(gear_ + 1, speed, throttle) > resist) {
            ++gear_;
            shiftTimer_ = kShiftPause;
        }
        return;
    }
    if (gear_ > 0) {
        // The down threshold sits below where an upshift lands, so the gears do not flip back.
        // With a peak of 4000 and a maximum of 6000, upRpm is 5400; ratios of 3 and 2 drop the
        // engine to 3600 after the shift, and it shifts down only under 2880.
        const float step = ratio(gear_) / ratio(gear_ - 1);
        if (coupledRpm < 0.8f * upRpm * step) {
            --gear_;
            shiftTimer_ = kShiftPause;
        }
    }
}

void Car::physicsStep(float dt) {
    if (!body_) body_ = object().get<RigidBody>();
    if (!wheels_) wheels_ = object().get<RaycastVehicle>();
    RaycastVehicle* rig = wheels_;
    if (!body_ || !rig || !rig->ready()) return;

    DriveInput in = combine(device_, virtual_);
    // Full brake and nothing else, replacing both the player's and the virtual input; applied_
    // then reports this instead of what was asked.
    if (!controllable_) in = DriveInput{0.f, 1.f, 0.f, false};
    applied_ = in;
    const auto specs = wheelsOf(spec_);
    const float v = forwardSpeed();

    // Steering: less lock the faster it goes, eased in and out.
    const float fast = std::clamp(std::abs(v) * 3.6f / std::max(1.f, spec_.topSpeedKmh), 0.f, 1.f);
    const float lock = glm::radians(glm::mix(spec_.maxSteerDeg, spec_.highSpeedSteerDeg, fast));
    const float target = in.steer * lock;
    // The faster rate also applies when the wheel must cross to the other side, or when rising
    // speed shrinks the allowed lock.
    const bool centring = std::abs(target) < std::abs(steer_) || target * steer_ < 0.f;
    steer_ = approach(steer_, target,
                      glm::radians(spec_.maxSteerDeg) * (centring ? kCentreRate : kSteerRate) * dt);
    float frontZ = 0.f, rearZ = 0.f;
    int fronts = 0, rears = 0, driven = 0;
    for (const WheelSpec& w : specs) {
        if (w.steered) {
            frontZ += w.hub.z;
            ++fronts;
        } else {
            rearZ += w.hub.z;
            ++rears;
        }
        driven += w.driven ? 1 : 0;
    }
    // Distance between the mean z of the steered and of the unsteered wheels. The fallbacks of 1
    // and -1 stand in for an empty group, and the 0.5 m floor keeps the turning radius below from
    // collapsing.
    const float wheelbase =
        std::max(0.5f, (fronts ? frontZ / fronts : 1.f) - (rears ? rearZ / rears : -1.f));

    // Engine and gearbox.
    float drive = 0.f;
    const float r = specs[3].radius;
    if (engineOn_) {
        float rpmTarget = spec_.idleRpm + in.throttle * (0.8f * spec_.maxRpm - spec_.idleRpm);
        if (!neutral_) {
            // Shifts before the speed and force are worked out, so both use the gear just chosen.
            if (semiAutomatic_ && gear_ >= 0)
                shiftGears(rpmOf(v, r, ratio(gear_)), v, in.throttle, dt);
            const float coupled = rpmOf(v, r, ratio(gear_));
            // Pressing the brake to 0.05 or more cuts the drive, so throttle and brake together
            // only brake. In neutral drive stays 0 and the throttle just revs the engine.
            if (in.brake < kBrakeCutsDrive) drive = driveForce(gear_, v, in.throttle);
            rpmTarget = std::max(coupled, spec_.idleRpm + in.throttle * 0.4f * spec_.peakRpm);
        }
        // rpm_ is only a smoothed reading: driveForce() derives its own engine speed from the
        // car's speed.
        rpm_ = approach(rpm_, std::min(rpmTarget, spec_.maxRpm), 8000.f * dt);
    } else {
        rpm_ = approach(rpm_, 0.f, 3000.f * dt);
    }

    const float rolling = kRolling * spec_.mass * kGravity / 4.f;
    // A vehicle given fewer wheels than the design describes works the ones it has.
    const std::size_t count = std::min(specs.size(), rig->wheels.size());
    for (std::size_t i = 0; i < count; ++i) {
        const WheelSpec& w = specs[i];
        float angle = 0.f;
        // Near-zero steering keeps the angle at 0, because the radius would divide by a vanishing
        // tangent.
        if (w.steered && std::abs(steer_) > 1e-5f) {
            // Both front wheels aim at the one turning centre (on the rear axle's line).
            const float radius = wheelbase / std::tan(steer_);
            // The wheel nearer the turning centre turns more: with a 2.5 m wheelbase and 0.5 rad
            // of steering the radius is 4.58 m, giving 0.58 rad at x = 0.75 and 0.44 rad at x =
            // -0.75.
            angle = std::atan(wheelbase / (radius - w.hub.x));
        }
        rig->setSteering(i, angle);
        rig->setDriveForce(i, w.driven && driven ? drive / static_cast<float>(driven) : 0.f);
        const float radius = std::max(0.05f, w.radius);
        // Torque over radius gives force at the tyre. Rolling resistance is added even with the
        // pedal up, about 35 N a wheel for 1200 kg.
        float brake = in.brake * spec_.brakeTorque / radius * spec_.brakeScale + rolling;
        if (in.handbrake && !w.steered) brake += spec_.handbrakeTorque / radius;
        rig->setBrakeForce(i, brake);
    }
}

void Car::frame() {
    auto* controller = engine().service<VehicleController>();
    if (controller && controller->activePlayerVehicle() == this) {
        device_ = controller->readDevices(*this, deltaTime());
    } else {
        // Cleared when the player drives another vehicle, so the last pedals do not stay pressed;
        // the virtual input is left alone.
        device_ = {};
    }
    RaycastVehicle* rig = wheels_;
    if (!rig || !rig->ready()) return;
    for (std::size_t i = 0; i < wheelObjects_.size(); ++i) {
        Object* w = wheelObjects_[i];
        if (!w || w->destroyPending()) continue;
        const WheelState& s = rig->wheelState(i);
        w->setPosition(s.position);
        w->setRotation(s.rotation);
    }
}

}  // namespace lumi::vehicle
