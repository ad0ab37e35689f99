#pragma once

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

// Turns its object steadily about one of its axes: star pick-ups about the vertical, a
// loading wheel about the screen's normal.
class Spinner : public Cloneable<Spinner, Script> {
public:
    float degreesPerSecond = 90.f;
    Vec3 axis{0.f, 1.f, 0.f};

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override { object().rotate(axis * (degreesPerSecond * deltaTime())); }
};

}  // namespace lumi
