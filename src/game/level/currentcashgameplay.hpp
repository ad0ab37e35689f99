#pragma once

#include "engine/script.hpp"

namespace lumi {

// The level's cash counter: counts its text up towards "currentCash", re-reading the
// target at most once a second while it grows.
class currentcashgameplay : public Cloneable<currentcashgameplay, Script> {
public:
    bool onetime = false;  // the target was read less than a second ago
    int Counterz = 0;      // target
    int Counz = 0;         // shown value

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    void callbackd() { onetime = false; }

protected:
    void shown() override;
    void frame() override;
};

}  // namespace lumi
