// Delayed calls: named operations run once game time has advanced far enough.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

// Each test starts with a live scene holding one object, host, and one script on it, p. Both
// pointers refer into that scene, so a test that destroys the host or changes the scene must not
// read through them afterwards.
class DelayedCallTest : public EngineTest {
protected:
    void SetUp() override {
        load("Level", [&](Scene& s) {
            host = &s.create("Host");
            p = &probe(*host, "p");
        });
        // Going live has already recorded p being created and shown; dropping those entries leaves
        // only what the test itself causes.
        journal.clear();
    }
    int pings() const { return p->count("ping"); }

    Object* host = nullptr;
    Probe* p = nullptr;
};

TEST_F(DelayedCallTest, RunsOnTheFirstFrameAtOrAfterItsDueTime) {
    const double scheduledAt = engine.clock().time();
    p->callLater("ping", 0.5f);
    EXPECT_TRUE(p->hasPendingCall("ping"));
    // Stays at -1 if the call never runs, so the lower bound below fails; the 200 frame limit
    // turns a lost call into a failure rather than an endless loop.
    double ranAt = -1.0;
    while (pings() == 0 && frameNo() < 200) {
        frames(1);
        if (pings() == 1) ranAt = engine.clock().time();
    }
    // Due at game time + 0.5: not before, and within one frame after.
    EXPECT_GE(ranAt, scheduledAt + 0.5 - 1e-6);
    EXPECT_LT(ranAt, scheduledAt + 0.5 + kDt);
    EXPECT_FALSE(p->hasPendingCall("ping"));
    frames(60);
    EXPECT_EQ(pings(), 1);  // once
}

TEST_F(DelayedCallTest, ZeroSecondsRunsOnTheNextFrameNotTheSameOne) {
    bool scheduled = false;
    // Frame steps come before delayed calls within a frame, so a call scheduled here would already
    // be due in the same frame and has to be held back. The flag keeps later frames from
    // scheduling more pings, which would spoil the count after the negative delay.
    p->onFrame = [&](Probe& self) {
        if (scheduled) return;
        scheduled = true;
        self.callLater("ping", 0.f);
    };
    frames(1);
    EXPECT_EQ(pings(), 0);  // the frame that scheduled it has passed its call phase
    frames(1);
    EXPECT_EQ(pings(), 1);

    // A negative delay is the same as zero.
    p->callLater("ping", -3.f);
    frames(1);
    EXPECT_EQ(pings(), 2);
}

TEST_F(DelayedCallTest, DueTogetherRunsByDueTimeThenBySchedulingOrder) {
    p->callLater("gamma", 0.05f);
    p->callLater("beta", 0.02f);
    p->callLater("ping", 0.05f);
    p->callLater("alpha", 0.01f);
    // One long frame makes all of them due at once.
    engine.frame(0.1f);
    // alpha (0.01) and beta (0.02) come first although they were scheduled after gamma. gamma and
    // ping tie at 0.05, so the one scheduled first runs first.
    EXPECT_EQ(calls(), (Events{"p:alpha", "p:beta", "p:gamma", "p:ping"}));
}

// Hiding stops a script's frame steps but not its delayed calls, which depend on game time alone.
TEST_F(DelayedCallTest, KeepsRunningWhileTheObjectIsHidden) {
    p->callLater("ping", 0.1f);
    host->setShown(false);
    frames(12);
    EXPECT_EQ(pings(), 1);
}

TEST_F(DelayedCallTest, TimeScaleZeroHoldsThemUntilTimeMovesAgain) {
    p->callLater("ping", 0.1f);
    engine.clock().setTimeScale(0.f);
    frames(120);
    EXPECT_EQ(pings(), 0);
    engine.clock().setTimeScale(1.f);
    // The 120 frames at scale zero add nothing to game time, so the whole 0.1 seconds is still to
    // come and these seven frames must cover it.
    frames(7);
    EXPECT_EQ(pings(), 1);
}

TEST_F(DelayedCallTest, CallThatCannotRunIsLoggedAtTheCallAndNothingHappens) {
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"levelfailed", "no such operation"},  // not an operation of this script
        {"setInt", "takes int"},               // a delayed call passes no argument
        {"setPair", "takes string, bool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message left by an earlier case could satisfy the check.
        log.clearRecent();
        p->callLater(c.name, 0.1f);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_FALSE(p->hasPendingCall(c.name));
    }
    log.clearRecent();
    frames(12);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(log.recent().empty());  // nothing more to say when they would have been due
}

TEST_F(DelayedCallTest, DroppedWhenTheObjectOrAParentIsDestroyed) {
    Probe& child = probe(host->addChild("Child"), "c");
    // Zero delay makes this due in the first frame after the destroy, so the call must be dropped
    // by then, for a child as well as for the destroyed object itself.
    child.callLater("ping", 0.f);
    p->callLater("ping", 0.1f);
    engine.destroy(*host);
    frames(12);
    // The scripts are gone by now, so the recorded entries are counted instead of asking p or
    // child.
    EXPECT_EQ(std::ranges::count(calls(), "p:ping"), 0);
    EXPECT_EQ(std::ranges::count(calls(), "c:ping"), 0);
}

TEST_F(DelayedCallTest, SceneChangeDropsItsCallsButKeepsThoseOfKeptObjects) {
    Object& keeper = engine.activeScene()->create("Keeper");
    Probe& kept = probe(keeper, "kept");
    engine.keepAcrossScenes(keeper);
    kept.callLater("ping", 0.2f);
    // Same delay as the kept call, so only the scene change can explain why one runs and the other
    // does not.
    p->callLater("ping", 0.2f);

    engine.registerScene("Other", [](Scene& s) { s.create("Nothing"); });
    engine.loadScene("Other");
    frames(20);
    EXPECT_EQ(std::ranges::count(calls(), "kept:ping"), 1);
    EXPECT_EQ(std::ranges::count(calls(), "p:ping"), 0);
}

TEST_F(DelayedCallTest, CancelByNameOrAll) {
    p->callLater("ping", 0.1f);
    p->callLater("alpha", 0.1f);
    p->callLater("beta", 0.2f);
    p->cancelCalls("ping");
    EXPECT_FALSE(p->hasPendingCall("ping"));
    EXPECT_TRUE(p->hasPendingCall("beta"));
    frames(15);
    EXPECT_EQ(calls(), (Events{"p:alpha", "p:beta"}));

    p->callLater("ping", 0.1f);
    p->callLater("alpha", 0.1f);
    p->cancelCalls();
    frames(12);
    // Still the two entries from the first half: nothing scheduled since then has run.
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(DelayedCallTest, ByMemberPointerOrByNameIsOneAndTheSameCall) {
    p->callLater(&Probe::ping, 0.1f);
    p->callLater("alpha", 0.1f);
    EXPECT_TRUE(p->hasPendingCall(&Probe::ping));
    EXPECT_TRUE(p->hasPendingCall("ping"));
    EXPECT_TRUE(p->hasPendingCall(&Probe::alpha));
    EXPECT_FALSE(p->hasPendingCall(&Probe::beta));
    // Scheduled by name and cancelled by pointer, which works only if both forms lead to the same
    // pending call.
    p->cancelCalls(&Probe::alpha);
    EXPECT_FALSE(p->hasPendingCall("alpha"));
    frames(12);
    EXPECT_EQ(calls(), (Events{"p:ping"}));
    EXPECT_FALSE(p->hasPendingCall(&Probe::ping));
}

}  // namespace
}  // namespace lumi::test
