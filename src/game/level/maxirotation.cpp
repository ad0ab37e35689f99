/*
 * Derives the tilt from the running time alone, so the present angle and any future one come from
 * the same formula.
 */
#include "game/level/maxirotation.hpp"

#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& maxirotation::table() {
    static const OpTable t("maxirotation", {});
    return t;
}

void maxirotation::frame() {
    _tempTime += deltaTime();
    // With 90 degrees at 10 a second, 12 s gives 120, folded back to 60; a full nod takes 18 s.
    object().setLocalEuler({-level::pingPong(_tempTime * rotSpeed, rot), 0.f, 0.f});
}

Mat4 maxirotation::poseAt(float angle) const {
    return level::worldWith(object(), object().localPosition, quatFromEuler({-angle, 0.f, 0.f}));
}

Mat4 maxirotation::poseAhead(float seconds) const {
    // Must match the formula in frame(), or the predicted pose drifts from the real one.
    return poseAt(level::pingPong((_tempTime + seconds) * rotSpeed, rot));
}

std::vector<Mat4> maxirotation::sweepPoses() const {
    std::vector<Mat4> out;
    // Nine poses including both ends, 11.25 degrees apart for an amplitude of 90.
    for (int i = 0; i <= 8; ++i) out.push_back(poseAt(rot * static_cast<float>(i) / 8.f));
    return out;
}

}  // namespace lumi
