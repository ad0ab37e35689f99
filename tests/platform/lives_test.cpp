/*
 * Tests how lives are spent and come back with time, and how a clock counts local days. The
 * fixture puts a stopped clock and a Lives service on one engine; nothing waits, as tests move
 * time with shift() and then ask for the count and the countdown. Count and wait live in the
 * engine's preferences, which one test overwrites directly to imitate restarts and damaged saves.
 */
#include "platform/lives.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "platform/wall_clock.hpp"

namespace lumi {
namespace {

constexpr std::int64_t kStart = 1'800'000'000;  // 2027-01-15, past what an int32 holds

class LivesTest : public ::testing::Test {
protected:
    // The rules are at most 5 lives and 600 seconds for each one to return. The clock goes in
    // before Lives, so it is there from the start.
    LivesTest() {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        clock = &engine->addService(WallClock::stopped(kStart));
        lives = &engine->addService(std::make_unique<Lives>(*engine, LivesRules{5, 600}));
    }
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    void spend(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(lives->consume());
    }

    // Declared before the engine, so the log is built first and destroyed last.
    Log log;
    std::unique_ptr<Engine> engine;
    WallClock* clock = nullptr;
    Lives* lives = nullptr;
};

TEST_F(LivesTest, ANewPlayerIsFullAndTheTextsSaySo) {
    EXPECT_EQ(lives->count(), 5);
    EXPECT_EQ(lives->livesText(), "5");
    EXPECT_EQ(lives->timeToNextText(), "FULL");
    EXPECT_EQ(lives->secondsToNext(), 0);
}

// Lives spent, then the clock moved in steps: the count and the countdown after each step.
TEST_F(LivesTest, LivesComeBackOneByOneWithTheClockAndNeverPastTheMaximum) {
    struct Step {
        std::int64_t shift;
        int count;
        const char* next;
    };
    struct Case {
        const char* what;
        int spent;
        std::vector<Step> steps;
    };
    // Shifts add up within a case. In the backwards one, 2 spent leave 3. At 300 s half the wait
    // is over; 3600 s back puts the clock at -3300, so 600 + 3300 = 3900 s remain, shown as
    // 1:05:00. At 299 s there are 301 left, and at 600 s the fourth life arrives.
    const Case cases[] = {
        {"one short of the period", 1, {{599, 4, "00:01"}, {1, 5, "FULL"}}},
        {"two periods bring two lives, and the next wait runs on", 3, {{1200, 4, "10:00"}}},
        {"a clock moved forwards a day fills up to the maximum only", 5, {{86400, 5, "FULL"}}},
        {"a clock moved backwards brings nothing until it has caught up",
         2,
         {{300, 3, "05:00"}, {-3600, 3, "1:05:00"}, {3599, 3, "05:01"}, {301, 4, "10:00"}}},
        {"back and forth by the same amount brings nothing either",
         1,
         {{-7200, 4, "2:10:00"}, {7200, 4, "10:00"}}},
        {"all spent: the first life is a whole period away", 5, {{0, 0, "10:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine brings empty state for each case. The old one goes with its services, so
        // both pointers below must be set again before use.
        engine = std::make_unique<Engine>(log, nullptr);
        clock = &engine->addService(WallClock::stopped(kStart));
        lives = &engine->addService(std::make_unique<Lives>(*engine, LivesRules{5, 600}));
        spend(c.spent);
        for (const Step& s : c.steps) {
            clock->shift(s.shift);
            EXPECT_EQ(lives->count(), s.count) << "after " << s.shift;
            EXPECT_EQ(lives->timeToNextText(), s.next) << "after " << s.shift;
        }
    }
}

// Had the second spend restarted the wait, 600 s after the start would show 3 lives and 300 s to
// go instead of 4 and 600.
TEST_F(LivesTest, SpendingBelowTheMaximumKeepsTheRunningWait) {
    spend(1);
    clock->shift(300);
    spend(1);  // 3 left; the first wait still ends 600 s after the first spend
    clock->shift(300);
    EXPECT_EQ(lives->count(), 4);
    EXPECT_EQ(lives->secondsToNext(), 600);
}

TEST_F(LivesTest, NothingToSpendAtZeroAndAGiftStopsAtTheMaximum) {
    spend(5);
    EXPECT_FALSE(lives->consume());
    EXPECT_EQ(lives->count(), 0);
    lives->give();
    EXPECT_EQ(lives->livesText(), "1");
    for (int i = 0; i < 10; ++i) lives->give();
    EXPECT_EQ(lives->count(), 5);
    EXPECT_EQ(lives->timeToNextText(), "FULL");
}

// The store is the whole state: what a restart reads, and what a damaged save holds.
TEST_F(LivesTest, TheStoreIsTheStateAndADamagedOneIsBroughtIntoRange) {
    struct Case {
        const char* what;
        int count;
        const char* waitFrom;
        int lives, secondsToNext;
    };
    // These strings stay named because the table keeps only their c_str() pointers.
    const std::string start = std::to_string(kStart);
    const std::string dayAgo = std::to_string(kStart - 86400);
    const std::string ahead = std::to_string(kStart + 5000);
    const std::string daysAhead = std::to_string(kStart + 3 * 86400);
    // With a wait begun 5000 s ahead, 5000 + 600 = 5600 s remain. A day gone by is worth 86400 /
    // 600 = 144 lives, cut to 5.
    const Case cases[] = {
        {"a wait begun before a restart goes on", 2, start.c_str(), 2, 600},
        {"the game closed for a day", 0, dayAgo.c_str(), 5, 0},
        {"a wait a little ahead of the clock stands", 1, ahead.c_str(), 1, 5600},
        {"a wait days ahead is damage and restarts now", 1, daysAhead.c_str(), 1, 600},
        {"an unreadable wait restarts now", 1, "soon", 1, 600},
        {"a count past the maximum", 40, "", 5, 0},
        {"a negative count", -3, start.c_str(), 0, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both keys are written for each case, so nothing carries over, and the same Lives object
        // must read them afresh.
        engine->prefs().setInt(Lives::kCountKey, c.count);
        engine->prefs().setString(Lives::kWaitKey, c.waitFrom);
        EXPECT_EQ(lives->count(), c.lives);
        EXPECT_EQ(lives->secondsToNext(), c.secondsToNext);
    }
}

// The day is (t + offset) / 86400 rounded down. Plain integer division would turn -1 / 86400 into
// day 0 instead of -1.
TEST(WallClock, LocalDaysFollowTheZoneAndCountBackBeforeTheEpoch) {
    struct Case {
        std::int64_t t, offset, day;
    };
    const Case cases[] = {
        {0, 0, 0},      {86399, 0, 0},
        {86400, 0, 1},  {86399, 3600, 1},  // 23:59:59 UTC is already tomorrow an hour east
        {0, -3600, -1},                    // and still yesterday an hour west
        {-1, 0, -1},
    };
    for (const Case& c : cases) {
        const auto clock = WallClock::stopped(c.t, c.offset);
        EXPECT_EQ(clock->today(), c.day) << c.t << " at " << c.offset;
    }
}

}  // namespace
}  // namespace lumi
