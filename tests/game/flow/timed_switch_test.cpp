/*
 * Steps the game clock over components that act after a delay, and looks at the result just before
 * and just after each delay runs out. The fixture registers stub scenes to start from and arrive
 * at, while tests that need particular objects build their own scene with load and keep pointers
 * into it. Delays are measured in game time, moved on by frames and seconds.
 */
#include "game/flow/Introgame.hpp"
#include "game/flow/SPLASHTEST.hpp"
#include "game/flow/dis_destroyed.hpp"
#include "game/flow/disableaftertime.hpp"
#include "game/flow/loading.hpp"
#include "game/flow/nextcalling.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/chase_camera.hpp"

namespace lumi {
namespace {

class TimedSwitch : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Build order: 0 the splash, 1 the next one.
        engine->registerScene("Splash", [](Scene& s) { s.create("Splash").add<nextcalling>(); });
        engine->registerScene("Second", [](Scene& s) { s.create("Splash").add<SPLASHTEST>(); });
        engine->registerScene("nxt", [](Scene& s) { s.create("Next"); });
        engine->registerScene("MainMenu", [](Scene& s) { s.create("Menu"); });
    }
    // Seconds of game time until the active scene is `name`.
    double secondsUntil(const std::string& name, double limit) {
        // Checks after every single frame, so the result is good to one frame. A scene that never
        // comes up returns about `limit` instead of failing here; with 5.0 that is far enough from
        // the expected 3.0 to fail the caller's check.
        const double start = engine->clock().time();
        while (!Engine::sameSceneName(engine->activeSceneName(), name) &&
               engine->clock().time() - start < limit)
            frames(1);
        return engine->clock().time() - start;
    }
};

TEST_F(TimedSwitch, SplashesMoveOnThreeSecondsAfterTheyStart) {
    engine->loadScene(0);
    frames(1);
    EXPECT_NEAR(secondsUntil("Second", 5.0), 3.0, 0.05);
    // The first call returned as Second became active, so this times that scene's own wait.
    EXPECT_NEAR(secondsUntil("nxt", 5.0), 3.0, 0.05);
}

TEST_F(TimedSwitch, LoadingOperationLoadsTheMenuInTheBackground) {
    loading* l = nullptr;
    load("Anywhere", [&](Scene& s) { l = &s.create("L").add<loading>(); });
    l->MainMenu();
    // The call only requests the change; the old scene stays active until later frames complete
    // it.
    EXPECT_TRUE(engine->sceneChangePending());
    EXPECT_EQ(engine->activeSceneName(), "Anywhere");
    frames(3);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
}

TEST_F(TimedSwitch, HelpersHideOrDestroyTheirObjects) {
    Object* hider = nullptr;
    load("Helpers", [&](Scene& s) {
        hider = &s.create("Hider");
        hider->add<disableaftertime>();
        s.create("Doomed").add<dis_destroyed>();
    });
    seconds(1.4);
    EXPECT_TRUE(hider->shown());
    EXPECT_NE(engine->find("Doomed"), nullptr);
    seconds(0.2);
    EXPECT_FALSE(hider->shown());
    // Each showing hides it again 1.5 s later.
    hider->setShown(true);
    seconds(1.45);
    EXPECT_TRUE(hider->shown());
    seconds(0.1);
    EXPECT_FALSE(hider->shown());
    // 1.4 + 0.2 + 1.45 + 0.1 = 3.15 s have passed by now.
    EXPECT_EQ(engine->find("Doomed"), nullptr) << "destroyed 2 s after it started";
}

// The camera starts forty units up with the chase camera held off, so that it swoops down
// onto the car once the chase camera takes over a second later.
TEST_F(TimedSwitch, IntroCameraStartsFortyUnitsUpAndChasesAfterOneSecond) {
    Object* cam = nullptr;
    load("gameplay", [&](Scene& s) {
        cam = &s.create("FollowCamera");
        cam->localPosition = Vec3(1.f, 3.f, -6.f);
        cam->add<vehicle::ChaseCamera>();
        cam->add<Introgame>();
    });
    const auto* chase = cam->get<vehicle::ChaseCamera>();
    // Only the height moves, 3 + 40 = 43, before the test steps any time.
    EXPECT_EQ(cam->position(), Vec3(1.f, 43.f, -6.f));
    EXPECT_FALSE(chase->enabled());
    seconds(0.9);
    EXPECT_FALSE(chase->enabled());
    seconds(0.2);
    EXPECT_TRUE(chase->enabled());
}

}  // namespace
}  // namespace lumi
