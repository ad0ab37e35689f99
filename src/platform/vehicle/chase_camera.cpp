#include "platform/vehicle/chase_camera.hpp"

#include <algorithm>
#include <cmath>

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
    const Vec3 place = at - heading_ * distance + kUp * height;
    free_ = snap ? place : glm::mix(free_, place, 1.f - std::exp(-followRate * dt));

    // The boom from a point inside the car out to the free place: the first solid thing on
    // it (the car itself aside) decides how far out the camera may sit.
    const Vec3 pivot = at + kUp * lookHeight;
    const Vec3 boom = free_ - pivot;
    const float length = glm::length(boom);
    float room = length;
    if (length > 1e-3f) {
        if (auto hit =
                engine().physics().sphereCast(pivot, boom, clearance, length, car, kAllLayers))
            room = hit->distance;
    }
    reach_ = snap
                 ? room
                 : std::min(room, reach_ + (length - reach_) * (1.f - std::exp(-releaseRate * dt)));
    Object& self = object();
    self.setPosition(length > 1e-3f ? pivot + boom * (std::max(reach_, 0.f) / length) : free_);
    self.lookAt(at + kUp * lookHeight + heading_ * lookAhead);
}

}  // namespace lumi::vehicle
