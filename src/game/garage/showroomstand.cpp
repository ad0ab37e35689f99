/*
 * Spins the stand and drops raised cars by integrating their speed each frame, scaled by elapsed
 * time.
 */
#include "game/garage/showroomstand.hpp"

#include <algorithm>

#include "engine/object.hpp"

namespace lumi {

const OpTable& showroomstand::table() {
    static const OpTable t("showroomstand", {});
    return t;
}

void showroomstand::frame() {
    const float dt = deltaTime();
    object().rotate(Vec3(0.f, degreesPerSecond * dt, 0.f));
    if (!deck) return;
    fallSpeed_.resize(deck->childCount(), 0.f);
    for (std::size_t i = 0; i < deck->childCount(); ++i) {
        Object& car = *deck->child(i);
        if (car.localPosition.y <= 0.f) {
            fallSpeed_[i] = 0.f;
            continue;
        }
        // Speed is updated before height: at dt 0.02 the first frame reaches 0.4 units per second
        // and drops 0.008.
        fallSpeed_[i] += gravity * dt;
        car.localPosition.y = std::max(0.f, car.localPosition.y - fallSpeed_[i] * dt);
    }
}

}  // namespace lumi
