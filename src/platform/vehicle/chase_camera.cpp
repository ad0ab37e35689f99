#include "platform/vehicle/chase_camera.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/engine.hpp"
#include "engine/physics/world.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi::vehicle {

const OpTable& ChaseCamera::table() {
    static const OpTable t("ChaseCamera", {});
    return t;
}

void ChaseCamera::lateFrame() {
    Object* car = target;
    if (!car) {
        auto* controller = engine().service<VehicleController>();
        Car* player = controller ? controller->activePlayerVehicle() : nullptr;
        car = player ? &player->object() : nullptr;
    }
    if (!car) return;
    Vec3 nose = car->forward();
    nose.y = 0.f;
    nose = glm::length(nose) > 1e-4f ? glm::normalize(nose) : heading_;
    const bool snap = car->id() != following_;
    following_ = car->id();
    const float dt = deltaTime();
    heading_ =
        snap ? nose : glm::normalize(glm::mix(heading_, nose, 1.f - std::exp(-turnRate * dt)));
    const Vec3 at = car->position();
    const Vec3 pivot = at + kUp * lookHeight;
    PhysicsWorld& physics = engine().physics();
    // How far out along `dir` from the pivot the camera may sit, up to `length`; the car
    // itself never counts. Bodies as the last physics step left them are near enough, and
    // spare the camera a walk over every body of the course each frame.
    const auto room = [&](Vec3 dir, float length) {
        if (length < 1e-3f) return length;
        auto hit = physics.sphereCast(pivot, dir, clearance, length, car, kAllLayers,
                                      QueryPoses::LastStep);
        return hit ? hit->distance : length;
    };
    const float rise = height - lookHeight;
    const float length = std::hypot(distance, rise);
    const float usual = std::atan2(rise, distance);
    const auto boom = [&](float elevation) {
        return -heading_ * std::cos(elevation) + kUp * std::sin(elevation);
    };

    // The lowest boom that is clear enough, else the freest one, as a climb above the usual.
    const auto chooseClimb = [&] {
        if (room(boom(usual), length) >= kClearShare * length) return 0.f;
        float best = -1.f, climb = 0.f;
        for (float degrees : kClimbs) {
            const float e = glm::radians(degrees);
            if (e <= usual) continue;
            const float free = room(boom(e), length);
            if (free > best) best = free, climb = e - usual;
            if (free >= kClearShare * length) break;
        }
        return climb;
    };
    if (snap) climb_ = chooseClimb();

    const Vec3 place = pivot + boom(usual + climb_) * length;
    free_ = snap ? place : glm::mix(free_, place, 1.f - std::exp(-followRate * dt));
    // The line from the pivot out to the free place: the first solid thing on it decides how
    // far out the camera sits.
    const Vec3 line = free_ - pivot;
    const float out = glm::length(line);
    const float clear = room(line, out);
    // On the usual boom with a clear line (nearly always) that one cast is all it takes.
    if (!snap) {
        const bool settled = climb_ < 1e-3f && clear >= kClearShare * out;
        const float wanted = settled ? 0.f : chooseClimb();
        climb_ += (wanted - climb_) * (1.f - std::exp(-climbRate * dt));
    }
    reach_ = snap ? clear
                  : std::min(clear, reach_ + (out - reach_) * (1.f - std::exp(-releaseRate * dt)));
    Object& self = object();
    self.setPosition(out > 1e-3f ? pivot + line * (std::max(reach_, 0.f) / out) : free_);
    // From a climbed boom it looks nearer, down to a little behind the car's middle from
    // the steepest, or the car would slip off the bottom of the view.
    const float steepest = glm::radians(kClimbs[std::size(kClimbs) - 1]) - usual;
    const float ahead = lookAhead * (1.f - 1.5f * std::clamp(climb_ / steepest, 0.f, 1.f));
    self.lookAt(pivot + heading_ * ahead);
}

}  // namespace lumi::vehicle
