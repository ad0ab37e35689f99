#pragma once

#include "game/garage/car_look.hpp"

namespace lumi {

// The rims' tint for the tyre the car wears: the pick in the menu, the equipped tyre in
// the level (so a level car never shows the rims of a tyre it does not wear).
class innerwheelfinal : public Cloneable<innerwheelfinal, CarLookScript> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;

private:
    int tinted_ = -1;  // the tyre whose tint the rims carry
};

}  // namespace lumi
