#include "platform/ads/house_ads.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.hpp"
#include "platform/ads/house_primary_ads.hpp"

namespace lumi {
namespace {

constexpr float kDt = 1.f / 60.f;

class House : public ::testing::Test {
protected:
    House() {
        log.setQuiet(true);
        rules.primary.latencySeconds = 0.5f;
        house = &engine.addService(std::make_unique<HouseAds>(engine, rules));
    }
    HouseNetwork& primary() { return house->network(AdNetworkId::Primary); }
    void seconds(double s) { engine.runSeconds(s, kDt); }

    Log log;
    Engine engine{log, nullptr};
    AdRules rules;
    HouseAds* house = nullptr;
    std::vector<bool> answers;
};

TEST_F(House, LoadsAnswerAfterTheLatencyAsTheFillSaysThen) {
    struct Case {
        const char* name;
        bool offBefore;  // fill off before the load starts
        bool offDuring;  // fill off while it loads
        bool onDuring;   // and on again before it ends
        bool filled;
    };
    const Case cases[] = {
        {"fills", false, false, false, true},
        {"no fill from the start", true, false, false, false},
        {"fill withdrawn while loading", false, true, false, false},
        {"off and on while loading still fails that load", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        primary().setFill(!c.offBefore);
        const auto slot = primary().add();
        answers.clear();
        primary().load(slot, [this](bool filled) { answers.push_back(filled); });
        seconds(0.25);
        if (c.offDuring) primary().setFill(false);
        if (c.onDuring) primary().setFill(true);
        EXPECT_TRUE(answers.empty());
        seconds(0.3);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.filled);
        EXPECT_EQ(primary().loaded(slot), c.filled);
        primary().setFill(true);
    }
}

TEST_F(House, FillOffWithdrawsLoadedAdvertsAndOnLetsTheNextLoadSucceed) {
    const auto slot = primary().add();
    primary().load(slot, nullptr);
    seconds(0.6);
    ASSERT_TRUE(primary().loaded(slot));
    primary().setFill(false);
    EXPECT_FALSE(primary().loaded(slot));
    primary().setFill(true);
    primary().load(slot, [this](bool filled) { answers.push_back(filled); });
    seconds(0.6);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

// A banner view that loses its advert, or never got one, loads again on a back-off and shows
// once a load fills; a fill that comes back finds it within one back-off.
TEST_F(House, ABannerWithoutAnAdvertRetriesOnABackOffAndShowsWhenItLoads) {
    auto& ads = engine.addService(std::make_unique<HousePrimaryAds>(*house, log));
    const auto view = ads.createBanner("unit", BannerSize::Standard, BannerPosition::TopLeft);
    const auto shown = [&] { return house->bannerVisible(BannerSlot::TopLeft); };
    constexpr double kLoad = 0.5;  // the fixture's latency
    constexpr double kSlack = 0.1;
    primary().setFill(false);
    ads.load(view);
    seconds(kLoad + kSlack);
    EXPECT_FALSE(shown());  // no fill
    const double first = HousePrimaryAds::kFirstRetry;
    seconds(first + kLoad);
    EXPECT_FALSE(shown());  // the first retry found no fill either
    // The fill is back; the next retry waits twice as long as the first did.
    primary().setFill(true);
    seconds(2 * first - kSlack);
    EXPECT_FALSE(shown());
    seconds(kLoad + 2 * kSlack);
    EXPECT_TRUE(shown());
    // Withdrawn, it is gone at once and back after the first back-off again: it filled since.
    primary().setFill(false);
    seconds(kSlack);
    EXPECT_FALSE(shown());
    primary().setFill(true);
    seconds(first - kSlack);
    EXPECT_FALSE(shown());
    seconds(kLoad + 2 * kSlack);
    EXPECT_TRUE(shown());
    // A hidden view is not drawn, though it keeps its advert.
    ads.hide(view);
    seconds(kSlack);
    EXPECT_FALSE(shown());
    ads.show(view);
    seconds(kSlack);
    EXPECT_TRUE(shown());
}

// How each full-screen kind may be closed, and what a close before its time does.
TEST_F(House, FullScreenAdvertsCloseOnlyWhenTheirTimeHasCome) {
    struct Case {
        AdFormat format;
        double closableAfter;
    };
    const Case cases[] = {
        {AdFormat::Interstitial, HouseAds::kInterstitialClosableAfter},
        {AdFormat::Rewarded, HouseAds::kRewardedSeconds},
        {AdFormat::AppOpen, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        std::vector<AdEnd> ends;
        int watched = 0;
        ASSERT_TRUE(house->present(
            AdNetworkId::Primary, c.format, [&](AdEnd e) { ends.push_back(e); },
            [&] { ++watched; }));
        EXPECT_FALSE(house->present(AdNetworkId::Secondary, AdFormat::Interstitial, nullptr));
        if (c.closableAfter > 0.0) {
            seconds(c.closableAfter - 0.2);
            house->close();
            EXPECT_TRUE(ends.empty()) << "closed before its time";
            EXPECT_EQ(watched, 0);
            seconds(0.3);
        }
        EXPECT_TRUE(house->closable());
        EXPECT_EQ(watched, c.format == AdFormat::Rewarded ? 1 : 0);
        house->close();
        EXPECT_EQ(ends, std::vector<AdEnd>{AdEnd::Completed});
        EXPECT_FALSE(house->showing());
    }
}

TEST_F(House, SkippingARewardedAdvertForfeitsItsReward) {
    std::vector<AdEnd> ends;
    int watched = 0;
    house->present(
        AdNetworkId::Primary, AdFormat::Rewarded, [&](AdEnd e) { ends.push_back(e); },
        [&] { ++watched; });
    seconds(2.0);
    EXPECT_NEAR(house->secondsLeft(), HouseAds::kRewardedSeconds - 2.f, 0.05f);
    house->skip();
    EXPECT_EQ(ends, std::vector<AdEnd>{AdEnd::Skipped});
    seconds(HouseAds::kRewardedSeconds);
    EXPECT_EQ(watched, 0);
    EXPECT_FALSE(house->finish(AdEnd::Completed)) << "nothing is up any more";
}

TEST_F(House, TheGameBeneathReadsNoInputWhileAFullScreenAdvertIsUp) {
    engine.input().queueKey(Key::Space, true);
    house->present(AdNetworkId::Primary, AdFormat::Interstitial, nullptr);
    engine.frame(kDt);
    EXPECT_FALSE(engine.input().key(Key::Space));
    house->finish(AdEnd::Skipped);
    EXPECT_TRUE(engine.input().key(Key::Space));
}

TEST_F(House, AppOpenAdvertsAreFreshForAWhileThenLoadAnew) {
    HouseAppOpenAds appOpen(*house, log, /*freshSeconds=*/10.0);
    appOpen.load();
    seconds(0.6);
    ASSERT_TRUE(appOpen.isAdAvailable());
    seconds(10.0);
    EXPECT_FALSE(appOpen.isAdAvailable());
    appOpen.showAdIfAvailable();
    EXPECT_FALSE(house->showing()) << "a stale advert is not shown";
    appOpen.load();
    seconds(0.6);
    appOpen.showAdIfAvailable();
    ASSERT_TRUE(house->showing());
    EXPECT_EQ(house->showing()->format, AdFormat::AppOpen);
    // Dismissed: discarded, and a new one loads.
    house->close();
    EXPECT_FALSE(appOpen.isAdAvailable());
    seconds(0.6);
    EXPECT_TRUE(appOpen.isAdAvailable());
}

}  // namespace
}  // namespace lumi
