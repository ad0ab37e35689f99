#pragma once

#include "engine/script.hpp"

namespace lumi {

// Writes "LEVEL n" on its own text when it starts, n being the current level.
class LEVEL_Count : public Cloneable<LEVEL_Count, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void started() override;
};

}  // namespace lumi
