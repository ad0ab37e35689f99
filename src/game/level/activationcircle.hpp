#pragma once

#include "engine/script.hpp"

namespace lumi {

// Shows its first child (the parking fill circle) while the car stays in the spot.
class activationcircle : public Cloneable<activationcircle, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
