/*
 * Works out each frame from the manager's remaining time whether the warning is on, then sets
 * colour, scale and tick from that one answer. Leaving the warning restores the calm colour and
 * normal size.
 */
#include "game/level/TimeWarning.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& TimeWarning::table() {
    static const OpTable t("TimeWarning", {});
    return t;
}

void TimeWarning::started() {
    if (clock) calm = clock->color;
}

void TimeWarning::frame() {
    const Prefs& p = prefs();
    const GameManager* gm = engine().findFirst<GameManager>(true);
    const float left = gm ? gm->totalTime : 0.f;
    warning_ = gm && level::mode(p) == 3 && p.getString(keys::kOutcome) == keys::kNo &&
               left > 0.f && left <= kFrom;
    if (clock) clock->color = warning_ ? warning : calm;
    // Biggest as each second begins, easing back over it.
    const float beat = left - std::floor(left);
    // At 9.5 s left the beat is 0.5, so the scale is 1 + 0.12 * 0.25 = 1.03.
    const float s = warning_ ? 1.f + kPulse * beat * beat : 1.f;
    object().localScale = Vec3(s, s, 1.f);
    const int second = static_cast<int>(std::ceil(left));
    if (warning_ && second != lastSecond_) level::sound(engine(), &Bgsoundscript::clocktickplayed);
    // Resetting to -1 lets a later warning tick at once.
    lastSecond_ = warning_ ? second : -1;
}

}  // namespace lumi
