#pragma once

#include "engine/script.hpp"
#include "platform/daily_rewards.hpp"

namespace lumi {

// The game's side of the daily reward: pays the day claimed on the daily-rewards widget
// and says so on the claim panel, and plays the sounds of opening and snapping the list.
class DailyClaim : public Cloneable<DailyClaim, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    Ref<DailyRewards> rewards;
    Ref<Object> claimpanel;
    Ref<Image> rewardpicture;
    Ref<Text> rewardmessage;

    // The widget's claim of `day`: "You got 500 Cash!" and 500 into "totalCash"; a reward
    // of no amount only names its unit.
    void claimreward(int day);
    void closeclaim();
    void opened();
    void snapped();
};

}  // namespace lumi
