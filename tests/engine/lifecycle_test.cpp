// Script lifecycle: created, shown, started, frame, lateFrame, hidden, destroyed; copies of
// templates.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, SceneGoingLiveCreatesShownScriptsBeforeAnyStarts) {
    load("Level", [&](Scene& s) {
        Object& root = s.create("Root");
        probe(root, "a");
        probe(root.addChild("Child"), "b");
        Object& off = s.create("Off");
        off.setShown(false);
        probe(off, "h");
        // Nothing wakes while the scene is being built.
        EXPECT_TRUE(journal.empty());
    });
    // The scene went live at the end of the loading frame: created and shown, not started.
    EXPECT_EQ(events("a"), (Events{"created", "shown"}));
    EXPECT_EQ(events("b"), (Events{"created", "shown"}));
    EXPECT_TRUE(events("h").empty());  // a hidden object's script waits until it is shown

    frames(1);
    EXPECT_EQ(events("a"), (Events{"created", "shown", "started", "frame", "late"}));
    EXPECT_EQ(events("b"), (Events{"created", "shown", "started", "frame", "late"}));
}

Routine noteEachFrame(Probe* p) {
    for (;;) {
        co_await nextFrame();
        p->invoke("beta");
    }
}

TEST_F(LifecycleTest, FrameRunsInputStepsCallsRoutinesThenLateSteps) {
    Probe* p = nullptr;
    load("Level", [&](Scene& s) { p = &probe(s.create("O"), "p"); });
    frames(1);
    p->startRoutine(noteEachFrame(p));
    p->callLater("alpha", 0.f);
    bool sawKey = false;
    p->onFrame = [&](Probe&) { sawKey = engine.input().keyDown(Key::Space); };
    engine.input().queueKey(Key::Space, true);
    journal.clear();
    frames(1);
    EXPECT_TRUE(sawKey);  // the input snapshot comes first
    EXPECT_EQ(journal, (Events{"p:frame", "p:alpha", "p:beta", "p:late"}));
}

TEST_F(LifecycleTest, HiddenObjectIsCreatedWhenFirstShownAndOnlyOnce) {
    Object* off = nullptr;
    load("Level", [&](Scene& s) {
        off = &s.create("Off");
        off->setShown(false);
        probe(*off, "h");
        probe(off->addChild("Child"), "c");
    });
    frames(2);
    EXPECT_TRUE(journal.empty());

    off->setShown(true);  // between frames: woken at once, started with the next frame
    EXPECT_EQ(events("h"), (Events{"created", "shown"}));
    EXPECT_EQ(events("c"), (Events{"created", "shown"}));
    frames(1);
    EXPECT_EQ(events("h"), (Events{"created", "shown", "started", "frame", "late"}));

    journal.clear();
    off->setShown(false);
    frames(2);  // hidden: no steps at all
    off->setShown(true);
    frames(1);
    // Shown again: a notice and steps, but no second creation or start.
    EXPECT_EQ(events("h"), (Events{"hidden", "shown", "frame", "late"}));
    EXPECT_EQ(events("c"), (Events{"hidden", "shown", "frame", "late"}));
}

TEST_F(LifecycleTest, HidingAParentStopsItsChildrensSteps) {
    Object* parent = nullptr;
    Object* child = nullptr;
    load("Level", [&](Scene& s) {
        parent = &s.create("Parent");
        child = &parent->addChild("Child");
        probe(*child, "c");
    });
    frames(1);
    journal.clear();
    parent->setShown(false);
    // The child keeps its own flag but is not shown in effect.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->shown());
    frames(3);
    EXPECT_EQ(events("c"), (Events{"hidden"}));
}

TEST_F(LifecycleTest, ScriptSwitchStopsStepsAndSendsNotices) {
    Probe* p = nullptr;
    load("Level", [&](Scene& s) { p = &probe(s.create("O"), "p"); });
    frames(1);
    journal.clear();

    p->setEnabled(false);
    frames(2);
    EXPECT_EQ(events("p"), (Events{"hidden"}));  // off: no frame steps
    EXPECT_FALSE(p->active());

    journal.clear();
    p->setEnabled(true);
    frames(1);
    EXPECT_EQ(events("p"), (Events{"shown", "frame", "late"}));
}

TEST_F(LifecycleTest, ScriptSwitchedOffBeforeCreationIsCreatedButNotShownOrStarted) {
    Probe* p = nullptr;
    load("Level", [&](Scene& s) {
        p = &probe(s.create("O"), "p");
        p->setEnabled(false);
    });
    frames(2);
    EXPECT_EQ(events("p"), (Events{"created"}));
    p->setEnabled(true);
    frames(1);
    EXPECT_EQ(events("p"), (Events{"created", "shown", "started", "frame", "late"}));
}

