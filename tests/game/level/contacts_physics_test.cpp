// The contact script fed by the real physics world: a box-bodied car that rolls into an
// obstacle, through a star into the bay, or stands in the bay.
#include "engine/physics/physics.hpp"
#include "game/level/BayMarker.hpp"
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
    bay.add<BayMarker>().halfSize = Vec2(1.7f, 3.f);
    Object& star = s.create("Star");
    star.tag = "star";
    star.localPosition = {0.f, 1.1f, -5.f};
    star.add<SphereCollider>(0.9f, Vec3(0.f), true);

    Object& car = s.create("Car");
    car.tag = "Player";
    auto& body = car.add<RigidBody>(1000.f);
    body.angularFactor = Vec3(0.f);  // it keeps its heading, as a car driven straight does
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
    // Driven on until it is wholly in the bay: touching its edge is not parking.
    for (int i = 0; i < 180 && outcome() == "no"; ++i) {
        body().setVelocity({0.f, 0.f, -7.f});
        frames(1);
    }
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

// The car creeps straight through the bay, or along it half over its side line: in every
// frame the bay is green exactly when the level can be won there. Easy and Time mode win at
// the first such frame; Hard mode's circle fills only in them (it rolls on before it is full).
TEST_F(ContactsThroughPhysics, BayIsGreenExactlyInTheFramesCompletionCanFire) {
    struct Case {
        const char* what;
        int mode;
        float sideways;  // the car's centre off the bay's middle line
        bool wins;
    };
    const Case cases[] = {
        {"Easy, straight in", 1, 0.f, true},
        {"Time, straight in", 3, 0.f, true},
        {"Easy, half over the side line", 1, 1.2f, false},
        {"Hard, rolling through", 2, 0.f, false},
        {"Hard, half over the side line", 2, 1.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.mode);
        at("Car").localPosition = {c.sideways, 0.f, -6.f};  // past the star, short of the bay
        const BayMarker& bay = *at("Bay").get<BayMarker>();
        int greenFrames = 0;
        bool won = false;
        for (int i = 0; i < 480 && !won; ++i) {
            body().setVelocity({0.f, 0.f, -2.5f});  // driven, as the player's throttle does
            frames(1);
            won = outcome() == "completed";
            const bool canComplete =
                c.mode == 2 ? prefs().getString(keys::kCompletedTrigger) == "collidez" : won;
            ASSERT_EQ(bay.occupiedNow(), canComplete) << "frame " << i;
            greenFrames += bay.occupiedNow();
        }
        EXPECT_EQ(won, c.wins);
        EXPECT_EQ(greenFrames > 0, c.sideways == 0.f);
    }
}

}  // namespace
}  // namespace lumi
