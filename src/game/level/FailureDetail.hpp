#pragma once

#include <string>

#include "engine/script.hpp"

namespace lumi {

// The failure panel's line under the reason: what happened, in words. The obstacle that was
// hit by its kind ("You hit a parked car."), or that the clock ran out.
class FailureDetail : public Cloneable<FailureDetail, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // The words for a hit on `hit`, by its name or its nearest parent's that names a kind
    // ("Cone3": "a cone"; a parked car's "Body" under "ParkedCar2": "a parked car").
    static std::string obstacleWords(const Object* hit);

protected:
    void frame() override;
};

}  // namespace lumi
