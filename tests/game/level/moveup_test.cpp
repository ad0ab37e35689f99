// The barrier beyond a stop line, through the real physics: a body driven into its volume after
// the stop-line signal opens it 2 s later, the volume is deaf for 6 s, the next stop closes it.
#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/moveup.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

void buildBarrierRig(Scene& s) {
    Object& gate = s.create("Gate");
    gate.add<BoxCollider>(Vec3(6.f, 2.f, 4.f), Vec3(0.f, 1.f, 0.f), true);
    Object& arm = gate.addChild("Arm");
    arm.localPosition = {0.f, 1.f, 3.f};
    arm.add<RigidBody>(1.f, BodyKind::Kinematic);
    arm.add<BoxCollider>(Vec3(6.f, 0.2f, 0.2f));
    auto& barrier = gate.add<moveup>();
    barrier.arm = &arm;
    barrier.startpoint = 1.f;
    barrier.endpoint = 3.4f;

    Object& car = s.create("Car");
    car.localPosition = {0.f, 0.f, -10.f};
    car.add<RigidBody>(1.f, BodyKind::Kinematic);
    car.add<BoxCollider>(Vec3(1.8f, 1.2f, 4.f), Vec3(0.f, 0.7f, 0.f));
}

class Barrier : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        load("Barrier", buildBarrierRig);
        // The scene's first frame starts the barrier, as a level has long before a car comes.
        frames(1);
    }
    moveup& barrier() { return *engine->find("Gate")->get<moveup>(); }
    float armHeight() { return engine->find("Gate/Arm")->localPosition.y; }
    // The car crosses the stop line, then drives into the volume.
    void stopAndEnter() {
        Failecomplete_check::onstop = true;
        engine->find("Car")->localPosition = {0.f, 0.f, 0.f};
        frames(2);
    }
    void leave() {
        engine->find("Car")->localPosition = {0.f, 0.f, -10.f};
        frames(2);
    }
};

TEST_F(Barrier, StaysClosedForABodyThatDidNotStop) {
    engine->find("Car")->localPosition = {0.f, 0.f, 0.f};
    seconds(4.0);
    EXPECT_EQ(barrier().downmove, 0);
    EXPECT_FLOAT_EQ(armHeight(), 1.f);
}

TEST_F(Barrier, OpensTwoSecondsAfterTheStopAndIgnoresEntriesForSixSeconds) {
    stopAndEnter();
    EXPECT_FALSE(Failecomplete_check::onstop);  // the barrier took the signal
    seconds(1.9);
    EXPECT_EQ(barrier().downmove, 0);
    seconds(0.2);
    EXPECT_EQ(barrier().downmove, 1);
    // A second stop within the six deaf seconds changes nothing.
    leave();
    stopAndEnter();
    seconds(4.0);
    EXPECT_EQ(barrier().downmove, 1);
    EXPECT_FLOAT_EQ(armHeight(), 3.4f);  // fully open by now
    // Past them, the next stop closes it, again 2 s later.
    leave();
    seconds(2.5);
    EXPECT_EQ(barrier().downmove, 1);
    stopAndEnter();
    seconds(1.9);
    EXPECT_EQ(barrier().downmove, 1);
    seconds(0.2);
    EXPECT_EQ(barrier().downmove, 2);
    seconds(5.0);
    EXPECT_FLOAT_EQ(armHeight(), 1.f);
}

// Its speed is 0.01 a frame at 60 frames a second whatever the frame rate: the arm takes 4 s
// from closed to open (2.4 units) on any screen.
class BarrierAtFrameRate : public Barrier, public ::testing::WithParamInterface<float> {};

TEST_P(BarrierAtFrameRate, OpensInTheSameTime) {
    stopAndEnter();
    engine->runSeconds(2.0 + 2.0, 1.f / GetParam());
    EXPECT_NEAR(armHeight(), 1.f + 1.2f, 0.04f);
    engine->runSeconds(2.1, 1.f / GetParam());
    EXPECT_FLOAT_EQ(armHeight(), 3.4f);
}

INSTANTIATE_TEST_SUITE_P(Rates, BarrierAtFrameRate, ::testing::Values(30.f, 60.f, 144.f));

}  // namespace
}  // namespace lumi
