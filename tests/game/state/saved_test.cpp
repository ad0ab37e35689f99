/*
 * Checks that saved numbers are brought into range when read, and that cash sums stop at their
 * limits instead of wrapping. Each case writes a raw value straight into fresh preferences, so
 * damaged or extreme saves can be tried without playing.
 */
#include "game/state/saved.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "game/state/keys.hpp"

namespace lumi {
namespace {

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

TEST(SavedValues, ReadsBringEveryIntIntoItsRange) {
    struct Case {
        int stored;
        int progress;  // levels01
        int level;     // the filed level
        int cash;
    };
    // Progress and level stop at 104 while cash has its own, far higher limit, so 105 is cut for
    // the first two and kept for the third. Negative values read as 0.
    const Case cases[] = {
        {0, 0, 0, 0},
        {7, 7, 7, 7},
        {104, 104, 104, 104},
        {105, 104, 104, 105},
        {-1, 0, 0, 0},
        {kMin, 0, 0, 0},
        {kMax, 104, 104, saved::kMaxCash},
    };
    Log log;
    log.setQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs prefs(log);
        prefs.setInt(keys::levels(1), c.stored);
        prefs.setInt(keys::kTimerCheck, c.stored);
        prefs.setInt(keys::kTotalCash, c.stored);
        EXPECT_EQ(saved::progress(prefs, 1), c.progress);
        EXPECT_EQ(saved::filedLevel(prefs), c.level);
        EXPECT_EQ(saved::cash(prefs, keys::kTotalCash), c.cash);
    }
}

TEST(SavedValues, CashSumsSaturate) {
    struct Case {
        int stored;
        long long amount;
        int after;
    };
    // The stored value is brought into range before the amount is added: kMin counts as 0, so
    // adding 200 gives 200.
    const Case cases[] = {
        {100, 200, 300},
        {saved::kMaxCash - 1, 200, saved::kMaxCash},
        {kMax, 500, saved::kMaxCash},
        {kMax, kMax, saved::kMaxCash},
        {300, -500, 0},  // paying more than there is leaves nothing, not a debt
        {kMin, 200, 200},
        {kMin, kMin, 0},
    };
    Log log;
    log.setQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " + " << c.amount);
        Prefs prefs(log);
        prefs.setInt(keys::kCurrentCash, c.stored);
        EXPECT_EQ(saved::addCash(prefs, keys::kCurrentCash, c.amount), c.after);
        // The sum must also be written back, not just returned.
        EXPECT_EQ(prefs.getInt(keys::kCurrentCash), c.after);
    }
}

}  // namespace
}  // namespace lumi
