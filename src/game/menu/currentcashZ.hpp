#pragma once

#include "engine/script.hpp"

namespace lumi {

// Shows the cash earned in the level being played ("currentCash") on its own text.
class currentcashZ : public Cloneable<currentcashZ, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
