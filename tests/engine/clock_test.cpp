// The frame clock: scaled and unscaled time, the long-frame clamp, fixed steps.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clock.hpp"
#include "engine/engine.hpp"

namespace lumi {
namespace {

TEST(ClockTest, FrameTimeIsClampedRealTimeTimesScale) {
    struct Case {
        const char* what;
        float realDt;
        float scale;
        float expected;
    };
    const Case cases[] = {
        {"plain frame", 0.016f, 1.f, 0.016f},
        {"slow motion", 0.016f, 0.5f, 0.008f},
        {"fast forward", 0.05f, 2.f, 0.1f},
        {"paused", 0.016f, 0.f, 0.f},
        {"a hitch counts as 0.1 s", 2.f, 1.f, 0.1f},
        {"clamped before scaling", 2.f, 3.f, 0.3f},
        {"negative scale is a pause", 0.016f, -1.f, 0.f},
        {"time never runs backwards", -0.5f, 1.f, 0.f},
        {"a broken timer reading counts as nothing", std::numeric_limits<float>::quiet_NaN(), 1.f,
         0.f},
        {"an endless frame is a hitch", std::numeric_limits<float>::infinity(), 1.f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock clock;
        clock.setTimeScale(c.scale);
        clock.beginFrame(c.realDt);
        EXPECT_FLOAT_EQ(clock.deltaTime(), c.expected);
        EXPECT_DOUBLE_EQ(clock.time(), c.expected);
        EXPECT_FALSE(std::isnan(clock.unscaledTime()));
        EXPECT_EQ(clock.frameCount(), 1);
    }
}

TEST(ClockTest, GameTimeSumsFrameTimesAndUnscaledTimeIgnoresTheScale) {
    Clock clock;
    clock.beginFrame(0.05f);
    clock.setTimeScale(0.f);
    clock.beginFrame(0.05f);
    clock.setTimeScale(2.f);
    clock.beginFrame(0.05f);
    EXPECT_NEAR(clock.time(), 0.05 + 0.0 + 0.1, 1e-6);
    EXPECT_NEAR(clock.unscaledTime(), 0.15, 1e-6);
    EXPECT_FLOAT_EQ(clock.unscaledDeltaTime(), 0.05f);
    EXPECT_EQ(clock.frameCount(), 3);
}

TEST(ClockTest, FixedStepsOverOneSecondAreFiftyAtAnyFrameRate) {
    for (int fps : {30, 60, 144, 50, 45}) {
        SCOPED_TRACE(fps);
        Clock clock;
        int steps = 0;
        for (int i = 0; i < fps; ++i) steps += clock.beginFrame(1.f / static_cast<float>(fps));
        EXPECT_EQ(steps, 50);
        EXPECT_NEAR(clock.fixedTime(), 1.0, 1e-5);
        // And the count keeps in line over a long run (no drift from rounding).
        for (int i = 0; i < fps * 59; ++i) steps += clock.beginFrame(1.f / static_cast<float>(fps));
        EXPECT_NEAR(steps, 3000, 1);
    }
}

TEST(ClockTest, FixedStepsFollowTheTimeScale) {
    Clock clock;
    clock.setTimeScale(0.5f);
    int steps = 0;
    for (int i = 0; i < 60; ++i) steps += clock.beginFrame(1.f / 60.f);
    EXPECT_EQ(steps, 25);
    clock.setTimeScale(0.f);
    for (int i = 0; i < 60; ++i) steps += clock.beginFrame(1.f / 60.f);
    EXPECT_EQ(steps, 25);  // paused: no physics
}

TEST(ClockTest, CatchUpIsCappedAndTheRestOfTheBacklogDropped) {
    Clock clock;
    clock.setTimeScale(4.f);
    // 0.1 s × 4 = 0.4 s of game time would be 20 steps.
    EXPECT_EQ(clock.beginFrame(0.1f), Clock::kMaxFixedSteps);
    clock.setTimeScale(1.f);
    // The dropped backlog does not come back: a short frame holds at most its own step.
    EXPECT_EQ(clock.beginFrame(0.02f), 1);
}

TEST(EngineRunTest, RunSecondsStepsFixedFramesAndAlwaysEnds) {
    Log log;
    log.setQuiet(true);
    Engine engine(log, nullptr);
    engine.runSeconds(1.0, 1.f / 60.f);
    EXPECT_EQ(engine.clock().frameCount(), 60);
    engine.runSeconds(1.0, 0.f);  // would never get anywhere
    EXPECT_TRUE(log.contains("runSeconds"));
    EXPECT_EQ(engine.clock().frameCount(), 60);
    engine.shutdown();
    engine.runSeconds(1.0, 1.f / 60.f);  // the engine runs no frame after shutting down
    EXPECT_EQ(engine.clock().frameCount(), 60);
}

}  // namespace
}  // namespace lumi
