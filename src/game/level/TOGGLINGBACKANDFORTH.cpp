/*
 * Slides the object by computing its x directly from game time. The shown position and poseAhead
 * both come from xAt, so the forecast follows the same path. started must run first, since it sets
 * the range.
 */
#include "game/level/TOGGLINGBACKANDFORTH.hpp"

#include <algorithm>

#include "engine/clock.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& TOGGLINGBACKANDFORTH::table() {
    static const OpTable t("TOGGLINGBACKANDFORTH", {});
    return t;
}

void TOGGLINGBACKANDFORTH::started() {
    min = object().localPosition.x;
    max = min + range;
}

float TOGGLINGBACKANDFORTH::xAt(double time) const {
    // With a range of 30 at 20 units a second, 2 s gives 40 units of travel, so x is min + 20 on
    // the way back.
    return min + level::pingPong(static_cast<float>(time) * unitsPerSecond, max - min);
}

void TOGGLINGBACKANDFORTH::frame() {
    object().localPosition.x = xAt(clock().time());
}

Mat4 TOGGLINGBACKANDFORTH::poseAt(float x) const {
    const Vec3 p = object().localPosition;
    return level::worldWith(object(), {x, p.y, p.z}, object().localRotation);
}

Mat4 TOGGLINGBACKANDFORTH::poseAhead(float seconds) const {
    return poseAt(xAt(clock().time() + seconds));
}

std::vector<Mat4> TOGGLINGBACKANDFORTH::sweepPoses() const {
    std::vector<Mat4> out;
    // A range of 30 gives 61 poses 0.5 apart, both ends included.
    const int n = std::max(2, static_cast<int>((max - min) / 0.5f));
    for (int i = 0; i <= n; ++i)
        out.push_back(poseAt(min + (max - min) * static_cast<float>(i) / static_cast<float>(n)));
    return out;
}

}  // namespace lumi
