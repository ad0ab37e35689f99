#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "game/level/footballlokat.hpp"
#include "game/level/footballlookat.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

// A car standing at the origin, and a ball thrower whose balls appear `distance` away.
void buildThrowRig(Scene& s, float distance) {
    s.create("Ground").add<BoxCollider>(Vec3(200.f, 1.f, 200.f), Vec3(0.f, -0.5f, 0.f));
    Object& car = s.create("Car");
    car.tag = "Player";
    car.add<BoxCollider>(Vec3(1.8f, 1.2f, 4.f), Vec3(0.f, 0.6f, 0.f));
    Object& thrower = s.create("Thrower");
    Object& ball = thrower.addChild("Ball");
    ball.setShown(false);
    ball.add<RigidBody>(0.45f, BodyKind::Kinematic);
    ball.add<SphereCollider>(0.35f);
    ball.add<footballlookat>();
    Object& point = s.create("Point");
    point.localPosition = {distance, 0.36f, 0.f};
    auto& t = thrower.add<footballlokat>();
    t.footballs = &ball;
    t.pointtoin = &point;
}

class Throwing : public testing::GameFixture {
protected:
    footballlokat& start(float distance) {
        load("Throw", [distance](Scene& s) { buildThrowRig(s, distance); });
        return *engine->find("Thrower")->get<footballlokat>();
    }
};

class Balls : public Throwing, public ::testing::WithParamInterface<float> {};

// Spawned within 25 m it stops at once and never moves by itself; from farther it flies in and
// stops 25 m (less one step) from the car.
TEST_P(Balls, FlyUntilWithin25Units) {
    footballlokat& t = start(GetParam());
    seconds(footballlokat::kFirstThrow + 0.05);
    ASSERT_EQ(t.balls().size(), 1u);
    Object& ball = *t.balls().front();
    seconds(3.0);
    EXPECT_TRUE(ball.get<footballlookat>()->onetime);
    const float d = glm::length(Vec3(ball.position().x, 0.f, ball.position().z));
    if (GetParam() <= footballlookat::kStopDistance)
        EXPECT_NEAR(d, GetParam(), 0.05f);
    else
        EXPECT_NEAR(d, footballlookat::kStopDistance - 1.f, 1.f);
}

INSTANTIATE_TEST_SUITE_P(Distances, Balls, ::testing::Values(10.f, 24.f, 60.f));

TEST_F(Throwing, AThrowerKeepsItsLastThree) {
    footballlokat& t = start(10.f);
    seconds(footballlokat::kFirstThrow + 4 * footballlokat::kEvery + 1.0);  // five throws
    frames(1);  // the oldest goes at the end of its frame
    EXPECT_EQ(t.balls().size(), 3u);
    EXPECT_EQ(engine->find("Thrower")->childCount(), 4u);  // the template and three balls
}

}  // namespace
}  // namespace lumi
