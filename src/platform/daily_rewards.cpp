/*
 * Works out from two stored numbers, the day of the last claim and its place in the cycle, whether
 * a reward is due and which one, and shows the answer on the cards, the button and the status
 * line. The object keeps no claim state of its own: the questions read the preferences and the
 * calendar afresh, and frame() redraws from the answers. Here only claim() writes those numbers.
 */
#include "platform/daily_rewards.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/engine.hpp"
#include "platform/wall_clock.hpp"

namespace lumi {

namespace {

// The system clock in the local zone when the engine has no wall clock of its own.
const WallClock& calendar(Engine& engine) {
    // calendar() returns a reference, so the fallback has to outlive the call; all widgets share
    // this one.
    static const WallClock system;
    const WallClock* c = engine.service<WallClock>();
    return c ? *c : system;
}

}  // namespace

const OpTable& DailyRewards::table() {
    using D = DailyRewards;
    static const OpTable t("DailyRewards", {
                                               op("claim", &D::claim),
                                               op("open", &D::open),
                                               op("close", &D::close),
                                               op("snapTo", &D::snapTo),
                                           });
    return t;
}

bool DailyRewards::lastClaim(std::int64_t& day) const {
    if (!prefs().has(kLastClaimKey)) return false;
    day = prefs().getInt(kLastClaimKey);
    return true;
}

bool DailyRewards::canClaim() {
    std::int64_t last = 0;
    // With a last claim on day 100, days 99 and 100 refuse and day 101 allows.
    return !lastClaim(last) || calendar(engine()).today() > last;
}

int DailyRewards::lastClaimedDay() {
    std::int64_t last = 0;
    if (!lastClaim(last)) return 0;
    const int day = std::clamp(prefs().getInt(kCycleDayKey), 1, kDays);
    const std::int64_t today = calendar(engine()).today();
    // Today's claim, or yesterday's with the cycle still running; a clock set back before
    // the claim still counts it.
    if (today <= last || (today == last + 1 && day < kDays)) return day;
    // A finished cycle or a missed day ends here, and 0 makes dayToClaim() start again at 1. After
    // claiming cycle day 3 on day 100, day 101 still returns 3 above, but day 102 gives 0.
    return 0;
}

int DailyRewards::dayToClaim() {
    if (!canClaim()) return std::clamp(prefs().getInt(kCycleDayKey), 1, kDays);
    // A claim is due here, so lastClaimedDay() gives at most 6 and the sum stays within 1..7.
    return lastClaimedDay() + 1;
}

const DayReward& DailyRewards::reward(int day) const {
    return rewards[static_cast<std::size_t>(std::clamp(day, 1, kDays) - 1)];
}

DailyRewards::CardState DailyRewards::cardState(int day) {
    // After a claim no card is Today: with day 3 claimed, cards 1 to 3 are Claimed and the rest
    // Later.
    if (!canClaim()) return day <= dayToClaim() ? CardState::Claimed : CardState::Later;
    const int due = dayToClaim();
    return day < due ? CardState::Claimed : day == due ? CardState::Today : CardState::Later;
}

void DailyRewards::claim() {
    if (!canClaim()) return;
    // Must be read before the writes: once the claim's date is stored, dayToClaim() answers with
    // the old cycle day.
    const int day = dayToClaim();
    // Both in this frame, so one commit holds the claim.
    prefs().setInt(kLastClaimKey, static_cast<std::int32_t>(calendar(engine()).today()));
    prefs().setInt(kCycleDayKey, day);
    onClaim(engine(), Arg(day));
}

void DailyRewards::open() {
    if (panel) panel->setShown(true);
    snapTo(dayToClaim());
    onOpen.invoke(engine());
}

void DailyRewards::close() {
    if (panel) panel->setShown(false);
}

void DailyRewards::snapTo(int day) {
    snapped_ = std::clamp(day, 1, kDays);
    onSnap.invoke(engine());
}

std::string DailyRewards::statusText() {
    if (canClaim()) return fmt::format("DAY {} IS READY", dayToClaim());
    std::int64_t last = 0;
    lastClaim(last);
    const WallClock& clock = calendar(engine());
    // The later of the two days counts when the clock was set back: with a last claim on day 100
    // and today 98, the wait runs to day 101, not 99.
    const std::int64_t next = std::max(clock.today(), last) + 1;
    const std::int64_t left = std::max<std::int64_t>(clock.secondsUntilDay(next), 0);
    return fmt::format("NEXT IN {:02}:{:02}:{:02}", left / 3600, left / 60 % 60, left % 60);
}

void DailyRewards::frame() {
    for (int day = 1; day <= kDays; ++day) {
        const DayCard& c = cards[static_cast<std::size_t>(day - 1)];
        const CardState state = cardState(day);
        if (c.claimedMark) c.claimedMark->setShown(state == CardState::Claimed);
        if (c.todayMark) c.todayMark->setShown(state == CardState::Today);
    }
    if (claimButton)
        if (auto* b = claimButton->get<Button>()) b->interactable = canClaim();
    if (status) status->text = statusText();
}

}  // namespace lumi
