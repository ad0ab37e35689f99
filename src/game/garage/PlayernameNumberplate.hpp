#pragma once

#include "game/garage/car_look.hpp"

namespace lumi {

// The number plate's lettering, set once when the car is made.
class PlayernameNumberplate : public Cloneable<PlayernameNumberplate, CarLookScript> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void created() override { look().setPlateText(vehicle::kPlateLettering); }
};

}  // namespace lumi
