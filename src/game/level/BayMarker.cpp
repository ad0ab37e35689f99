/*
 * Measures the car against the bay by taking the four ground corners of its body box into the
 * bay's own frame. The per-frame path keeps the shown "Player" car and its box, runs the private
 * test on them and recolours the "Glow" child when the answer changes.
 */
#include "game/level/BayMarker.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& BayMarker::table() {
    static const OpTable t("BayMarker", {});
    return t;
}

bool BayMarker::holds(const Object& car) const {
    return holds(car, car.get<BoxCollider>());
}

bool BayMarker::holds(const Object& car, const BoxCollider* box) const {
    Vec3 centre(0.f), half(0.f);
    if (box) {
        // Without a box both vectors stay zero, so the four corners fall together on the car's
        // origin.
        centre = box->centre;
        half = box->size * 0.5f;
    }
    // Each matrix once for the four corners, applied as transformPoint and its inverse do.
    const Mat4 carWorld = car.worldMatrix();
    const Mat4 toBay = glm::inverse(object().worldMatrix());
    for (float sx : {-1.f, 1.f}) {
        for (float sz : {-1.f, 1.f}) {
            const Vec3 corner =
                Vec3(carWorld * Vec4(centre + Vec3(sx * half.x, 0.f, sz * half.z), 1.f));
            const Vec3 local = Vec3(toBay * Vec4(corner, 1.f));
            // halfSize.y bounds z, and height is ignored. With 1.7 by 3, a corner at x 1.8 fails
            // whatever its z.
            if (std::abs(local.x) > halfSize.x || std::abs(local.z) > halfSize.y) return false;
        }
    }
    return true;
}

void BayMarker::frame() {
    const std::string outcome = prefs().getString(keys::kOutcome);
    // Won, it stays lit for the end shot; lost, it can no longer be won and goes dark.
    if (outcome == "completed" && occupied_) return;
    Object* car = car_;
    if (!car || !car->shown()) {
        car = level::findShownWithTag(engine(), "Player");
        car_ = car;
        carBox_ = car ? car->get<BoxCollider>() : nullptr;
    }
    bool inside = false;
    if (car && outcome != "failed") inside = holds(*car, carBox_);
    // painted_ lets the first pass through, since occupied_ starts false and an empty bay would
    // otherwise never get its idle colour.
    if (inside == occupied_ && painted_) return;
    occupied_ = inside;
    painted_ = true;
    if (Object* glow = object().findChild("Glow"))
        if (auto* r = glow->get<MeshRenderer>())
            r->material().setColor("_Color", inside ? occupied : idle);
}

}  // namespace lumi
