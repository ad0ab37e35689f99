/*
 * Steers the object at the car's current position each frame until it comes within range, then
 * hands its body to the physics; onetime latches that end, so no later frame moves it.
 */
#include "game/level/footballlookat.hpp"

#include <algorithm>

#include "engine/physics/body.hpp"

namespace lumi {

const OpTable& footballlookat::table() {
    static const OpTable t("footballlookat", {});
    return t;
}

void footballlookat::stop() {
    onetime = true;
    // Stopped: the speed its flight gave the kinematic body is not carried into the physics.
    if (auto* body = object().get<RigidBody>()) {
        body->kind = BodyKind::Dynamic;
        body->setVelocity(Vec3(0.f));
        body->setAngularVelocity(Vec3(0.f));
    }
}

void footballlookat::frame() {
    // Looked up again on each frame while unset, so a car that is shown late is still found.
    if (!foot) foot = level::findShownWithTag(engine(), "Player");
    Object* car = foot;
    if (!car || onetime) return;
    const Vec3 d = car->position() - object().position();
    const float dist = glm::length(d);
    if (dist <= kStopDistance) {
        stop();
        return;
    }
    // The distance is above 25 here, so the division can't be by zero. At 120 units a second, a
    // frame of 0.05 s moves the ball 6 units.
    object().setPosition(object().position() + d / dist * (unitsPerSecond * deltaTime()));
}

std::vector<Mat4> footballlookat::sweepPoses() const {
    return {object().worldMatrix()};
}

}  // namespace lumi
