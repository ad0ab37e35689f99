#pragma once

#include "engine/script.hpp"

namespace lumi {

// Destroys its object 2 s after it starts.
class dis_destroyed : public Cloneable<dis_destroyed, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void destroo();

protected:
    void started() override { callLater(&dis_destroyed::destroo, 2.f); }
};

}  // namespace lumi
