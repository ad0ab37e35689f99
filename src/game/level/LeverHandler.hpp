#pragma once

#include <vector>

#include "engine/script.hpp"

namespace lumi {

class Scrollbar;

// The gear lever's link to the car. The lever's value v (0 top .. 1 bottom) gives the
// position ceil(2v): 0 drive, 1 neutral (the car switched off, "voff" = 10), 2 reverse.
// A change of position while a player vehicle exists is applied to the car; the levers of
// both hands move together. When the key is turned it walks its remembered position
// through neutral, reverse and neutral, so the start-up sweep ends in neutral.
class LeverHandler : public Cloneable<LeverHandler, Script> {
public:
    std::vector<Ref<Scrollbar>> levers;  // the lever of each hand
    int position = 0;                    // last applied position

    static int positionOf(float value);

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void leverMoved(float value);  // bound to each lever's value changes
    void toReverse();              // delayed steps of the start-up walk
    void toNeutral();

protected:
    void frame() override;
};

}  // namespace lumi
