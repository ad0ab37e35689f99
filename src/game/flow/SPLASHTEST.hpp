#pragma once

#include "engine/script.hpp"

namespace lumi {

// A splash screen that moves on to the scene "nxt" 3 s after it starts.
class SPLASHTEST : public Cloneable<SPLASHTEST, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void splashsc();

protected:
    void started() override { callLater(&SPLASHTEST::splashsc, 3.f); }
};

}  // namespace lumi
