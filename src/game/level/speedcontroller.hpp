#pragma once

#include <array>
#include <vector>

#include "engine/script.hpp"

namespace lumi {

// The garage's car stat bars: four sliders that grow from 0 to the chosen car's values,
// and start again from 0 whenever the garage changes the car.
class speedcontroller : public Cloneable<speedcontroller, Script> {
public:
    Ref<Object> comfort;  // each carries a slider
    Ref<Object> brakes;
    Ref<Object> engine;
    Ref<Object> landinggear;
    float comfortint = 0.f, brakesint = 0.f, engineint = 0.f, landinggearint = 0.f;  // targets
    float comfortintnew = 0.f, brakesintnew = 0.f, engineintnew = 0.f, landinggearintnew = 0.f;

    // Targets of each garage car by its number: comfort, brakes, engine, landing gear. The
    // scene fills them from the car table, which the car's handling is derived from too.
    std::vector<std::array<float, 4>> carTargets;
    // Growth per second of comfort, brakes, engine, landing gear.
    static constexpr std::array<float, 4> kRates{0.8f, 0.6f, 0.4f, 0.2f};

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void started() override;
    void shown() override { restart(); }
    void frame() override;

private:
    void restart();
};

}  // namespace lumi
