#pragma once

#include "engine/script.hpp"

namespace lumi {

// The start-of-level camera drop: on the object of the vehicle controller's chase camera,
// lifts it 40 units and holds the chase camera off for 1 s, so the camera then swoops down
// onto the car.
class Introgame : public Cloneable<Introgame, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void bbb();

protected:
    void created() override;
};

}  // namespace lumi
