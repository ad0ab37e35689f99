#include "platform/daily_rewards.hpp"

#include <gtest/gtest.h>

#include "engine/support/engine_fixture.hpp"
#include "platform/wall_clock.hpp"

namespace lumi {
namespace {

constexpr std::int64_t kDay = 86400;
// 2027-01-15 00:00 UTC, a little after a local midnight in every case below.
constexpr std::int64_t kMidnight = 1'800'000'000 / kDay * kDay;

// The widget on an engine of its own at `start` (seconds since the epoch), `offset` seconds
// east of UTC, each claim it makes recorded by day.
struct Widget {
    Widget(std::int64_t start, std::int64_t offset = 0) {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        clock = &engine->addService(WallClock::stopped(start, offset));
        engine->registerScene("Daily", [this](Scene& s) {
            Object& o = s.create("Daily");
            recorder = &o.add<test::Probe>();
            daily = &o.add<DailyRewards>();
            daily->onClaim = ScriptOp{recorder->scriptId(), "setInt"};
        });
        engine->loadScene("Daily");
        engine->frame(test::kDt);
    }
    // Claims; the day it paid, 0 for none.
    int claim() {
        const int before = recorder->count("int");
        daily->claim();
        return recorder->count("int") > before ? recorder->lastInt : 0;
    }

    Log log;
    std::unique_ptr<Engine> engine;
    WallClock* clock = nullptr;
    test::Probe* recorder = nullptr;
    DailyRewards* daily = nullptr;
};

// Clock moves and claims, with the day each claim pays (0: refused).
TEST(DailyRewards, OneClaimPerLocalDayRoundASevenDayCycle) {
    struct Step {
        std::int64_t shift;
        int paid;
    };
    struct Case {
        const char* what;
        std::int64_t start, offset;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"twice the same day pays once", kMidnight + 3600, 0, {{0, 1}, {0, 0}, {kDay - 3601, 0}}},
        {"the next local day pays the next day",
         kMidnight + 60,
         0,
         {{0, 1}, {kDay, 2}, {3 * 3600, 0}}},
        {"a minute before local midnight and a minute after",
         kMidnight - 60,
         0,
         {{0, 1}, {120, 2}}},
        // 23:30 UTC is already the next day two hours east.
        {"the calendar is the local one", kMidnight - 1800, 7200, {{0, 1}, {3600, 0}, {kDay, 2}}},
        {"a clock moved back a day, then forwards to the claim's day, pays nothing",
         kMidnight + 3600,
         0,
         {{0, 1}, {-kDay, 0}, {-3 * kDay, 0}, {4 * kDay, 0}, {kDay, 2}}},
        {"a missed day starts the cycle again",
         kMidnight + 60,
         0,
         {{0, 1}, {kDay, 2}, {2 * kDay, 1}}},
        {"after day 7 comes day 1",
         kMidnight + 60,
         0,
         {{0, 1}, {kDay, 2}, {kDay, 3}, {kDay, 4}, {kDay, 5}, {kDay, 6}, {kDay, 7}, {kDay, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Widget w(c.start, c.offset);
        for (const Step& s : c.steps) {
            w.clock->shift(s.shift);
            EXPECT_EQ(w.claim(), s.paid) << "after " << s.shift;
        }
    }
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST(DailyRewards, TheCardsAndTheStatusShowWhatIsDue) {
    using S = DailyRewards::CardState;
    Widget w(kMidnight + 3600);
    EXPECT_EQ(w.daily->cardState(1), S::Today);
    EXPECT_EQ(w.daily->cardState(2), S::Later);
    w.claim();
    w.clock->shift(1);
    w.daily->claimButton = nullptr;
    Text& status = w.engine->activeScene()->find("Daily")->add<Text>();
    w.daily->status = &status;
    w.engine->frame(test::kDt);
    EXPECT_EQ(w.daily->cardState(1), S::Claimed);
    EXPECT_EQ(w.daily->cardState(2), S::Later);
    EXPECT_EQ(status.text, "NEXT IN 22:59:59");
    w.clock->shift(kDay);
    w.engine->frame(test::kDt);
    EXPECT_EQ(w.daily->cardState(2), S::Today);
    EXPECT_EQ(status.text, "DAY 2 IS READY");
}

}  // namespace
}  // namespace lumi
