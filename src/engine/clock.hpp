#pragma once

namespace lumi {

// The frame clock: a small pure class fed with each frame's real duration.
class Clock {
public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxFrame = 0.1f;  // a long frame (a hitch, a debugger) counts as this
    static constexpr int kMaxFixedSteps = 8;  // catch-up cap; the rest of the backlog is dropped

    // Starts a frame of `realDt` seconds; returns how many fixed steps it holds.
    int beginFrame(float realDt);

    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    double fixedTime() const { return fixedTime_; }
    float fixedDeltaTime() const { return kFixedStep; }
    long frameCount() const { return frameCount_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
    // Forgets the part of a fixed step carried over from earlier frames: a scene that has
    // just loaded starts from a whole step, whatever ran before it.
    void dropFixedRemainder() { accumulator_ = 0.0; }

private:
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedTime_ = 0.0;
    double accumulator_ = 0.0;
    long frameCount_ = 0;
    float timeScale_ = 1.f;
};

}  // namespace lumi
