#pragma once

#include "engine/script.hpp"

namespace lumi {

// Sits on a text: shows the number of the level being played.
class clicktoenabled : public Cloneable<clicktoenabled, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
