#include "game/audio/CarSounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/physics/world.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi {

namespace {

constexpr float kNearInterval = 0.08f;  // s between beeps just outside the steady zone
constexpr float kFarInterval = 0.7f;    // s between beeps at the edge of the range

AudioSource* sourceOf(Object* o) {
    return o ? o->get<AudioSource>() : nullptr;
}

void setActive(Object* o, bool active) {
    if (o && o->activeSelf() != active) o->setShown(active);
}

}  // namespace

const OpTable& CarSounds::table() {
    static const OpTable t("CarSounds", {});
    return t;
}

float CarSounds::beepInterval(float distance) {
    if (distance < 0.f || distance > kSensorRange) return -1.f;
    if (distance <= kSteadyWithin) return 0.f;
    const float u = (distance - kSteadyWithin) / (kSensorRange - kSteadyWithin);
    return kNearInterval + (kFarInterval - kNearInterval) * u;
}

float CarSounds::measureObstacles(const vehicle::Car& car) const {
    // Three rays from each bumper, straight out: centre and both corners. The world as the
    // last physics step left it is a frame old at most, near enough for a beep, and spares
    // checking every body; the six rays share one walk of the broadphase.
    const vehicle::CarDesign& d = car.design();
    const Object& body = car.object();
    const Vec3 forward = body.forward();
    std::array<PhysicsWorld::Ray, 6> rays;
    std::size_t n = 0;
    for (float end : {1.f, -1.f}) {
        for (float side : {-0.4f, 0.f, 0.4f}) {
            const Vec3 local(d.bodyCentre.x + side * d.bodySize.x, d.bodyCentre.y,
                             d.bodyCentre.z + end * (d.bodySize.z * 0.5f + 0.02f));
            rays[n++] = {body.transformPoint(local), forward * end, kSensorRange};
        }
    }
    std::array<std::optional<RayHit>, 6> hits;
    engine().physics().raycasts(rays, hits, kAllLayers, QueryTriggers::Ignore,
                                QueryPoses::LastStep);
    float nearest = 1e9f;
    for (const auto& hit : hits)
        if (hit && hit->object && hit->object->tag == "hurdle")
            nearest = std::min(nearest, hit->distance);
    return nearest;
}

void CarSounds::silence() {
    for (Object* o : {engineSound, screechSound, sensorTone}) setActive(o, false);
    nearest_ = 1e9f;
    sinceBeep_ = 1e9f;
    screech_ = 0.f;
}

void CarSounds::frame() {
    Prefs& p = prefs();
    auto* controller = engine().service<vehicle::VehicleController>();
    vehicle::Car* car = controller ? controller->activePlayerVehicle() : nullptr;
    const bool on = p.getString(keys::kCarSound) != "off" &&
                    p.getString(keys::kSoundToggle) == "on" &&
                    p.getString(keys::kPausedGame) != "done" && car && car->engineRunning() &&
                    p.getInt(keys::kVoff) != 10;
    if (!on) {
        silence();
        return;
    }
    const float slider = p.getFloat(keys::kSoundSlider);
    const vehicle::DriveInput& in = car->appliedInput();
    const float speed = std::abs(car->forwardSpeed());
    const vehicle::CarDesign& d = car->design();

    // Engine: pitch with the revs, louder with the throttle and the revs.
    setActive(engineSound, true);
    if (AudioSource* s = sourceOf(engineSound)) {
        const float rpm = std::max(car->engineRpm(), d.idleRpm);
        const float revs = std::clamp((rpm - d.idleRpm) / (d.maxRpm - d.idleRpm), 0.f, 1.f);
        s->pitch = std::clamp(rpm / kEngineClipRpm, 0.4f, 4.5f);
        s->volume = slider * (0.3f + 0.35f * in.throttle + 0.25f * revs);
    }

    // Tyres: hard braking or the handbrake while moving.
    const bool skidding = speed > 0.5f && (in.handbrake || in.brake > 0.7f);
    const float target = skidding ? std::min(1.f, speed / 3.f) : 0.f;
    const float rate = deltaTime() / (skidding ? 0.05f : 0.25f);
    screech_ += std::clamp(target - screech_, -rate, rate);
    setActive(screechSound, screech_ > 0.01f);
    if (AudioSource* s = sourceOf(screechSound)) s->volume = slider * 0.8f * screech_;

    // Parking sensor: only at parking pace.
    nearest_ = speed <= kSensorTopSpeed ? measureObstacles(*car) : 1e9f;
    const float interval = beepInterval(nearest_);
    setActive(sensorTone, interval == 0.f);
    if (AudioSource* s = sourceOf(sensorTone)) s->volume = slider * 0.7f;
    sinceBeep_ += deltaTime();
    if (interval > 0.f && sinceBeep_ >= interval) {
        if (AudioSource* s = sourceOf(sensorSound)) s->playOneShot(beep, slider * 0.7f);
        sinceBeep_ = 0.f;
    }
    if (interval < 0.f) sinceBeep_ = 1e9f;  // the first beep on coming into range is at once
}

}  // namespace lumi
