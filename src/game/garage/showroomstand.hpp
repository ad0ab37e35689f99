#pragma once

#include <vector>

#include "engine/script.hpp"

namespace lumi {

// The showroom's turntable: turns slowly about its vertical axis, and lets each car that
// was lifted above its deck fall back onto it.
class showroomstand : public Cloneable<showroomstand, Script> {
public:
    Ref<Object> deck;  // its children stand on it at local height 0
    float degreesPerSecond = 10.f;
    float gravity = 20.f;  // units per second², for the drop onto the deck

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;

private:
    std::vector<float> fallSpeed_;  // per deck child
};

}  // namespace lumi
