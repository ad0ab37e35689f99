// Timed routines: coroutines resumed by the engine after their waits.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

using MakeWait = std::function<detail::WaitAwaiter()>;

// Counts its steps: one before the first wait, one after; records the frame it resumed in.
Routine waitOnce(MakeWait wait, int* steps, const Clock* clock, long* resumedAt) {
    ++*steps;
    co_await wait();
    ++*steps;
    *resumedAt = clock->frameCount();
}

// One step per frame, for ever.
Routine everyFrame(int* steps) {
    for (;;) {
        ++*steps;
        co_await nextFrame();
    }
}

class RoutineTest : public EngineTest {
public:  // the case tables reach these
    void SetUp() override {
        load("Level", [&](Scene& s) {
            host = &s.create("Host");
            p = &probe(*host, "p");
        });
    }
    Object* host = nullptr;
    Probe* p = nullptr;
};

TEST_F(RoutineTest, ResumesWhenItsWaitIsOver) {
    struct Case {
        const char* what;
        MakeWait wait;
        float timeScale;
        long resumeAfter;  // frames after the start; -1: not within 200 frames
    };
    bool flag = false;
    const Case cases[] = {
        {"next frame", [] { return nextFrame(); }, 1.f, 1},
        {"three frames", [] { return lumi::frames(3); }, 1.f, 3},
        {"half a second of game time", [] { return seconds(0.5); }, 1.f, 30},
        {"game time runs at half speed", [] { return seconds(0.5); }, 0.5f, 60},
        {"game time stands still", [] { return seconds(0.5); }, 0.f, -1},
        {"real time runs while game time stands still", [] { return realSeconds(0.5); }, 0.f, 30},
        {"until a condition holds", [&] { return until([&] { return flag; }); }, 1.f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flag = false;
        engine.clock().setTimeScale(c.timeScale);
        int steps = 0;
        long resumedAt = -1;
        const long start = frameNo();
        p->startRoutine(waitOnce(c.wait, &steps, &engine.clock(), &resumedAt));
        EXPECT_EQ(steps, 1);  // ran at once up to its first wait
        for (int i = 0; i < 200 && steps < 2; ++i) {
            if (frameNo() - start == 4) flag = true;  // the condition holds from frame 5 on
            frames(1);
        }
        EXPECT_EQ(resumedAt < 0 ? -1 : resumedAt - start, c.resumeAfter);
        p->stopRoutines();
    }
}

TEST_F(RoutineTest, LoopsOnceAFrame) {
    int steps = 0;
    p->startRoutine(everyFrame(&steps));
    frames(10);
    EXPECT_EQ(steps, 11);
    p->stopRoutines();
    frames(3);
    EXPECT_EQ(steps, 11);
}

TEST_F(RoutineTest, HidingStopsItForGood) {
    int steps = 0;
    p->startRoutine(everyFrame(&steps));
    frames(2);
    host->setShown(false);
    frames(2);
    host->setShown(true);
    frames(3);
    EXPECT_EQ(steps, 3);  // no resumption once shown again
}

TEST_F(RoutineTest, HidingAParentStopsIt) {
    Object& child = host->addChild("Child");
    Probe& c = probe(child, "c");
    int steps = 0;
    c.startRoutine(everyFrame(&steps));
    host->setShown(false);
    frames(3);
    EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, DestroyStopsIt) {
    int steps = 0;
    p->startRoutine(everyFrame(&steps));
    engine.destroy(*host);
    frames(3);
    EXPECT_EQ(steps, 1);  // destroyed this frame: no further step
}

TEST_F(RoutineTest, StartingOnAHiddenObjectDoesNothing) {
    host->setShown(false);
    int steps = 0;
    p->startRoutine(everyFrame(&steps));
    EXPECT_EQ(steps, 0);  // not even the part before its first wait
    host->setShown(true);
    frames(3);
    EXPECT_EQ(steps, 0);
}

TEST_F(RoutineTest, RoutineThatStopsItsScriptsRoutinesEndsToo) {
    struct Case {
        const char* what;
        std::function<void(RoutineTest&)> act;  // done by the routine itself, mid-step
    };
    const Case cases[] = {
        {"stops every routine of its script", [](RoutineTest& t) { t.p->stopRoutines(); }},
        {"hides its object and shows it again in the same step",
         [](RoutineTest& t) {
             t.host->setShown(false);
             t.host->setShown(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int steps = 0;
        int bystander = 0;
        auto self = [](RoutineTest* t, const Case* k, int* n) -> Routine {
            co_await nextFrame();
            k->act(*t);
            ++*n;  // the rest of this step still runs
            co_await nextFrame();
            ++*n;  // but no later one
        };
        p->startRoutine(everyFrame(&bystander));
        p->startRoutine(self(this, &c, &steps));
        frames(4);
        EXPECT_EQ(steps, 1);
        EXPECT_LE(bystander, 2);
    }
}

TEST_F(RoutineTest, StartedFromARoutineRunsAtOnceAndThenEachFrame) {
    int outer = 0;
    int inner = 0;
    auto spawner = [](Probe* self, int* steps, int* spawned) -> Routine {
        co_await nextFrame();
        ++*steps;
        self->startRoutine(everyFrame(spawned));
    };
    p->startRoutine(spawner(p, &outer, &inner));
    frames(1);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
    frames(2);
    EXPECT_EQ(inner, 3);
}

}  // namespace
}  // namespace lumi::test
