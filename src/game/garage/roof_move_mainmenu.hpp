#pragma once

#include "game/garage/roof_slide.hpp"

namespace lumi {

// The showroom car's sunroof: opens while the showroom camera looks down on the car
// ("sunroofok" = "yes"), closes on "no"; "sunroofactive" says whether it is moving.
class roof_move_mainmenu : public Cloneable<roof_move_mainmenu, RoofSlide> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void created() override;
    bool openTrigger() const override;
    bool closeTrigger() const override;
    int carIndex() const override;
    void moved(bool opening, bool lifting) override;
    void atRest() override;
};

}  // namespace lumi
