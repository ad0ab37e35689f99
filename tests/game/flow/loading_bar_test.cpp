/*
 * Runs the progress bar scripts frame by frame and checks when the bar is full and whether the
 * menu starts to load. SetUp registers a small menu scene as the target, and run() notes the first
 * frame of each event. The scene name decides the outcome: in the loading scene the bar fills
 * slowly and the menu follows, elsewhere it fills fast and nothing is loaded or stored.
 */
#include "game/flow/sliderzloading.hpp"
#include "game/flow/splashscene.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "scenes/loading_scene.hpp"

namespace lumi {
namespace {

class LoadingBar : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->registerScene("MainMenu", [](Scene& s) { s.create("Menu"); });
    }
    // Frames until the bar reads full, and until a background load of the menu starts
    // (-1: none within `limit` frames).
    struct Run {
        int full = -1;
        int load = -1;
    };
    // Frames count from 1 and the loop goes on to the limit. Once full is set, the short circuit
    // stops bar from being read, which matters because the menu may by then have replaced the
    // scene that owns it.
    Run run(Slider& bar, int limit) {
        Run r;
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (r.full < 0 && bar.value() >= 1.f) r.full = f;
            if (r.load < 0 && engine->sceneChangePending()) r.load = f;
        }
        return r;
    }
};

TEST_F(LoadingBar, FillsSlowlyInTheLoadingSceneThenLoadsTheMenuOnce) {
    load("loading", buildLoadingScene);
    EXPECT_FLOAT_EQ(prefs().getFloat(keys::kSoundSlider), 0.f) << "written when the bar starts";
    Slider& bar = *engine->find("Canvas/ProgressBar")->get<Slider>();
    const Run r = run(bar, 700);
    EXPECT_FLOAT_EQ(prefs().getFloat(keys::kSoundSlider), 1.f);
    // 0.0015 a frame: about 667 frames (11 s at 60 fps); the load follows a frame later.
    EXPECT_NEAR(r.full, 668, 2);
    EXPECT_EQ(r.load, r.full + 1);
    frames(5);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
}

TEST_F(LoadingBar, LoadingSceneKeepsThePlayersVolume) {
    // Stored before the scene loads, so the start of the bar finds a value and must not reset it
    // to 0.
    prefs().setFloat(keys::kSoundSlider, 0.35f);
    load("loading", buildLoadingScene);
    frames(5);
    EXPECT_FLOAT_EQ(prefs().getFloat(keys::kSoundSlider), 0.35f);
}

TEST_F(LoadingBar, ElsewhereItFillsQuicklyAndLoadsNothing) {
    struct Case {
        const char* scene;
        bool slider;  // sliderzloading rather than splashscene
    };
    // The names differ so that the check of the active scene can't pass on the scene left by the
    // previous case.
    for (const Case c : {Case{"Garage", false}, Case{"Garage2", true}}) {
        SCOPED_TRACE(c.scene);
        Slider* bar = nullptr;
        Object* tyre = nullptr;
        load(c.scene, [&](Scene& s) {
            Object& o = s.create("Bar");
            bar = &o.add<Slider>();
            tyre = &s.create("Tyre");
            if (c.slider) {
                o.add<sliderzloading>().front = tyre;
            } else {
                auto& b = s.create("Flow").add<splashscene>();
                b.tiremove = &o;
                b.front = tyre;
            }
        });
        const Run r = run(*bar, 400);
        // 1 / 0.009 is 111.1, so at least 112 steps are needed.
        EXPECT_NEAR(r.full, 113, 2);  // 0.009 a frame
        EXPECT_EQ(r.load, -1);
        EXPECT_EQ(engine->activeSceneName(), c.scene);
        EXPECT_FALSE(prefs().has(keys::kSoundSlider));
        // The tyre turned faster and faster: by the sum of aa × 70 degrees over the frames.
        EXPECT_GT(std::abs(tyre->localEuler().z), 1.f);
    }
}

TEST_F(LoadingBar, SecondBarInTheLoadingSceneLoadsTheMenuToo) {
    Slider* bar = nullptr;
    // Spelled with a capital here and without one above, and both get the slow rate and the menu.
    load("Loading", [&](Scene& s) {
        Object& o = s.create("Bar");
        bar = &o.add<Slider>();
        o.add<sliderzloading>();
    });
    const Run r = run(*bar, 700);
    EXPECT_NEAR(r.full, 668, 2);
    EXPECT_EQ(r.load, r.full + 1);
}

}  // namespace
}  // namespace lumi
