#pragma once

#include <vector>

#include "engine/input.hpp"
#include "engine/script.hpp"

namespace lumi {

// Keyboard play of the level's interface: a key presses an on-screen control exactly as a
// pointer would, so it does nothing while the control is hidden, switched off or covered
// by a panel; lever keys push the gear lever that is on show to a position.
class LevelKeys : public Cloneable<LevelKeys, Script> {
public:
    struct Press {
        Key key;
        Ref<Object> control;  // carries a Button
    };
    struct LeverStop {
        Key key;
        float value = 0.f;
    };
    std::vector<Press> presses;       // for a key, the first pressable control wins
    std::vector<Ref<Object>> levers;  // objects carrying the gear levers' scroll bars
    std::vector<LeverStop> leverStops;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Whether a pointer at the control's centre would reach it.
    bool reachable(const Object& control) const;

protected:
    void frame() override;
};

}  // namespace lumi
