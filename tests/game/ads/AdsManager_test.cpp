/*
 * Plays the game's ad manager against house networks whose fill and endings the tests choose, and
 * checks what reaches the wallet. start() builds an engine with a clock, lives and ads, loads a
 * boot scene and waits for the adverts to load. A test then asks the AdsManager for an advert,
 * ends it through HouseAds and runs some frames. Raised preference flags mark rewards as pending;
 * a completed rewarded advert pays 5000 cash and one life and marks the flags handled, so each is
 * paid once.
 */
#include "game/ads/AdsManager.hpp"

#include <filesystem>
#include <optional>

#include "game/ads/PrimaryAdsDemoScript.hpp"
#include "game/ads/adInitialize.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/game_services.hpp"
#include "platform/lives.hpp"
#include "platform/wall_clock.hpp"

namespace lumi {
namespace {

// The ad manager and its bootstrap over the house networks, everything loaded.
class Ads : public testing::GameFixture {
protected:
    void SetUp() override { start(); }
    // Tests call this again when they need other rules, a store of their own or the demo script.
    void start(AdRules rules = {}, std::unique_ptr<Prefs> store = nullptr, bool demo = false) {
        makeEngine(std::move(store));
        engine->addService(WallClock::stopped(1'700'000'000));
        engine->addService(std::make_unique<Lives>(*engine, LivesRules{}));
        addHouseAds(*engine, rules, log);
        load("Boot", [demo](Scene& s) {
            // What the first scene holds of the ads (its sound manager is not needed here).
            s.create("AdsManager").add<AdsManager>();
            s.create("adInitialize").add<adInitialize>();
            if (demo) s.create("Demo").add<PrimaryAdsDemoScript>();
        });
        seconds(2.0);  // the secondary initialises, then loads
    }
    HouseAds& house() { return *engine->service<HouseAds>(); }
    // Looked up on each call, because start() replaces the engine and a kept reference would point
    // into the old one.
    AdsManager& ads() { return *AdsManager::Instance(*engine); }
    int cash() { return prefs().getInt(keys::kTotalCash); }
    int lives() { return engine->service<Lives>()->count(); }
    // "rewarded primary", "interstitial secondary", "app-open" or "none".
    std::string onScreen() {
        const auto& s = house().showing();
        if (!s) return "none";
        if (s->format == AdFormat::AppOpen) return "app-open";
        return std::string(s->format == AdFormat::Rewarded ? "rewarded " : "interstitial ") +
               adNetworkName(s->network);
    }
    // Raises both reward flags from a known start: with 1000 cash and 2 lives, a payment reads as
    // 6000 and 3. The loop only spends lives, so it relies on there being at least 2.
    void pend() {
        prefs().setInt(keys::kTotalCash, 1000);
        prefs().setInt(keys::kFreeCash, keys::kRaised);
        prefs().setInt(keys::kFortuneWheelCoins, keys::kRaised);
        while (lives() > 2) engine->service<Lives>()->consume();
    }
    void resume() {
        engine->notifyFocus(false);
        engine->notifyPause(true);
        engine->notifyFocus(true);
        engine->notifyPause(false);
    }
    int countInLog(std::string_view line) {
        int n = 0;
        for (const auto& l : log.recent()) n += l.find(line) != std::string::npos;
        return n;
    }
};

TEST_F(Ads, BootstrapLeavesOneBannerAtTheTopLeft) {
    for (int i = 0; i < kBannerSlots; ++i)
        EXPECT_EQ(house().bannerVisible(static_cast<BannerSlot>(i)), i == 0) << i;
    EXPECT_EQ(prefs().getInt(keys::kCompleteNext), keys::kHandled);
}

// Each way a rewarded advert can go; both rewards are pending, and each is paid at most once.
TEST_F(Ads, RewardedAdvertPaysExactlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        bool primaryFills;
        bool secondaryFills;
        std::optional<AdEnd> end;  // how the advert ends; none when none comes up
        const char* shown;
        bool paid;
    };
    const Case cases[] = {
        {"complete", true, true, AdEnd::Completed, "rewarded primary", true},
        {"skip forfeits", true, true, AdEnd::Skipped, "rewarded primary", false},
        {"show failure", true, true, AdEnd::Failed, "rewarded primary", false},
        {"no primary fill: the secondary serves", false, true, AdEnd::Completed,
         "rewarded secondary", true},
        {"skipped on the secondary", false, true, AdEnd::Skipped, "rewarded secondary", false},
        {"failed on the secondary", false, true, AdEnd::Failed, "rewarded secondary", false},
        {"no secondary fill: the primary serves", true, false, AdEnd::Completed, "rewarded primary",
         true},
        {"no fill on either network", false, false, std::nullopt, "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        pend();
        // Both networks have loaded by now, and the expected results still need an unfilled
        // network to have nothing to show, so setFill(false) must also withdraw what is loaded.
        house().network(AdNetworkId::Primary).setFill(c.primaryFills);
        house().network(AdNetworkId::Secondary).setFill(c.secondaryFills);
        ads().RewardedvideoAD();
        frames(2);
        EXPECT_EQ(onScreen(), c.shown);
        if (c.end) {
            EXPECT_TRUE(house().finish(*c.end));
        }
        seconds(3.0);
        EXPECT_EQ(onScreen(), "none");
        EXPECT_EQ(cash(), c.paid ? 6000 : 1000);
        EXPECT_EQ(lives(), c.paid ? 3 : 2);
        // An unpaid reward stays raised rather than being cleared, so a later completed advert can
        // still pay it.
        EXPECT_EQ(prefs().getInt(keys::kFreeCash), c.paid ? keys::kHandled : keys::kRaised);
        EXPECT_EQ(prefs().getInt(keys::kFortuneWheelCoins),
                  c.paid ? keys::kHandled : keys::kRaised);
    }
}

TEST_F(Ads, ARewardedAdvertLeftToRunPaysWhenItsCountdownEnds) {
    pend();
    ads().RewardedvideoAD();
    // Checks either side of the countdown's end: half a second before it nothing is paid and the
    // advert cannot be closed, and one second on, half a second past it, the cash is there.
    seconds(HouseAds::kRewardedSeconds - 0.5);
    EXPECT_EQ(cash(), 1000);
    EXPECT_FALSE(house().closable());
    seconds(1.0);
    EXPECT_EQ(cash(), 6000);
    EXPECT_EQ(onScreen(), "rewarded primary");  // paid, and still up until closed
    house().close();
    frames(1);
    EXPECT_EQ(onScreen(), "none");
}

TEST_F(Ads, ASecondCompletionPaysNothingMore) {
    pend();
    ads().RewardedvideoAD();
    frames(1);
    house().finish(AdEnd::Completed);
    seconds(1.0);  // a fresh rewarded advert loads
    ads().RewardedvideoAD();
    frames(1);
    // Without this check the test could pass because no second advert came up, leaving 6000 and 3
    // from the first.
    ASSERT_EQ(onScreen(), "rewarded primary");
    house().finish(AdEnd::Completed);
    seconds(1.0);
    EXPECT_EQ(cash(), 6000);
    EXPECT_EQ(lives(), 3);
}

TEST_F(Ads, APendingRewardSurvivesARestartAndIsPaidByTheNextCompletion) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("lumiroad-ads-restart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    start({}, Prefs::open(dir / "prefs.sqlite3", log));
    pend();
    frames(1);
    engine->shutdown();
    // Opens the same file a second time. The argument is evaluated before start() replaces the
    // engine, so the first engine still exists here, already shut down.
    start({}, Prefs::open(dir / "prefs.sqlite3", log));
    ASSERT_EQ(prefs().getInt(keys::kFreeCash), keys::kRaised);
    ads().RewardedvideoAD();
    frames(1);
    house().finish(AdEnd::Completed);
    frames(2);
    EXPECT_EQ(cash(), 6000);
    EXPECT_EQ(prefs().getInt(keys::kFreeCash), keys::kHandled);
    // The engine owns the store, so it is destroyed before the folder holding the database is
    // removed.
    engine.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(Ads, ExtraEarnedRewardHandlersRunTheDispatchAgainButPayOnce) {
    pend();
    auto& primary = house().network(AdNetworkId::Primary);
    primary.setFill(false);
    house().network(AdNetworkId::Secondary).setFill(false);
    // Two requests find nothing loaded: each loads again and adds a set of handlers.
    ads().RewardedvideoAD();
    ads().RewardedvideoAD();
    seconds(1.0);
    primary.setFill(true);
    ads().Requestrewarded();  // the third set, and a load that fills
    seconds(1.0);
    ads().RewardedvideoAD();
    frames(1);
    ASSERT_EQ(onScreen(), "rewarded primary");
    house().finish(AdEnd::Completed);
    frames(2);
    // One dispatch for each set of handlers: one from the bootstrap, two from the failed requests
    // and one from Requestrewarded(), 1 + 2 + 1 = 4. The first finds the flags raised and pays;
    // the other three find them handled.
    EXPECT_EQ(countInLog("reward dispatch ran"), 4);
    EXPECT_EQ(cash(), 6000);
    EXPECT_EQ(lives(), 3);
}

TEST_F(Ads, OnlyACompletedSecondaryRewardedPlacementPays) {
    pend();
    // Calls the callback directly, with one condition wrong each time: first the placement, then
    // the completion state. Neither call may use up the pending rewards, since the third still has
    // to pay 5000.
    ads().OnSecondaryAdsShowComplete("Interstitial_Android", SecondaryCompletion::Completed);
    ads().OnSecondaryAdsShowComplete("Rewarded_Android", SecondaryCompletion::Unknown);
    EXPECT_EQ(cash(), 1000);
    ads().OnSecondaryAdsShowComplete("Rewarded_Android", SecondaryCompletion::Completed);
    EXPECT_EQ(cash(), 6000);
}

TEST_F(Ads, InterstitialFallsBackToTheSecondaryAndReloadsThePrimary) {
    // Loaded: the primary shows it, and the suppression waits for its close.
    ads().ShowPrimarySecondary();
    frames(1);
    EXPECT_EQ(onScreen(), "interstitial primary");
    // Whatever the name suggests, true means app-open adverts are held back: the flag turns true
    // when the game's own advert closes, and makeItBack() clears it about 2 s later.
    EXPECT_FALSE(ads().CanshowAdopen);
    house().finish(AdEnd::Completed);
    frames(1);
    EXPECT_TRUE(ads().CanshowAdopen);
    seconds(2.1);
    EXPECT_FALSE(ads().CanshowAdopen);
    // Not loaded: the secondary shows, the primary loads again, the suppression is set now.
    house().network(AdNetworkId::Primary).setFill(false);
    ads().ShowPrimarySecondary();
    // No frame has run yet, so the flag and the delayed makeItBack() are set by the call itself
    // and not by the advert closing.
    EXPECT_TRUE(ads().CanshowAdopen);
    EXPECT_TRUE(ads().hasPendingCall(&AdsManager::makeItBack));
    frames(1);
    EXPECT_EQ(onScreen(), "interstitial secondary");
    EXPECT_TRUE(log.contains("loading the primary interstitial again"));
}

// An app-open advert on resume, unless the game's own full-screen advert closed under 2 s ago.
TEST_F(Ads, ResumeShowsAnAppOpenAdvertOnlyTwoSecondsAfterTheGamesOwn) {
    struct Case {
        const char* name;
        bool rewarded;
        double after;
        bool demoScript;
        bool appOpen;
    };
    const Case cases[] = {
        {"within 2 s of an interstitial", false, 1.0, false, false},
        {"after 2 s of an interstitial", false, 2.5, false, true},
        {"within 2 s of a rewarded advert", true, 1.0, false, false},
        {"after 2 s of a rewarded advert", true, 2.5, false, true},
        {"within 2 s, with the demo script, which does not wait", false, 1.0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({}, nullptr, c.demoScript);
        if (c.rewarded) {
            ads().RewardedvideoAD();
        } else {
            ads().ShowPrimarySecondary();
        }
        frames(1);
        house().finish(AdEnd::Completed);
        seconds(c.after);
        resume();
        // No frame runs after resume(), so the app-open advert has to come up within the
        // notifications themselves.
        EXPECT_EQ(onScreen(), c.appOpen ? "app-open" : "none");
    }
}

TEST_F(Ads, SwitchedOffShowsNothingAtAll) {
    AdRules off;
    off.enabled = false;
    // Replaces the engine SetUp() made with ads on. Rewards are made pending as well, so a payment
    // without an advert would change the 1000 cash.
    start(off);
    pend();
    for (int i = 0; i < kBannerSlots; ++i)
        EXPECT_FALSE(house().bannerVisible(static_cast<BannerSlot>(i)));
    ads().ShowPrimarySecondary();
    ads().RewardedvideoAD();
    resume();
    frames(2);
    EXPECT_EQ(onScreen(), "none");
    EXPECT_EQ(cash(), 1000);
}

}  // namespace
}  // namespace lumi
