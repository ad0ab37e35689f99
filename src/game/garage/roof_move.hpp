#pragma once

#include "game/garage/roof_slide.hpp"

namespace lumi {

// The level car's sunroof: open while the level's sunroof control is away from zero, with
// a one-shot sound on every moving step.
class roof_move : public Cloneable<roof_move, RoofSlide> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    bool openTrigger() const override;
    bool closeTrigger() const override { return !openTrigger(); }
    int carIndex() const override;
    void moved(bool opening, bool lifting) override;
};

}  // namespace lumi
