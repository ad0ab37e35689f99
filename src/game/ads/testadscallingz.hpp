#pragma once

#include "engine/script.hpp"

namespace lumi {

// The developer's ad test panel: three buttons straight to the ad manager.
class testadscallingz : public Cloneable<testadscallingz, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void interr();
    // Pays only rewards already pending: it writes no reward flag.
    void rewarded();
    void banner();
};

}  // namespace lumi
