// Services: owned by the engine, updated once per frame, reaching scripts only by id.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

// Writes its updates, shutdown and end into a journal.
class Recorder : public Service {
public:
    // The journal is borrowed and written to even from the destructor, so it must outlive the
    // service.
    Recorder(std::vector<std::string>* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}
    ~Recorder() override { journal_->push_back(label_ + ":gone"); }
    void update(float gameDt) override {
        dts.push_back(gameDt);
        journal_->push_back(label_ + ":update");
    }
    void shutdown() override { journal_->push_back(label_ + ":shutdown"); }

    std::vector<float> dts;

private:
    std::vector<std::string>* journal_;
    std::string label_;
};

// Two of a kind, each under a type of its own.
struct RecorderA : Recorder {
    using Recorder::Recorder;
};
struct RecorderB : Recorder {
    using Recorder::Recorder;
};

// Answers each request a number of frames later, in its update, as an ad network's listener
// would: by a typed callback or by a script's operation name.
class LateAnswers : public Service {
public:
    explicit LateAnswers(Engine& engine) : engine_(engine) {}
    // The count is in updates and must be at least 1: with 1 the answer comes in the very next
    // update, with 2 in the one after.
    void ask(ScriptCallback<int> answer, int frames) {
        typed_.push_back({std::move(answer), frames});
    }
    void ask(ScriptOp answer, int frames) { named_.push_back({std::move(answer), frames}); }
    void update(float) override {
        // An entry stays in the list once answered, and its count runs on below zero, so it does
        // not fire again. An answer must not ask for another of its own kind, as growing the
        // vector would invalidate this loop.
        for (auto& [answer, left] : typed_)
            if (--left == 0) ran += answer(42);
        // The named form carries a script id and an operation name, so it needs the engine to find
        // the script at the time of the answer.
        for (auto& [answer, left] : named_)
            if (--left == 0) ran += answer(engine_, 42);
    }
    // Sums what the answers return: 1 for one that reached its script, 0 for one that did not.
    int ran = 0;

private:
    Engine& engine_;
    std::vector<std::pair<ScriptCallback<int>, int>> typed_;
    std::vector<std::pair<ScriptOp, int>> named_;
};

class ServiceTest : public EngineTest {
protected:
    void SetUp() override {
        engine.registerScene("Other", [](Scene& s) { s.create("Nothing"); });
        load("Level", [&](Scene& s) { p = &probe(s.create("Host"), "p"); });
        // Drops the events of the probe's waking, so each test starts with an empty journal.
        journal.clear();
    }
    // Points into Level and is no longer valid once that scene is left or its host destroyed.
    Probe* p = nullptr;
};

TEST_F(ServiceTest, UpdatesOncePerFrameInGameTime) {
    struct Case {
        float timeScale;
        float realDt;
        float gameDt;
    };
    // The last row fixes the order of clamping and scaling: 0.5 s is cut to 0.1 s and doubled to
    // 0.2 s. Scaled first, it would be 1 s and then cut to 0.1 s.
    const Case cases[] = {
        {1.f, kDt, kDt},   {0.5f, kDt, kDt * 0.5f}, {0.f, kDt, 0.f},  // paused: no game time passes
        {1.f, 0.5f, 0.1f},  // a long frame is clamped first
        {2.f, 0.5f, 0.2f},  // then scaled
    };
    auto& service = engine.addService(std::make_unique<Recorder>(&journal, "s"));
    for (const Case& c : cases) {
        service.dts.clear();
        engine.clock().setTimeScale(c.timeScale);
        for (int i = 0; i < 3; ++i) engine.frame(c.realDt);
        ASSERT_EQ(service.dts.size(), 3u) << c.timeScale;
        for (float dt : service.dts) EXPECT_NEAR(dt, c.gameDt, 1e-6f) << c.timeScale;
    }
}

TEST_F(ServiceTest, UpdateComesAfterThePerFrameStepsAndBeforeDueCallsAndLateSteps) {
    engine.addService(std::make_unique<Recorder>(&journal, "s"));
    frames(1);  // the probe has started
    // A delay of zero does not call at once: the ping is due in the next frame, after the
    // services. That is why it still shows up although the journal is cleared after this line.
    p->callLater("ping", 0.f);
    journal.clear();
    frames(1);
    EXPECT_EQ(journal, (Events{"p:frame", "s:update", "p:ping", "p:late"}));
}

