#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "game/level/waypointhandle.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

// A walker on its own character mover over a flat ground, between three points 6 m apart.
class Walker : public testing::GameFixture {
protected:
    waypointhandle& start(bool loop) {
        load(loop ? "Looping" : "Once", [loop](Scene& s) {
            s.create("Ground").add<BoxCollider>(Vec3(60.f, 1.f, 60.f), Vec3(0.f, -0.5f, 0.f));
            Object& o = s.create("Walker");
            auto& mover = o.add<CharacterMover>();
            auto& w = o.add<waypointhandle>();
            w.waypoint = {{0.f, 0.f, 0.f}, {6.f, 0.f, 0.f}, {6.f, 0.f, 6.f}};
            w.loop = loop;
            w.pauseDuration = 1.f;
            w.character = &mover;
        });
        return *engine->find("Walker")->get<waypointhandle>();
    }
    Vec3 at() { return engine->find("Walker")->position(); }
};

TEST_F(Walker, WithoutLoopStopsAtItsLastPointForGood) {
    waypointhandle& w = start(false);
    seconds(8.0);  // 12 m at 3 m/s, a second at each point
    EXPECT_TRUE(w.settled());
    const Vec3 end = at();
    EXPECT_LT(glm::length(Vec3(end.x - 6.f, 0.f, end.z - 6.f)), waypointhandle::kArrived);
    seconds(20.0);
    EXPECT_LT(glm::length(at() - end), 1e-4f);
}

TEST_F(Walker, WithLoopComesBackToTheFirstPoint) {
    waypointhandle& w = start(true);
    seconds(8.0);
    EXPECT_FALSE(w.settled());
    // 8.5 m back diagonally at 3 m/s: home before 10 s, and waiting there its second.
    seconds(2.3);
    EXPECT_LT(glm::length(Vec3(at().x, 0.f, at().z)), waypointhandle::kArrived + 0.1f);
}

// Where it says it will be is where it gets to, pauses included: the autopilot waits by it.
TEST_F(Walker, IsWhereItSaidItWouldBe) {
    waypointhandle& w = start(true);
    frames(2);
    for (float ahead : {0.5f, 1.7f, 3.2f, 6.f}) {
        const Vec3 said = Vec3(w.poseAhead(ahead)[3]);
        const double until = engine->clock().time() + ahead;
        while (engine->clock().time() < until - 1e-6) frames(1);
        EXPECT_LT(glm::length(Vec3(said.x - at().x, 0.f, said.z - at().z)), 0.4f) << ahead;
    }
}

}  // namespace
}  // namespace lumi
