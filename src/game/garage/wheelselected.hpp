#pragma once

#include "game/garage/car_look.hpp"

namespace lumi {

// The tyre model on every wheel (the pick in the menu, the equipped tyre in the level) and
// the tyre holders' tuned scale: the base scale recorded after creation plus the width and
// height offsets of the car chosen for play.
class wheelselected : public Cloneable<wheelselected, CarLookScript> {
public:
    static constexpr float kRecordAfter = 0.1f;   // s after creation: the base scale is read
    static constexpr float kRescaleAfter = 0.5f;  // s after each frame: the tuned scale is set
    float xvalues = 1.f, Yvalues = 1.f, Zvalues = 1.f;  // the holders' base scale

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void wheelcc();
    void wheelc();

protected:
    void created() override;
    void frame() override;
};

}  // namespace lumi
