// Scenes: the registry, loading at once and in the background, objects kept across scenes.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

class SceneTest : public EngineTest {
protected:
    // Registers a scene holding one object of its own name with a probe of that name.
    void addScene(const std::string& name) {
        // Both captures outlive this call: the builder runs when the scene is loaded, long after
        // addScene has returned, so the name is copied. A reference to the parameter would dangle
        // by then.
        engine.registerScene(name, [this, name](Scene& s) { probe(s.create(name), name); });
    }
};

// Build indices follow the order of registration from zero: Splash 0, MainMenu 1, GamePlay 2. The
// fixture's load() registers its scene as well, so calling it here would change the count.
TEST_F(SceneTest, RegistryByNameAndBuildIndex) {
    addScene("Splash");
    addScene("MainMenu");
    addScene("GamePlay");
    EXPECT_EQ(engine.sceneCount(), 3);
    EXPECT_EQ(engine.sceneName(1), "MainMenu");
    EXPECT_EQ(engine.sceneIndex("GamePlay"), 2);
    EXPECT_EQ(engine.sceneIndex("gameplay"), 2);
    EXPECT_EQ(engine.sceneIndex("Nowhere"), std::nullopt);

    // A load is a request that the end of the next frame carries out, hence the frame before each
    // check. The active name comes back in its registered spelling, even when asked for in lower
    // case.
    engine.loadScene(2);
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "GamePlay");
    EXPECT_EQ(engine.activeScene()->buildIndex(), 2);
    engine.loadScene("mainmenu");
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "MainMenu");
}

TEST_F(SceneTest, SwitchHappensAtTheEndOfTheFrame) {
    addScene("Next");
    load("First", [&](Scene& s) { probe(s.create("First"), "First"); });
    frames(1);
    journal.clear();

    // This reference is good until the switch. The frame below destroys the probe, so the checks
    // after it read the journal and a local string instead.
    Probe& first = *engine.find("First")->get<Probe>();
    std::string sceneAtLateStep;
    // The request comes from the middle of a frame. If the switch happened on the spot, the
    // running script would be destroyed under its own call and the late step would see Next.
    first.onFrame = [&](Probe&) { engine.loadScene("Next"); };
    first.onLateFrame = [&](Probe&) { sceneAtLateStep = engine.activeSceneName(); };
    EXPECT_FALSE(engine.sceneChangePending());
    frames(1);

    // The old scene finished its frame, was told it is going, then the new one woke.
    EXPECT_EQ(sceneAtLateStep, "First");
    // Next has no "started" or "frame" entry here: it wakes after this frame's steps are over, and
    // those events come with its first frame.
    EXPECT_EQ(journal, (Events{"First:frame", "First:late", "First:hidden", "First:destroyed",
                               "Next:created", "Next:shown"}));
    EXPECT_EQ(engine.activeSceneName(), "Next");
    EXPECT_EQ(engine.find("First"), nullptr);
    EXPECT_FALSE(engine.sceneChangePending());
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndNothingChanges) {
    load("Only", [](Scene& s) { s.create("Thing"); });
    struct Case {
        const char* what;
        std::function<void()> request;
        // A piece of text the log must contain after the request.
        const char* logged;
    };
    const Case cases[] = {
        {"unknown name", [&] { engine.loadScene("Nowhere"); }, "Nowhere"},
        {"index past the end", [&] { engine.loadScene(5); }, "build index 5"},
        {"negative index", [&] { engine.loadScene(-1); }, "build index -1"},
        {"unknown name in the background", [&] { engine.loadSceneAsync("Nowhere2"); }, "Nowhere2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must log its own message; without this, text from an earlier case could
        // satisfy the check.
        log.clearRecent();
        c.request();
        EXPECT_TRUE(log.contains(c.logged));
        // Checked before any frame runs: a bad request is turned down at once, not at the end of
        // the frame. The two frames that follow would expose a switch that was queued all the
        // same.
        EXPECT_FALSE(engine.sceneChangePending());
        frames(2);
        EXPECT_EQ(engine.activeSceneName(), "Only");
        EXPECT_NE(engine.find("Thing"), nullptr);
    }
}

TEST_F(SceneTest, BackgroundLoadKeepsTheCurrentSceneRunningUntilReady) {
    addScene("Next");
    load("Current", [&](Scene& s) { probe(s.create("Current"), "Current"); });
    Probe& current = *engine.find("Current")->get<Probe>();
    frames(1);

    // From here on this local hides the fixture's load(), so Current has to be loaded above it.
    auto load = engine.loadSceneAsync("Next");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->sceneName(), "Next");
    EXPECT_TRUE(engine.sceneChangePending());
    float lastProgress = load->progress();
    int framesWhileLoading = 0;
    // The limit of ten frames keeps a load that never finishes from hanging the test; the
    // assertion after the loop then reports it.
    while (!load->done() && framesWhileLoading < 10) {
        EXPECT_EQ(engine.activeSceneName(), "Current");
        // Reading the probe is valid here because the load is not done, so Current is still alive.
        // After the frame that may no longer hold, which is why the second count is read under
        // another check of done().
        const int stepsBefore = current.count("frame");
        frames(1);
        ++framesWhileLoading;
        EXPECT_GE(load->progress(), lastProgress);
        lastProgress = load->progress();
        if (!load->done()) {
            EXPECT_EQ(current.count("frame"), stepsBefore + 1);  // still stepping
            EXPECT_LT(load->progress(), 1.f);
            EXPECT_TRUE(events("Next").empty());  // built, but not awake yet
        }
    }
    ASSERT_TRUE(load->done());
    // The frame that completes the load is counted too, so one would mean that the whole load
    // fitted into a single frame.
    EXPECT_GE(framesWhileLoading, 2);  // at least one whole frame ran beside the load
    EXPECT_FLOAT_EQ(load->progress(), 1.f);
    EXPECT_EQ(engine.activeSceneName(), "Next");
    EXPECT_EQ(events("Next"), (Events{"created", "shown"}));
    EXPECT_EQ(events("Current").back(), "destroyed");
    EXPECT_FALSE(engine.sceneChangePending());
}

