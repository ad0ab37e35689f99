#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/script.hpp"
#include "engine/service.hpp"
#include "engine/ui.hpp"

namespace lumi {

struct Texture;

// The reward of one day of the cycle: an amount, the word for its unit, and a picture.
struct DayReward {
    int amount = 0;
    std::string unit;
    std::shared_ptr<Texture> picture;
};

// The daily-rewards widget: one claim per local calendar day over a cycle of seven days,
// kept in the preference store. Days claimed on consecutive days go round the cycle; a day
// missed starts it again at day 1. The calendar is the engine's WallClock in the local time
// zone: a clock moved backwards, to a day before the last claim, never allows another claim
// until the clock has passed that day.
//
// The widget knows nothing of what a reward pays: claiming fires onClaim with the day
// (1..7), and the game's handler takes the day's reward from reward().
class DailyRewards : public Cloneable<DailyRewards, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    static constexpr int kDays = 7;
    // Preference keys: the local day of the last claim (days since 1970-01-01) and the day of
    // the cycle it claimed (1..7).
    static constexpr std::string_view kLastClaimKey = "dailyLastClaim";
    static constexpr std::string_view kCycleDayKey = "dailyCycleDay";

    // A day's card and the marks the widget shows on it by the day's state.
    struct DayCard {
        Ref<Object> card;
        Ref<Object> claimedMark;
        Ref<Object> todayMark;
    };

    std::array<DayReward, kDays> rewards;
    std::array<DayCard, kDays> cards;
    Ref<Object> panel;        // shown by open(), hidden by close()
    Ref<Object> claimButton;  // interactable while a claim is due
    Ref<Text> status;         // what is due, or how long until it is
    ScriptOp onClaim;         // given the day claimed (int)
    Bindings onOpen;
    Bindings onSnap;  // the list snapped to a day

    // Whether today's claim is due, and for which day of the cycle (1..7).
    bool canClaim();
    int dayToClaim();
    // The cycle's day that was claimed last; 0 when none is in the running cycle.
    int lastClaimedDay();
    const DayReward& reward(int day) const;

    // Controls: claims today's day when due; shows and hides the panel; snaps to a day.
    void claim();
    void open();
    void close();
    void snapTo(int day);
    int snapped() const { return snapped_; }

    // Each card's state, for drawing.
    enum class CardState { Claimed, Today, Later };
    CardState cardState(int day);

protected:
    void frame() override;

private:
    // The stored last claim; false when there is none.
    bool lastClaim(std::int64_t& day) const;
    std::string statusText();
    int snapped_ = 1;
};

}  // namespace lumi
