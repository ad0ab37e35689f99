#include "platform/vehicle/chase_camera.hpp"

#include <cmath>

#include "engine/engine.hpp"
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
    Object& self = object();
    self.setPosition(snap ? place
                          : glm::mix(self.position(), place, 1.f - std::exp(-followRate * dt)));
    self.lookAt(at + kUp * lookHeight);
}

}  // namespace lumi::vehicle