// A loaded scene's physics starts from a whole step: however many frames of the old scene
// ran, and so whatever part of a step they left over, its first frames step alike.
TEST_F(SceneTest, ALoadedSceneStepsNoTimeLeftOverFromTheOldOne) {
    addScene("Next");
    load("First", [](Scene& s) { s.create("Thing"); });
    // From the second pass on, the scene being left is Next itself, so loading the active scene
    // again is covered as well.
    for (int before = 0; before < 5; ++before) {
        SCOPED_TRACE(before);
        // A frame of 1/60 s does not divide evenly into steps of 0.02 s. Two frames from nothing
        // make 0.0333 s: one step, with 0.0133 s left. Carried over, that would turn the 0.05 s
        // measured below into 0.0633 s, which is three steps instead of two.
        frames(before);
        engine.loadScene("Next");
        frames(1);  // the switch comes at the end of this frame
        // Read after the switch, so that steps taken in the switching frame do not count.
        const double start = engine.clock().fixedTime();
        frames(3);
        // Three frames of 1/60 s from nothing hold two steps of 0.02 s.
        EXPECT_NEAR(engine.clock().fixedTime() - start, 2 * Clock::kFixedStep, 1e-6);
    }
}

TEST_F(SceneTest, KeptObjectsSurviveWithTheirScripts) {
    addScene("Next");
    Object* keeper = nullptr;
    load("First", [&](Scene& s) {
        keeper = &s.create("Keeper");
        probe(*keeper, "kept");
        probe(keeper->addChild("Child"), "child");
    });
    // The move takes effect at once, as the next line checks without running a frame.
    engine.keepAcrossScenes(*keeper->child(0));  // a child takes its whole root along
    EXPECT_EQ(keeper->scene(), &engine.persistentScene());
    frames(1);
    journal.clear();

    engine.loadScene("Next");
    // The first frame ends with the switch and the second runs under Next. Two pairs of frame and
    // late events, with no "hidden" between them, show that the kept objects did not notice the
    // change.
    frames(2);
    EXPECT_EQ(engine.activeSceneName(), "Next");
    EXPECT_EQ(engine.find("Keeper"), keeper);
    EXPECT_EQ(engine.find("Keeper/Child"), keeper->child(0));
    EXPECT_EQ(events("kept"), (Events{"frame", "late", "frame", "late"}));  // never woken twice
    EXPECT_EQ(events("child"), (Events{"frame", "late", "frame", "late"}));
}

