/*
 * Drives the menu's reward screens (lucky wheel, lives panel, cash panel, prize handlers and daily
 * claim) by pressing their controls, and reads back the texts, the wallet and the preference
 * flags. SetUp() adds a stopped clock and a lives service to the menu fixture's engine, so time
 * passes for lives and daily rewards only when a test shifts the clock. Presses and service
 * changes are often followed by a frame, which lets the panels catch up before they are read.
 */
#include <gtest/gtest.h>

#include "game/ads/Consume_Add_Life.hpp"
#include "game/ads/DailyClaim.hpp"
#include "game/ads/TestEvent.hpp"
#include "game/ads/switchcamera.hpp"
#include "game/ads/totalCash.hpp"
#include "game/menu/menu_fixture.hpp"
#include "platform/lives.hpp"
#include "platform/wall_clock.hpp"

namespace lumi::testing {
namespace {

// The main menu with a lives service on a stopped wall clock.
class RewardsTest : public MenuFixture {
protected:
    // The base fixture comes first, as it makes the engine the services are added to. Here lives
    // fill up at 5 and one comes back every 600 s.
    void SetUp() override {
        MenuFixture::SetUp();
        clock = &engine->addService(WallClock::stopped(1'800'000'000));
        lives = &engine->addService(std::make_unique<Lives>(*engine, LivesRules{5, 600}));
    }
    // The menu, once its scripts have started.
    void enterMenu() {
        MenuFixture::enterMenu();
        frames(1);
    }
    void openWheel() {
        screen().fortunewheelopen();
        frames(1);
    }
    switchcamera& screen() { return *engine->findFirst<switchcamera>(true); }
    FortuneWheel& wheel() { return *engine->findFirst<FortuneWheel>(true); }
    Button& spinButton() { return *at("WheelHud/Side/Spin").get<Button>(); }
    int cash() { return prefs().getInt(keys::kTotalCash); }

    WallClock* clock = nullptr;
    Lives* lives = nullptr;
};

TEST_F(RewardsTest, WithNoSpinLeftTheControlIsLockedAndTheOfferShownUntilALifeComes) {
    enterMenu();
    openWheel();
    while (lives->consume()) {
    }
    frames(1);
    EXPECT_FALSE(spinButton().interactable);
    EXPECT_TRUE(shown("WheelHud/Side/SpinOffer"));
    EXPECT_EQ(text("WheelHud/Side/Spin/Badge/Count"), "0");
    EXPECT_EQ(text("Canvas/Home/LuckyWheel/Badge/Count"), "0");
    lives->give();  // what a completed rewarded ad pays
    frames(1);
    EXPECT_EQ(text("WheelHud/Side/Spin/Badge/Count"), "1");
    EXPECT_EQ(text("Canvas/Home/LuckyWheel/Badge/Count"), "1");
    EXPECT_EQ(text("WheelHud/Side/Lives/Count"), "1");
    EXPECT_TRUE(spinButton().interactable);
    EXPECT_FALSE(shown("WheelHud/Side/SpinOffer"));
    // A life the clock brings back shows the same way.
    clock->shift(600);
    frames(1);
    // One full interval of 600 s brings back exactly one life, 1 to 2.
    EXPECT_EQ(text("WheelHud/Side/Spin/Badge/Count"), "2");
}

// A spin costs a life, locks the control while the wheel turns, and pays the prize of the
// sector that stops under the pointer.
TEST_F(RewardsTest, ASpinPaysThePrizeShownUnderThePointer) {
    enterMenu();
    openWheel();
    // Three spins stay within the 5 lives, so none is refused for want of one.
    for (int spin = 0; spin < 3; ++spin) {
        const int before = cash();
        spinButton().click(*engine);
        frames(1);
        EXPECT_FALSE(spinButton().interactable);
        spinButton().click(*engine);  // pressed anyway (a script): no second spin starts
        // The limit of 600 frames makes a wheel that never stops fail at the assertion below
        // instead of hanging the test.
        for (int i = 0; i < 600 && wheel().spinning(); ++i) frames(1);
        ASSERT_FALSE(wheel().spinning());
        frames(1);
        // The sector is read after the wheel has stopped. Its label is both the text shown and the
        // amount paid, so a label that stops here must start with a number for std::stoi.
        const auto& shown = wheel().sectors[static_cast<std::size_t>(wheel().sectorUnderPointer())];
        EXPECT_EQ(cash() - before, std::stoi(shown.label));
        EXPECT_EQ(text("WheelHud/Side/Won/Amount"), shown.label);
        EXPECT_TRUE(spinButton().interactable);
    }
    // Each spin spent a life; the presses while the wheel turned did not.
    EXPECT_EQ(lives->count(), 5 - 3);
}

TEST_F(RewardsTest, OpeningAndClosingTheWheelSwapsTheViewsAndReportsTheLevelPastTheFirst) {
    enterMenu();
    struct Case {
        int level;
        bool sent;
    };
    for (const Case c : {Case{1, false}, Case{5, true}}) {
        SCOPED_TRACE(c.level);
        // The level number is static and outlives the engine, so each case sets its own.
        GuiManagers::lvlNumber = c.level;
        const std::size_t events = analytics->events().size();
        const int clicked = clicks();
        openWheel();
        EXPECT_FALSE(shown("Showroom/Camera"));
        EXPECT_FALSE(shown("Canvas"));
        EXPECT_TRUE(shown("WheelCamera") && shown("WheelCanvas") && shown("WheelHud"));
        screen().closefortunewheelopen();
        frames(1);
        EXPECT_TRUE(shown("Showroom/Camera") && shown("Canvas"));
        EXPECT_FALSE(shown("WheelCamera") || shown("WheelCanvas") || shown("WheelHud"));
        EXPECT_EQ(clicks() - clicked, 2);
        ASSERT_EQ(analytics->events().size(), events + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(analytics->events().back().name, "fortunewheelNextlvl");
            EXPECT_EQ(analytics->events().back().params, (EventParams{{"levels", 5}}));
        }
    }
}

TEST_F(RewardsTest, TheLivesPanelWithdrawsAPendingLifeAndTheOffersRaiseIt) {
    prefs().setInt(keys::kFortuneWheelCoins, keys::kRaised);  // left by a spin offer
    enterMenu();
    openWheel();
    // Opening the wheel cancels the flag left from before, so that offer is no longer pending.
    EXPECT_EQ(prefs().getInt(keys::kFortuneWheelCoins), 0);
    EXPECT_TRUE(shown("WheelHud/Side/Lives"));
    for (const char* control : {"WheelHud/Side/Lives/Watch", "WheelHud/Side/SpinOffer"}) {
        SCOPED_TRACE(control);
        prefs().setInt(keys::kFortuneWheelCoins, 0);
        // With 5 lives the spin offer is hidden, so the control is shown by hand before it is
        // pressed.
        at(control).setShown(true);
        at(control).get<Button>()->click(*engine);
        EXPECT_EQ(prefs().getInt(keys::kFortuneWheelCoins), keys::kRaised);
    }
    EXPECT_EQ(text("WheelHud/Side/Lives/Count"), "5");
    EXPECT_EQ(text("WheelHud/Side/Lives/Next"), "FULL");
    lives->consume();
    frames(1);
    // One life short, with the clock stopped, leaves the whole 600 s to wait: 10:00.
    EXPECT_EQ(text("WheelHud/Side/Lives/Next"), "10:00");
}

TEST_F(RewardsTest, TheCashPanelShowsTheWalletAndAsksForFreeCash) {
    prefs().setInt(keys::kTotalCash, 12345);
    enterMenu();
    at("Canvas/TopBar/Wallet/Add").get<Button>()->click(*engine);
    frames(1);
    EXPECT_TRUE(shown("Dialogs/Cash"));
    EXPECT_EQ(text("Dialogs/Cash/Box/Balance"), "12345");
    at("Dialogs/Cash/Box/Watch").get<Button>()->click(*engine);
    EXPECT_EQ(prefs().getInt(keys::kFreeCash), keys::kRaised);
    at("Dialogs/Cash/Box/Close").get<Button>()->click(*engine);
    frames(1);
    EXPECT_FALSE(shown("Dialogs/Cash"));
}

TEST_F(RewardsTest, PrizeHandlersPayTheirAmountAndTheOthersOnlyLog) {
    enterMenu();
    TestEvent& prizes = *engine->findFirst<TestEvent>(true);
    struct Case {
        const char* handler;
        int paid;
    };
    const Case cases[] = {
        {"HitEvent_50", 50}, {"HitEvent_1000", 1000}, {"HitEvent_2500000", 0},
        {"TestEvent_1", 0},  {"ResultEvent", 0},
    };
    for (const Case& c : cases) {
        const int before = cash();
        // A handler name that does not exist fails here, so a payment of 0 below means the handler
        // ran and paid nothing.
        ASSERT_TRUE(prizes.invoke(c.handler));
        EXPECT_EQ(cash() - before, c.paid) << c.handler;
    }
}

TEST_F(RewardsTest, ADailyClaimPaysItsAmountOrNamesARewardWithoutOne) {
    enterMenu();
    auto& daily = *engine->findFirst<DailyRewards>(true);
    // Index 1 is the second day. An amount of 0 makes the claim name the reward instead of a sum,
    // and the wallet stays at the first day's 250.
    daily.rewards[1] = {0, "Mystery Car", nullptr};
    const int clicked = clicks();
    daily.open();
    frames(1);
    EXPECT_TRUE(shown("Dialogs/Daily/Panel"));
    EXPECT_EQ(text("Dialogs/Daily/Panel/Box/Status"), "DAY 1 IS READY");
    at("Dialogs/Daily/Panel/Box/Claim").get<Button>()->click(*engine);
    frames(1);
    EXPECT_EQ(cash(), 250);
    EXPECT_TRUE(shown("Dialogs/Daily/Claimed"));
    EXPECT_EQ(text("Dialogs/Daily/Claimed/Box/Message"), "You got 250 Cash!");
    EXPECT_FALSE(at("Dialogs/Daily/Panel/Box/Claim").get<Button>()->interactable);
    EXPECT_EQ(clicks() - clicked, 2);  // opening, claiming
    // 86400 s is one day, which makes the second reward ready and lets the claim button work
    // again.
    clock->shift(86400);
    frames(1);
    at("Dialogs/Daily/Panel/Box/Claim").get<Button>()->click(*engine);
    EXPECT_EQ(cash(), 250);
    EXPECT_EQ(text("Dialogs/Daily/Claimed/Box/Message"), "You got Mystery Car!");
}

}  // namespace
}  // namespace lumi::testing
