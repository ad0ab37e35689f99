/*
 * Drives the garage's car browser through its button handlers and checks the saved keys, the car
 * on show, the caption and the buttons. Saved keys carry the state: tests set the selection, cash
 * and unlock entries, call a handler, then read back what it wrote. Handlers write their keys at
 * once, but the caption and the buy and play buttons are worked out on the following frame, so a
 * frame must pass before those are read.
 */
#include <limits>

#include "game/garage/planeselection.hpp"
#include "game/menu/menu_fixture.hpp"
#include "game/state/saved.hpp"

namespace lumi {
namespace {

class Garage : public testing::MenuFixture {
protected:
    // The stub level gives the play button a scene to arrive in without building the real one.
    void SetUp() override {
        MenuFixture::SetUp();
        engine->registerScene("GamePlay", [](Scene& s) { s.create("Level"); });
    }
    planeselection& cars() { return *engine->findFirst<planeselection>(); }
    Object& car(int i) { return *cars().carrchanger[static_cast<std::size_t>(i)]; }
    // Gives the index when exactly one car is active, -1 for none and -2 for two or more. A match
    // with an index therefore also proves that the other cars are hidden.
    int carOnShow() {
        int found = -1;
        for (int i = 0; i < planeselection::kCars; ++i)
            if (car(i).activeSelf()) found = found == -1 ? i : -2;
        return found;
    }
    bool buyShown() { return cars().buybtn->activeSelf(); }
    bool playShown() { return cars().playbtn->activeSelf(); }
    std::string price() { return cars().buyplaytext->text; }
};

TEST_F(Garage, FirstVisitShowsTheFreeCarOwned) {
    enterMenu();
    frames(1);
    EXPECT_EQ(prefs().getInt(keys::kCarSelected), 0);
    // A read of 0 could also come from a key that was never set, so this proves the selection was
    // written.
    EXPECT_TRUE(prefs().has(keys::kCarSelected));
    EXPECT_EQ(carOnShow(), 0);
    EXPECT_EQ(price(), "OWNED");
    EXPECT_TRUE(playShown());
    EXPECT_FALSE(buyShown());
    EXPECT_EQ(prefs().getInt(keys::kOneBool), 0);
}

TEST_F(Garage, BrowsingWrapsBothWaysAndShowsPriceOrOwned) {
    struct Case {
        int from;
        bool next;
        int to;
        const char* caption;
    };
    const Case cases[] = {{4, true, 0, "OWNED"},
                          {0, false, 4, "COST:80000"},
                          {2, true, 3, "OWNED"},
                          {2, false, 1, "COST:20000"},
                          {3, false, 2, "COST:40000"}};
    // An unlock entry counts as owned when it holds the car's own index, so 3 under car 3 makes it
    // owned.
    prefs().setInt(keys::carUnlock(3), 3);
    prefs().setInt(keys::carUnlock(2), 1);  // holds the wrong index: not owned
    prefs().setInt(keys::kCarUnlockedPermanent, 3);
    enterMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << (c.next ? " next" : " prev"));
        // Each row sets its own starting car, so it doesn't depend on where the row before ended.
        prefs().setInt(keys::kCarSelected, c.from);
        // Both requests are lowered first, so that "done" below can only come from this press.
        prefs().setString(keys::kCarSelectedSpeed, "no");
        prefs().setString(keys::kChangeAngle, "no");
        // Read before the press, because the press itself lifts the incoming car by 1.5.
        const float rest = car(c.to).position().y;
        if (c.next) {
            cars().nextbtn();
        } else {
            cars().prevbtn();
        }
        EXPECT_EQ(prefs().getInt(keys::kCarSelected), c.to);
        EXPECT_EQ(carOnShow(), c.to);
        // Both buttons stay hidden until the next frame has decided whether the car is owned.
        EXPECT_FALSE(buyShown());
        EXPECT_FALSE(playShown());
        EXPECT_NEAR(car(c.to).position().y, rest + 1.5f, 1e-4f)
            << "brought on show from above the stand";
        EXPECT_EQ(prefs().getString(keys::kCarSelectedSpeed), "done");
        EXPECT_EQ(prefs().getString(keys::kChangeAngle), "done");
        frames(1);
        EXPECT_EQ(price(), c.caption);
        const bool owned = std::string(c.caption) == "OWNED";
        EXPECT_EQ(playShown(), owned);
        EXPECT_EQ(buyShown(), !owned);
        seconds(1.0);
        EXPECT_NEAR(car(c.to).position().y, rest, 1e-4f) << "settled back onto the stand";
    }
    EXPECT_EQ(prefs().getInt(keys::kCarUnlockedPermanent), 3)
        << "browsing never picks the car to drive";
}

