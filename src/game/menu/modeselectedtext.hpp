#pragma once

#include "engine/script.hpp"

namespace lumi {

// Names the chosen mode ("Easy Mode") on its own text when it starts.
class modeselectedtext : public Cloneable<modeselectedtext, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void started() override;
};

}  // namespace lumi
