#include "engine/clock.hpp"

#include <algorithm>

namespace lumi {

int Clock::beginFrame(float realDt) {
    // A NaN reading (a broken timer) counts as nothing rather than poisoning every sum.
    const float clamped = realDt > 0.f ? std::min(realDt, kMaxFrame) : 0.f;
    ++frameCount_;
    unscaledDeltaTime_ = clamped;
    unscaledTime_ += clamped;
    deltaTime_ = clamped * timeScale_;
    time_ += deltaTime_;
    if (timeScale_ <= 0.f) return 0;

    // Fixed steps run in scaled time: one step covers kFixedStep of game time.
    accumulator_ += deltaTime_;
    int steps = 0;
    const double step = kFixedStep;
    while (accumulator_ + 1e-9 >= step && steps < kMaxFixedSteps) {
        accumulator_ -= step;
        fixedTime_ += step;
        ++steps;
    }
    if (steps == kMaxFixedSteps && accumulator_ >= step) accumulator_ = 0.0;
    return steps;
}

}  // namespace lumi
