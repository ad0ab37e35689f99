#pragma once

#include "engine/script.hpp"

namespace lumi {

// A failure panel text: "Wrong Drive" after a collision, "Time Finished" after a time-out.
class failure_Starter : public Cloneable<failure_Starter, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
