#pragma once

#include "engine/script.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

// A spinning coin by the lane: decoration, it turns about its own vertical axis.
class rotation_coins : public Cloneable<rotation_coins, Script> {
public:
    float degreesPerSecond = 10.f * level::kPropFrameRate;  // ten degrees a frame at 60 fps

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override { object().rotate({0.f, degreesPerSecond * deltaTime(), 0.f}); }
};

}  // namespace lumi
