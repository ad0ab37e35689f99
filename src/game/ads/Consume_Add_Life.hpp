#pragma once

#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace lumi {

// The lives panel: the lives service's two texts, and its offer of a life for a rewarded ad.
// Starting it withdraws a life reward left pending by an earlier offer.
class Consume_Add_Life : public Cloneable<Consume_Add_Life, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    Ref<Text> LivesText;
    Ref<Text> TimeToNextLifeText;

    void consume_life();
    void add_life();
    // "fortunwheeelcoins" = 10, then a rewarded ad: the dispatch gives the life.
    void REWARDEDVIDEO();

protected:
    void started() override;
    void frame() override;
};

}  // namespace lumi
