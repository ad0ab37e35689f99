/*
 * Swings an arm between 0 and 90 degrees, changing direction at fixed times on the game clock.
 * frame advances the live angle, while poseAhead replays the same rules on local copies, so
 * forecasting leaves the arm untouched. A change to one must be made in the other.
 */
#include "game/level/centerpoint.hpp"

#include <algorithm>

#include "engine/clock.hpp"
#include "engine/random.hpp"

namespace lumi {

const OpTable& centerpoint::table() {
    static const OpTable t("centerpoint", {});
    return t;
}

void centerpoint::started() {
    onetime = false;
    // The period must be positive, or the catch-up loop in frame would not end.
    if (randomcheck1 <= 0) randomcheck1 = random().range(5, 10);
    nextFlip_ = clock().time() + randomcheck1;
}

void centerpoint::frame() {
    // Flips on the phase's own clock, so a long frame never stretches a phase.
    while (clock().time() >= nextFlip_) {
        onetime = !onetime;
        // Adding to the old deadline, not to the current time, keeps a late frame from shifting
        // later flips.
        nextFlip_ += randomcheck1;
    }
    const float step = degreesPerSecond * deltaTime();
    if (aa < 90.f && !onetime) {
        object().setLocalEuler({0.f, 0.f, -aa});
        aa = std::min(90.f, aa + step);
    } else if (aa > 0.f && onetime) {
        object().setLocalEuler({0.f, 0.f, -aa});
        aa = std::max(0.f, aa - step);
    }
}

Mat4 centerpoint::poseAt(float angle) const {
    return level::worldWith(object(), object().localPosition, quatFromEuler({0.f, 0.f, -angle}));
}

Mat4 centerpoint::poseAhead(float seconds) const {
    float angle = aa, t = 0.f;
    bool back = onetime;
    float flip = static_cast<float>(nextFlip_ - clock().time());
    const float phase = static_cast<float>(std::max(1, randomcheck1));
    // Advances from flip to flip. From 80 degrees rising at 60 a second, with a flip in 0.5 s, a 1
    // s forecast stops at 90, then returns to 60.
    while (true) {
        if (flip <= t) {
            back = !back;
            flip += phase;
            continue;
        }
        const float until = std::min(seconds, flip);
        angle = back ? std::max(0.f, angle - degreesPerSecond * (until - t))
                     : std::min(90.f, angle + degreesPerSecond * (until - t));
        t = until;
        if (t >= seconds) break;
    }
    return poseAt(angle);
}

std::vector<Mat4> centerpoint::sweepPoses() const {
    std::vector<Mat4> out;
    // Seven poses, 15 degrees apart, from 0 to 90.
    for (int i = 0; i <= 6; ++i) out.push_back(poseAt(15.f * static_cast<float>(i)));
    return out;
}

}  // namespace lumi