TEST_F(SceneTest, ObjectKeptWhileItsSceneIsBuiltWakesWithTheLiveScenes) {
    load("First", [&](Scene& s) {
        Object& keeper = s.create("Keeper");
        probe(keeper, "kept");
        // The keeper leaves the scene while that is still being built, before anything in it is
        // awake. Waking must then reach it exactly once: missing it would leave out "created", and
        // waking both places would repeat it.
        engine.keepAcrossScenes(keeper);
    });
    frames(1);
    EXPECT_TRUE(engine.find("Keeper")->shown());
    EXPECT_EQ(events("kept"), (Events{"created", "shown", "started", "frame", "late"}));
}

TEST_F(SceneTest, CopyMadeByABuilderBelongsToTheSceneBeingBuilt) {
    addScene("Next");
    engine.registerScene("WithCopy", [&](Scene& s) {
        Object& original = s.create("Template");
        original.setShown(false);
        probe(original, "copy");
        // First is still the active scene while this builder runs. A copy placed in the active
        // scene would be destroyed along with First, and the lookup after the frame would find
        // nothing.
        engine.instantiate(original).name = "Copy";
    });
    load("First", [](Scene& s) { s.create("Thing"); });
    engine.loadScene("WithCopy");
    frames(1);
    Object* copy = engine.find("Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->scene(), engine.activeScene());
    EXPECT_EQ(engine.activeSceneName(), "WithCopy");

    engine.loadScene("Next");
    frames(1);
    EXPECT_EQ(engine.find("Copy"), nullptr);  // went with its scene
}

TEST_F(SceneTest, DestroyRequestedWhileASceneIsTornDownIsSafe) {
    addScene("Next");
    load("First", [&](Scene& s) {
        Object& root = s.create("Root");
        Object* other = &root.addChild("Other");
        Probe& p = probe(root, "p");
        // A script that tidies up after itself when it goes.
        p.onDestroyed = [this, other](Probe&) { engine.destroy(*other); };
    });
    engine.loadScene("Next");
    // The switch takes one frame; the other two give a destroy request left over from the teardown
    // time to act on an object that is gone.
    frames(3);
    EXPECT_EQ(engine.activeSceneName(), "Next");
    EXPECT_EQ(engine.find("Root"), nullptr);
}

TEST_F(SceneTest, SceneNamesCompareWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"GamePlay", "gameplay", true}, {"loading", "Loading", true},
        {"MainMenu", "MAINMENU", true}, {"GamePlay", "Game", false},  // a prefix is not the name
        {"Splash", "Splosh", false},    {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Engine::sameSceneName(c.a, c.b), c.same);
        // The swapped order matters for the prefix case: a comparison that stopped at the end of
        // its first argument would take "Game" for "GamePlay" this way round.
        EXPECT_EQ(Engine::sameSceneName(c.b, c.a), c.same);
    }
}

TEST_F(SceneTest, FindByPathLooksInTheActiveSceneThenTheKeptOnes) {
    Object* leaf = nullptr;
    Object* kept = nullptr;
    load("Level", [&](Scene& s) {
        Object& canvas = s.create("Canvas");
        Object& panel = canvas.addChild("Panel");
        leaf = &panel.addChild("Button");
        s.create("Shared").addChild("Mine");
    });
    // Two roots now share a name, one in each scene, with different children, so a lookup shows
    // which of the two it went through.
    Object& persistentShared = engine.persistentScene().create("Shared");
    kept = &engine.persistentScene().create("Music");
    persistentShared.addChild("Theirs");

    EXPECT_EQ(engine.find("Canvas/Panel/Button"), leaf);
    EXPECT_EQ(engine.find("Music"), kept);
    EXPECT_NE(engine.find("Shared/Mine"), nullptr);
    // The path as a whole is tried in one scene, then in the other. The active scene has a
    // "Shared" but no "Theirs" beneath it, and that partial match must not end the search.
    EXPECT_EQ(engine.find("Shared/Theirs"), persistentShared.child(0));
    EXPECT_EQ(engine.find("Shared")->scene(), engine.activeScene());
    EXPECT_EQ(engine.find("Canvas/Missing"), nullptr);
    EXPECT_EQ(engine.find("Canvas/Panel/Button/Deeper"), nullptr);
    EXPECT_EQ(engine.find(""), nullptr);
    EXPECT_EQ(leaf->path(), "Canvas/Panel/Button");
}

}  // namespace
}  // namespace lumi::test
