#pragma once

#include "engine/script.hpp"

namespace lumi {

// The completion panel's total: 1.5 s after the panel first shows, credits the level's
// cash and a bonus to the wallet once, then counts up to the whole wallet.
class finaltotalcash : public Cloneable<finaltotalcash, Script> {
public:
    int Counterz = 0;          // target
    int Counz = 0;             // shown value
    bool onetime = true;       // the credit is done (or not yet allowed)
    bool onetimestart = true;  // still waiting

    static constexpr int kBonus = 500;
    static constexpr float kWait = 1.5f;
    // The count-up step for a target.
    static int stepFor(int target);

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    void LATEokk();

protected:
    void created() override;
    void shown() override;
    void frame() override;
};

}  // namespace lumi
