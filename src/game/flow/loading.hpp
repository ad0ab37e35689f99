#pragma once

#include "engine/script.hpp"

namespace lumi {

// Loads the main menu in the background when asked.
class loading : public Cloneable<loading, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void MainMenu();
};

}  // namespace lumi
