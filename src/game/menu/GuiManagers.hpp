#pragma once

#include "engine/script.hpp"

namespace lumi {

// The main-menu controller. Its class-wide `lvlNumber` is the level being played in the
// chosen mode (1..104): 0 until a level is picked, never stored.
class GuiManagers : public Cloneable<GuiManagers, Script> {
public:
    static inline int lvlNumber = 0;
    static void resetClassWide() { lvlNumber = 0; }
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
};

}  // namespace lumi
