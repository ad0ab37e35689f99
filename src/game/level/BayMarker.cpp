#include "game/level/BayMarker.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& BayMarker::table() {
    static const OpTable t("BayMarker", {});
    return t;
}

void BayMarker::frame() {
    if (prefs().getString(keys::kOutcome) != keys::kNo && painted_) return;
    Object* car = car_;
    if (!car || !car->shown()) {
        car = level::findShownWithTag(engine(), "Player");
        car_ = car;
    }
    bool inside = false;
    if (car) {
        const Vec3 local = object().inverseTransformPoint(car->position());
        inside = std::abs(local.x) <= halfSize.x && std::abs(local.z) <= halfSize.y;
    }
    if (inside == occupied_ && painted_) return;
    occupied_ = inside;
    painted_ = true;
    if (Object* glow = object().findChild("Glow"))
        if (auto* r = glow->get<MeshRenderer>())
            r->material().setColor("_Color", inside ? occupied : idle);
}

}  // namespace lumi
