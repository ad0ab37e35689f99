/*
 * Drives the car's contact script inside a loaded course by calling its contact and trigger
 * callbacks directly, then checks the outcome, the circle that fills in the bay, the stars, the
 * stop line and the failure texts. A test calls start first, sends contacts by body name, and lets
 * frames pass so that the script and the level controller can react. Results come back through
 * stored preferences, UI objects, recorded sounds and static members of the script. Those static
 * members are not tied to one scene, so a test that needs a fresh signal clears it itself.
 */
#include "game/level/Failecomplete_check.hpp"

#include "game/level/level_rig.hpp"

namespace lumi {
namespace {

class FinishAndHazards : public testing::LevelFixture {
protected:
    // Mode and level are stored before the load so that the scene starts up with them. The five
    // seconds afterwards carry the level past its opening delay, so contacts arrive during normal
    // play.
    void start(int mode, int level = 4) {
        prefs().setString(keys::kSoundToggle, "on");
        prefs().setInt(keys::kModeSelection, mode);
        prefs().setInt(keys::kTimerCheck, level);
        GuiManagers::lvlNumber = level;
        load("Contacts", testing::buildContactRig);
        frames(1);
        seconds(5.0);
    }
    // The lookup is repeated on every call because start loads the scene again and a kept
    // reference would point into the old one.
    Failecomplete_check& car() { return *engine->findFirst<Failecomplete_check>(true); }
    // The name must exist below "Course/", since the result of the search is dereferenced
    // unchecked.
    Object& body(const std::string& name) { return *engine->find("Course/" + name); }
    // Only the other body is filled in. The callback runs at once, but its effect on the outcome
    // is read after a frame has passed.
    void hit(const std::string& name) {
        Script::Contact c;
        c.other = &body(name);
        car().contactBegan(c);
    }
    void enter(const std::string& name) { car().triggerEntered(body(name)); }
    void leave(const std::string& name) { car().triggerLeft(body(name)); }
    // The car sits in the spot for `n` frames: the physics reports it every step.
    void stayFrames(int n) {
        // One stay report goes before each frame, so n is also the number of frames by which the
        // circle can grow.
        for (int i = 0; i < n; ++i) {
            car().triggerStayed(body("Finish"));
            frames(1);
        }
    }
    Object& fill() { return *engine->find("UI/Circle/Fill"); }
    std::string fillText() { return engine->find("UI/Circle/Fill/Text")->get<Text>()->text; }
    int confettiCopies() {
        int n = 0;
        // Counts root objects only; the comparison adds 1 for each match. The effect under
        // "Effects/" is therefore not counted.
        for (const auto& o : engine->activeScene()->roots()) n += o->name == "Confetti";
        return n;
    }
};

// Each case reloads the level, sends two contacts one frame apart and expects the outcome and the
// recorded body to stay those of the first.
TEST_F(FinishAndHazards, FirstDecisiveContactWinsInEasyAndTimeMode) {
    struct Case {
        int mode;
        const char* first;
        const char* second;
        const char* status;
        const char* pointOfContact;
    };
    const Case cases[] = {
        {1, "Cone", "Wall", "failed", "Cone"},         // a second obstacle changes nothing
        {1, "Cone", "Finish", "failed", "Cone"},       // nor does the spot after an obstacle
        {1, "Finish", "Cone", "completed", "Finish"},  // nor an obstacle after the spot
        {3, "Finish", "Wall", "completed", "Finish"}, {3, "Wall", "Finish", "failed", "Wall"},
    };
    for (const auto& c : cases) {
        start(c.mode);
        for (const char* name : {c.first, c.second}) {
            // The parking spot is a trigger and the obstacles are solid, so the tag picks the
            // callback.
            if (body(name).tag == "Finish") {
                enter(name);
            } else {
                hit(name);
            }
            frames(1);
        }
        EXPECT_EQ(pref(keys::kOutcome), c.status) << c.first << " then " << c.second;
        EXPECT_EQ(Failecomplete_check::pointofcontact, &body(c.pointOfContact));
        // The result panel follows the decision after about three seconds, so 3.2 is just past it.
        seconds(3.2);
        EXPECT_TRUE(shown(std::string(c.status) == "failed" ? "failed" : "completed"));
    }
}

TEST_F(FinishAndHazards, UntaggedBodiesAndTimeOutKeepTheSpotFromCompleting) {
    start(1);
    hit("Kerbside");
    frames(1);
    EXPECT_EQ(pref(keys::kOutcome), "no");
    // Once the time-out is stored, entering the spot must leave the outcome at "no", even in Easy
    // mode where entering alone would complete.
    prefs().setString(keys::kFailedDueToTime, "yes");
    enter("Finish");
    frames(1);
    EXPECT_EQ(pref(keys::kOutcome), "no");
}

TEST_F(FinishAndHazards, HardModeFillsTheCircleOnlyWhileTheCarStays) {
    start(2);
    enter("Finish");  // entering alone completes nothing in Hard mode
    stayFrames(1);
    EXPECT_EQ(pref(keys::kOutcome), "no");
    EXPECT_TRUE(fill().shown());
    // With the first stay this makes 60 frames, and 60 / 125 is 0.48, above the 0.4 checked.
    stayFrames(59);
    EXPECT_GT(fill().get<Image>()->fillAmount, 0.4f);
    leave("Finish");
    EXPECT_EQ(pref(keys::kCompletedTrigger), "offff");
    frames(2);
    EXPECT_FALSE(fill().shown());
    EXPECT_EQ(fill().get<Image>()->fillAmount, 0.f);

    // Back in: a full 125 frames from an empty circle.
    enter("Finish");
    // 120 / 125 is 0.96, so the circle is still short of full. Any fill kept from the first visit
    // would have completed it here. The 8 further frames take it past 125.
    stayFrames(120);
    EXPECT_EQ(pref(keys::kCompletedTriggerZz), "no");
    EXPECT_LT(fill().get<Image>()->fillAmount, 1.f);
    stayFrames(8);
    EXPECT_EQ(pref(keys::kCompletedTriggerZz), "done");
    EXPECT_EQ(fillText(), "100% Wait..");
    frames(1);
    EXPECT_EQ(pref(keys::kOutcome), "completed");
    EXPECT_EQ(Failecomplete_check::pointofcontact, &body("Finish"));
    seconds(3.2);
    EXPECT_TRUE(shown("completed"));
}

TEST_F(FinishAndHazards, ObstacleWhileTheCircleFillsStopsItAndFails) {
    start(4);
    enter("Finish");
    // 89 frames stay below the 125 needed, so the circle is partly full when the cone is hit.
    stayFrames(89);
    const float reached = fill().get<Image>()->fillAmount;
    const std::string text = fillText();
    EXPECT_EQ(text, "70% Wait..");
    hit("Cone");
    // 89 + 100 is 189 frames, far more than a full circle needs, so an unchanged fill and text
    // prove that the obstacle stopped it for good.
    stayFrames(100);
    EXPECT_EQ(fill().get<Image>()->fillAmount, reached);
    EXPECT_EQ(fillText(), text);
    EXPECT_EQ(pref(keys::kCompletedTriggerZz), "no");
    EXPECT_EQ(pref(keys::kOutcome), "failed");
    EXPECT_EQ(Failecomplete_check::pointofcontact, &body("Cone"));
}

TEST_F(FinishAndHazards, FullCircleCompletesOnceWithThreeConfettiBursts) {
    start(4);
    // Sounds from the load are dropped so that the count below covers only the finish.
    engine->audio().clearHistory();
    enter("Finish");
    // 130 frames pass the 125 needed by a few, early enough that only the first burst has
    // happened. Each burst adds two copies, giving 2, 4 and 6 at intervals of 1.5 s.
    stayFrames(130);
    EXPECT_EQ(pref(keys::kCompletedTriggerZz), "done");
    EXPECT_TRUE(engine->find("Effects/ConfettiShown")->shown());
    EXPECT_EQ(confettiCopies(), 2);
    seconds(1.5);
    EXPECT_EQ(confettiCopies(), 4);
    seconds(1.5);
    EXPECT_EQ(confettiCopies(), 6);
    seconds(3.0);
    EXPECT_EQ(confettiCopies(), 6);  // three bursts, then no more
    // One sting from each burst and one from the level controller's decision.
    EXPECT_EQ(engine->audio().countStarted("complete_initial"), 4);
    const Object* copy = engine->find("Confetti");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->position(), Vec3(-3.f, 2.f, 0.f));
}

TEST_F(FinishAndHazards, ThreeStarsCountThreeAndPaySixHundred) {
    start(1, 12);
    engine->audio().clearHistory();
    for (const char* star : {"Star1", "Star2", "Star3"}) {
        enter(star);
        enter(star);  // a second collider of the car in the same instant counts once
        EXPECT_FALSE(body(star).shown());
        EXPECT_TRUE(Failecomplete_check::cashonkro);
        // The flag is static and stays raised until someone lowers it, so it is cleared here to
        // let the next star prove that it raises it again.
        Failecomplete_check::cashonkro = false;
        // Half a second leaves room for the three coin sounds of one star before the next is
        // taken.
        seconds(0.5);
    }
    EXPECT_EQ(prefs().getInt(keys::starCount(1, 12)), 3);
    // Three stars at 200 each; had the doubled entry counted, the sum would be 1200.
    EXPECT_EQ(prefs().getInt(keys::kCurrentCash), 600);
    EXPECT_EQ(engine->audio().countStarted("coin"), 9);  // three per star
}

TEST_F(FinishAndHazards, StarsPickedUpBeforeAFailureAreStillRecorded) {
    start(1, 4);
    prefs().setInt(keys::starCount(1, 4), 3);  // an earlier run's count is replaced
    enter("Star1");
    hit("Cone");
    seconds(0.2);
    enter("Star2");  // and pick-ups after the outcome still count
    // The seeded 3 must not be added to: two stars give 2, and the cash is 2 x 200.
    EXPECT_EQ(prefs().getInt(keys::starCount(1, 4)), 2);
    EXPECT_EQ(prefs().getInt(keys::kCurrentCash), 400);
}

TEST_F(FinishAndHazards, StopLineRaisesTheBarrierSignal) {
    start(1);
    enter("StopLine");
    EXPECT_TRUE(Failecomplete_check::onstop);
}

TEST_F(FinishAndHazards, FailureTextsNameTheReason) {
    struct Case {
        const char* failedDueToTime;
        const char* hit;  // the body hit, if any
        const char* title;
        const char* reason;
        const char* detail;  // what happened, below the reason
    };
    const Case cases[] = {
        {"hurdle", "Cone", "Wrong Drive", "Reason:Wrong Drive", "You hit a cone."},
        {"hurdle", "ParkedCar2/Body", "Wrong Drive", "Reason:Wrong Drive", "You hit a parked car."},
        {"hurdle", "Kerbside", "Wrong Drive", "Reason:Wrong Drive", "You hit an obstacle."},
        {"yes", nullptr, "Time Finished", "Reason:Time Finished",
         "The clock ran out before you parked."},
        {"no", nullptr, "", "", ""},  // other values leave the texts alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        start(1);
        // The body is set directly, without a contact, so that the texts are tested apart from the
        // outcome. "Kerbside" has no wording of its own and gets the general one.
        if (c.hit) Failecomplete_check::pointofcontact = &body(c.hit);
        prefs().setString(keys::kFailedDueToTime, c.failedDueToTime);
        frames(1);
        EXPECT_EQ(ui("FailureTitle").get<Text>()->text, c.title);
        EXPECT_EQ(ui("FailureReason").get<Text>()->text, c.reason);
        EXPECT_EQ(ui("FailureDetail").get<Text>()->text, c.detail);
    }
}

TEST_F(FinishAndHazards, ObstacleFailureShowsWrongDriveThroughTheController) {
    start(1);
    hit("Wall");
    // Two frames let the failure travel from the contact to the controller, which stores "hurdle",
    // and on to the text.
    frames(2);
    EXPECT_EQ(ui("FailureReason").get<Text>()->text, "Reason:Wrong Drive");
}

}  // namespace
}  // namespace lumi