TEST_F(ServiceTest, AnswersReachOnlyScriptsThatAreStillThere) {
    struct Case {
        const char* what;
        bool named;
        bool leaveScene;
        bool destroyScript;
        // With 1 the answer comes in the same frame that ends with the scene change or destroy;
        // with 2 it comes in the frame after.
        int answerAfterFrames;
        bool runs;
    };
    // A scene change and a destroy both happen at the end of the coming frame.
    const Case cases[] = {
        {"typed, script still there", false, false, false, 2, true},
        {"named, script still there", true, false, false, 2, true},
        {"typed, scene left", false, true, false, 2, false},
        {"named, scene left", true, true, false, 2, false},
        {"typed, scene about to be left", false, true, false, 1, true},
        {"typed, script about to be destroyed", false, false, true, 1, false},
        {"named, script about to be destroyed", true, false, true, 1, false},
        {"named, script destroyed", true, false, true, 2, false},
    };
    auto& answers = engine.addService(std::make_unique<LateAnswers>(engine));
    for (const Case& c : cases) {
        // An earlier case may have left Level or destroyed its script, so each case loads it
        // afresh and looks up the new probe instead of using the fixture's pointer.
        engine.loadScene("Level");
        frames(1);
        Probe* asker = engine.findFirst<Probe>();
        ASSERT_NE(asker, nullptr);
        answers.ran = 0;
        if (c.named) {
            answers.ask(ScriptOp{asker->scriptId(), "setInt"}, c.answerAfterFrames);
        } else {
            answers.ask(callbackTo(*asker, &Probe::setInt), c.answerAfterFrames);
        }
        if (c.leaveScene) engine.loadScene("Other");
        // A destroy cuts the script off from answers straight away, though the object stays until
        // the end of the frame. A requested scene change does not: its scripts can still be
        // answered during that last frame.
        if (c.destroyScript) engine.destroy(asker->object());
        journal.clear();
        frames(2);
        EXPECT_EQ(answers.ran, c.runs ? 1 : 0) << c.what;
        // Counted on the script's side too, so the service's own tally is not the sole evidence.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "p:int"), c.runs ? 1 : 0) << c.what;
    }
}

TEST_F(ServiceTest, ShutDownWhileTheScenesAreThereAndDestroyedLastAddedFirstAfterThem) {
    engine.addService(std::make_unique<RecorderA>(&journal, "a"));
    engine.addService(std::make_unique<RecorderB>(&journal, "b"));
    journal.clear();
    engine.shutdown();
    // Both passes over the services run from b back to a. Scripts can still use a service while
    // they are being destroyed, because the services go after them.
    EXPECT_EQ(journal,
              (Events{"b:shutdown", "a:shutdown", "p:hidden", "p:destroyed", "b:gone", "a:gone"}));
    EXPECT_EQ(engine.service<RecorderA>(), nullptr);
}

TEST_F(ServiceTest, ReplacingHandsBackTheOldOneAndLentObjectsStayTheLenders) {
    auto& first = engine.addService(std::make_unique<Recorder>(&journal, "first"));
    // Both are added as plain Recorder, the type they are looked up by, so the second takes the
    // place of the first. The caller now owns the first one.
    auto old = engine.replaceService(std::make_unique<Recorder>(&journal, "second"));
    EXPECT_EQ(old.get(), &first);
    ASSERT_NE(engine.service<Recorder>(), nullptr);
    EXPECT_NE(engine.service<Recorder>(), &first);
    // The old service writes "first:gone" as it dies, so it is released before the journal is
    // cleared.
    old.reset();
    journal.clear();
    frames(1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "second:update"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first:update"), 0);

    // Something lent is found, never destroyed, and withdrawn by lending null.
    int lent = 7;
    engine.provide(&lent);
    EXPECT_EQ(engine.service<int>(), &lent);
    // The engine holds the bare address of a local, so the loan is withdrawn before that local
    // goes out of scope.
    engine.provide<int>(nullptr);
    EXPECT_EQ(engine.service<int>(), nullptr);
}

}  // namespace
}  // namespace lumi::test