TEST_F(Garage, BuyingPaysTheExactPriceOrShowsTheCashPanel) {
    struct Case {
        int car;
        int cash;
        int unlockBefore;
        int cashAfter;
        bool owned;
        bool cashPanel;
    };
    // Cash left is the price taken off once: 20000 - 20000 = 0 for car 1, 100000 - 80000 = 20000
    // for car 4. A refused purchase leaves the wallet as it was, even at the lowest int.
    const Case cases[] = {
        {1, 20000, 0, 0, true, false},      // exactly the price
        {1, 19999, 0, 19999, false, true},  // one below
        {4, 100000, 0, 20000, true, false},
        {2, 50000, 2, 50000, true, false},  // already owned: never paid twice
        {0, 500, 0, 500, true, false},      // the free car
        // an edited save: a negative wallet buys nothing, a huge one reads as the most cash
        {1, std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::min(), false, true},
        {1, std::numeric_limits<int>::max(), 0, saved::kMaxCash - 20000, true, false},
    };
    enterMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "car " << c.car << " cash " << c.cash);
        prefs().setInt(keys::kTotalCash, c.cash);
        prefs().setInt(keys::kCarSelected, c.car);
        // Car 1 is bought in the first row and must be unowned again for the second, so the entry
        // is rewritten each time. The free car is owned without one.
        if (c.car > 0) prefs().setInt(keys::carUnlock(c.car), c.unlockBefore);
        // A refusal in an earlier row leaves the panel up, which would spoil the next row's check.
        cars().BuyPanel->setShown(false);
        cars().buy_PERMANENT();
        EXPECT_EQ(prefs().getInt(keys::kTotalCash), c.cashAfter);
        EXPECT_EQ(cars().owned(c.car), c.owned);
        if (c.car > 0) {
            // A purchase stores the car's index, not a plain 1; a refusal leaves the 0 set above.
            EXPECT_EQ(prefs().getInt(keys::carUnlock(c.car)), c.owned ? c.car : 0);
        }
        EXPECT_EQ(cars().BuyPanel->activeSelf(), c.cashPanel);
        // Raised by every press of buy, refused ones included.
        EXPECT_EQ(prefs().getInt(keys::kOneBool), 1);
        frames(1);
        EXPECT_EQ(price() == "OWNED", c.owned);
        EXPECT_EQ(playShown(), c.owned);
    }
}

TEST_F(Garage, PlayAsksForTheAdvertAfter31FramesAndLoadsTheLevelAfter81) {
    prefs().setInt(keys::carUnlock(2), 2);
    prefs().setInt(keys::kCarSelected, 2);
    enterMenu();
    frames(1);
    // Drops what entering the menu logged, so the matches below come from the press.
    log.clearRecent();
    cars().select_PERMANENT();
    // The pick, the panels and the banner calls all take effect inside the call, before any frame
    // runs.
    EXPECT_EQ(prefs().getInt(keys::kCarUnlockedPermanent), 2);
    EXPECT_TRUE(cars().Loadingpanel->activeSelf());
    EXPECT_TRUE(cars().blackpanel->activeSelf());
    EXPECT_TRUE(log.contains("ads: hide banner top left"));
    EXPECT_TRUE(log.contains("ads: hide banner medium"));
    int advert = -1, load = -1;
    // Here f counts frames since the press. Each event keeps the first frame it was seen on, or -1
    // if it never came, and the limit of 90 leaves room past the expected 81.
    for (int f = 1; f <= 90 && load < 0; ++f) {
        frames(1);
        if (advert < 0 && log.contains("ads: interstitial")) advert = f;
        if (engine->sceneChangePending()) load = f;
    }
    EXPECT_EQ(advert, 31);
    EXPECT_EQ(load, 81);
    // The change is only pending at frame 81 and needs a few more frames to become the active
    // scene.
    frames(3);
    EXPECT_EQ(engine->activeSceneName(), "GamePlay");
}

TEST_F(Garage, PlayRefusesACarThatIsNotOwned) {
    prefs().setInt(keys::kCarSelected, 3);
    prefs().setInt(keys::kCarUnlockedPermanent, 0);
    enterMenu();
    // Car 3 has no unlock entry, so the call stops before it writes the pick or raises the loading
    // panel.
    cars().select_PERMANENT();
    EXPECT_EQ(prefs().getInt(keys::kCarUnlockedPermanent), 0);
    EXPECT_FALSE(cars().Loadingpanel->activeSelf());
    frames(100);
    EXPECT_FALSE(engine->sceneChangePending());
}

TEST_F(Garage, FreeCashMarksTheNextRewardedVideo) {
    prefs().setString(keys::kSoundToggle, "on");
    enterMenu();
    // Counted from here so that clicks made while entering the menu don't matter; the one press
    // adds two.
    const int before = clicks();
    at("Canvas/Garage/CarSelect/FreeCash").get<Button>()->click(*engine);
    EXPECT_EQ(prefs().getInt(keys::kFreeCash), keys::kRaised);
    EXPECT_EQ(clicks() - before, 2);
    EXPECT_TRUE(log.contains("ads: rewarded"));
}

TEST_F(Garage, DamagedSelectionReadsAsTheNearestCar) {
    prefs().setInt(keys::kCarSelected, 9);
    enterMenu();
    frames(1);
    // The saved 9 is past the last of the five cars, so it is pulled down to index 4, and the
    // caption shows that car's price.
    EXPECT_EQ(carOnShow(), 4);
    EXPECT_EQ(price(), "COST:80000");
}

}  // namespace
}  // namespace lumi
