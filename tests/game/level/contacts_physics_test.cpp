// The contact script fed by the real physics world: a box-bodied car that rolls into an
// obstacle, through a star into the bay, or stands in the bay.
#include "engine/physics/physics.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "scenes/shared_instances.hpp"

namespace lumi {
namespace {

void buildRollingRig(Scene& s) {
    buildSharedInstances(s);
    s.create("Ground").add<BoxCollider>(Vec3(100.f, 1.f, 100.f), Vec3(0.f, -0.5f, 0.f));
    Object& wall = s.create("Wall");
    wall.tag = "hurdle";
    wall.localPosition = {0.f, 0.f, 10.f};
    wall.add<BoxCollider>(Vec3(4.f, 2.f, 0.5f), Vec3(0.f, 1.f, 0.f));
    Object& bay = s.create("Bay");
    bay.tag = "Finish";
    bay.localPosition = {0.f, 0.f, -12.f};
    bay.add<BoxCollider>(Vec3(3.4f, 2.f, 6.f), Vec3(0.f, 1.f, 0.f), true);
    Object& star = s.create("Star");
    star.tag = "star";
    star.localPosition = {0.f, 1.1f, -5.f};
    star.add<SphereCollider>(0.9f, Vec3(0.f), true);

    Object& car = s.create("Car");
    car.tag = "Player";
    auto& body = car.add<RigidBody>(1000.f);
    body.angularFactor = Vec3(0.f, 1.f, 0.f);
    car.add<BoxCollider>(Vec3(1.8f, 1.2f, 4.f), Vec3(0.f, 0.7f, 0.f));
    car.add<Failecomplete_check>();
}

class ContactsThroughPhysics : public testing::GameFixture {
protected:
    void start(int mode) {
        prefs().setInt(keys::kModeSelection, mode);
        prefs().setInt(keys::kTimerCheck, 2);
        load("Rolling", buildRollingRig);
        frames(2);
    }
    Object& at(const char* name) { return *engine->find(name); }
    RigidBody& body() { return *at("Car").get<RigidBody>(); }
    std::string outcome() { return prefs().getString(keys::kOutcome); }
};

TEST_F(ContactsThroughPhysics, RollingIntoAnObstacleFailsTheLevel) {
    start(1);
    body().setVelocity({0.f, 0.f, 8.f});
    for (int i = 0; i < 120 && outcome() == "no"; ++i) frames(1);
    EXPECT_EQ(outcome(), "failed");
    EXPECT_EQ(Failecomplete_check::pointofcontact, &at("Wall"));
    EXPECT_FLOAT_EQ(body().drag, Failecomplete_check::kStopDrag);
}

TEST_F(ContactsThroughPhysics, RollingThroughAStarIntoTheBayCompletesEasyMode) {
    start(1);
    body().setVelocity({0.f, 0.f, -7.f});
    for (int i = 0; i < 180 && outcome() == "no"; ++i) frames(1);
    EXPECT_EQ(outcome(), "completed");
    EXPECT_EQ(Failecomplete_check::pointofcontact, &at("Bay"));
    EXPECT_FALSE(at("Star").shown());
    EXPECT_EQ(prefs().getInt(keys::starCount(1, 2)), 1);
    EXPECT_EQ(prefs().getInt(keys::kCurrentCash), 200);
}

TEST_F(ContactsThroughPhysics, StandingInTheBayIsReportedEveryStepInHardMode) {
    start(2);
    at("Car").localPosition = {0.f, 0.f, -12.f};
    frames(3);
    EXPECT_EQ(prefs().getString(keys::kCompletedTrigger), "collidez");
    EXPECT_EQ(outcome(), "no");  // staying alone decides nothing
    at("Car").localPosition = {0.f, 0.f, 0.f};
    frames(3);
    EXPECT_EQ(prefs().getString(keys::kCompletedTrigger), "offff");
}

}  // namespace
}  // namespace lumi
