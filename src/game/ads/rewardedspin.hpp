#pragma once

#include "engine/script.hpp"

namespace lumi {

// The wheel's offer of a spin for a rewarded ad, shown when no spin is left. It only raises
// the life reward; the ad is started by a further handler on the same control.
class rewardedspin : public Cloneable<rewardedspin, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void REWARDEDVIDEO();
};

}  // namespace lumi