TEST_F(LifecycleTest, ScriptAddedToALiveObjectIsCreatedAtOnceAndStartsNextFrame) {
    Object* host = nullptr;
    Probe* adder = nullptr;
    load("Level", [&](Scene& s) {
        host = &s.create("Host");
        adder = &probe(s.create("Adder"), "adder");
    });
    frames(1);

    // Added mid-frame, from another script's step.
    adder->onFrame = [&](Probe&) {
        adder->onFrame = nullptr;
        probe(*host, "late-comer");
        EXPECT_EQ(events("late-comer"), (Events{"created", "shown"}));
    };
    frames(1);
    EXPECT_EQ(events("late-comer"), (Events{"created", "shown"}));  // no step in that frame
    frames(1);
    EXPECT_EQ(events("late-comer"), (Events{"created", "shown", "started", "frame", "late"}));

    // Added between frames: the very next frame starts it.
    probe(*host, "between");
    EXPECT_EQ(events("between"), (Events{"created", "shown"}));
    frames(1);
    EXPECT_EQ(events("between"), (Events{"created", "shown", "started", "frame", "late"}));
}

TEST_F(LifecycleTest, CopyMadeDuringAFrameJoinsOnTheNextFrame) {
    Object* original = nullptr;
    Probe* spawner = nullptr;
    load("Level", [&](Scene& s) {
        original = &s.create("Template");
        original->setShown(false);
        probe(*original, "copy");
        spawner = &probe(s.create("Spawner"), "spawner");
    });
    frames(1);
    spawner->onFrame = [&](Probe&) {
        spawner->onFrame = nullptr;
        engine.instantiate(*original).setShown(true);
    };
    frames(1);
    EXPECT_EQ(events("copy"), (Events{"created", "shown"}));
    frames(1);
    EXPECT_EQ(events("copy"), (Events{"created", "shown", "started", "frame", "late"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    Object* victim = nullptr;
    Probe* killer = nullptr;
    load("Level", [&](Scene& s) {
        killer = &probe(s.create("Killer"), "killer");
        victim = &s.create("Victim");  // after the killer: it would step later this frame
        probe(*victim, "v");
        probe(victim->addChild("Child"), "vc");
    });
    frames(1);
    journal.clear();
    const ObjectId victimId = victim->id();

    bool stillThere = false;
    killer->onFrame = [&](Probe&) {
        killer->onFrame = nullptr;
        engine.destroy(*victim);
    };
    killer->onLateFrame = [&](Probe&) {
        killer->onLateFrame = nullptr;
        stillThere = engine.find("Victim/Child") != nullptr;
    };
    frames(1);
    EXPECT_TRUE(stillThere);  // exists until the end of the frame
    // No further steps once destroyed; told it is hidden, then destroyed.
    EXPECT_EQ(events("v"), (Events{"hidden", "destroyed"}));
    EXPECT_EQ(events("vc"), (Events{"hidden", "destroyed"}));
    EXPECT_EQ(engine.find("Victim"), nullptr);
    EXPECT_EQ(engine.findById(victimId), nullptr);

    frames(1);  // nothing dangles
    EXPECT_EQ(events("v").size(), 2u);
}

TEST_F(LifecycleTest, ScriptsGoingOneByOneLeaveTheOthersStepping) {
    std::vector<Object*> hosts;
    load("Level", [&](Scene& s) {
        for (const char* label : {"a", "b", "c", "d"}) {
            hosts.push_back(&s.create(label));
            probe(*hosts.back(), label);
        }
    });
    frames(1);
    // Each destroy moves the later scripts up the engine's list; the next must still find
    // its own place there.
    for (int gone : {1, 3, 0}) {
        engine.destroy(*hosts[gone]);
        frames(1);
    }
    journal.clear();
    frames(1);
    EXPECT_EQ(journal, (Events{"c:frame", "c:late"}));
}

using FrameDeathTest = LifecycleTest;

TEST_F(FrameDeathTest, AFrameAskedForInsideAFrameStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Probe* p = nullptr;
    load("Level", [&](Scene& s) { p = &probe(s.create("O"), "p"); });
    p->onFrame = [&](Probe&) { engine.frame(kDt); };
    EXPECT_DEATH(frames(1), "a frame was asked for while a frame runs");
}

TEST_F(LifecycleTest, DestroyingTwiceOrParentAndChildIsOneDestroy) {
    Object* parent = nullptr;
    load("Level", [&](Scene& s) {
        parent = &s.create("Parent");
        probe(*parent, "p");
        probe(parent->addChild("Child"), "c");
    });
    engine.destroy(*parent->child(0));
    engine.destroy(*parent);
    engine.destroy(*parent);
    frames(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p:destroyed"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:destroyed"), 1);
}

// --- copies of templates ---

class CopyTest : public LifecycleTest {
protected:
    // A hidden car template: a body with a wheel, a script that points at the wheel and at
    // a second script, and a button bound to a script inside and to one outside.
    void SetUp() override {
        load("Level", [&](Scene& s) {
            outside = &probe(s.create("Outside"), "outside");
            car = &s.create("Car");
            car->setShown(false);
            car->tag = "Player";
            car->layer = 8;
            car->localPosition = Vec3(1.f, 2.f, 3.f);
            wheel = &car->addChild("Wheel");
            wheel->localPosition = Vec3(0.5f, 0.f, 0.f);
            Object& hidden = car->addChild("Spare");
            hidden.setShown(false);
            driver = &probe(*car, "driver");
            Probe& horn = probe(*wheel, "horn");
            driver->target = wheel;
            driver->buddy = &horn;
            Button& button = wheel->add<Button>();
            button.onClick.bind(horn, "ping");
            button.onClick.bind(*outside, "setInt", Arg{7});
        });
        journal.clear();
    }
    Probe* outside = nullptr;
    Probe* driver = nullptr;
    Object* car = nullptr;
    Object* wheel = nullptr;
};

TEST_F(CopyTest, CopyIsDeepAndKeepsEachObjectsOwnValues) {
    Object& copy = engine.instantiate(*car);
    EXPECT_NE(&copy, car);
    EXPECT_EQ(copy.name, "Car");
    EXPECT_EQ(copy.tag, "Player");
    EXPECT_EQ(copy.layer, 8);
    EXPECT_EQ(copy.localPosition, Vec3(1.f, 2.f, 3.f));
    EXPECT_FALSE(copy.activeSelf());  // a hidden template gives a hidden copy
    ASSERT_EQ(copy.childCount(), 2u);
    EXPECT_EQ(copy.child(0)->name, "Wheel");
    EXPECT_NE(copy.child(0), wheel);
    EXPECT_EQ(copy.child(0)->localPosition, Vec3(0.5f, 0.f, 0.f));
    EXPECT_FALSE(copy.child(1)->activeSelf());
    // Changing the copy leaves the template alone.
    copy.child(0)->name = "Renamed";
    EXPECT_EQ(wheel->name, "Wheel");
}

TEST_F(CopyTest, CopyHasItsOwnScriptsCreatedWhenShown) {
    Object& copy = engine.instantiate(*car);
    Probe* mine = copy.get<Probe>();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, driver);
    EXPECT_NE(mine->scriptId(), driver->scriptId());
    EXPECT_TRUE(journal.empty());  // hidden: not created yet

    copy.setShown(true);
    EXPECT_EQ(events("driver"), (Events{"created", "shown"}));
    EXPECT_EQ(events("horn"), (Events{"created", "shown"}));
    EXPECT_FALSE(driver->wasCreated());  // the template's own scripts still sleep
    frames(1);
    EXPECT_EQ(mine->count("frame"), 1);
}

TEST_F(CopyTest, ReferencesInsideTheTemplatePointIntoTheCopy) {
    Object& copy = engine.instantiate(*car, Vec3(10.f, 0.f, 0.f), Quat(1.f, 0.f, 0.f, 0.f));
    copy.setShown(true);
    EXPECT_EQ(copy.position(), Vec3(10.f, 0.f, 0.f));
    Probe& mine = *copy.get<Probe>();
    Object& copyWheel = *copy.child(0);
    EXPECT_EQ(mine.target, &copyWheel);
    EXPECT_EQ(mine.buddy, copyWheel.get<Probe>());

    // The copy's button pings the copy's horn; the binding to a script outside stays.
    copyWheel.get<Button>()->click(engine);
    EXPECT_EQ(copyWheel.get<Probe>()->count("ping"), 1);
    EXPECT_EQ(driver->buddy->count("ping"), 0);
    EXPECT_EQ(outside->lastInt, 7);
}

TEST_F(CopyTest, CopyUnderAParentJoinsItsScene) {
    Object& holder = engine.activeScene()->create("Holder");
    Object& copy = engine.instantiate(*car, &holder);
    EXPECT_EQ(copy.parent(), &holder);
    EXPECT_EQ(engine.find("Holder/Car/Wheel"), copy.child(0));
}

}  // namespace
}  // namespace lumi::test
