#pragma once

#include "engine/script.hpp"

namespace lumi {

// A splash screen that moves on to the scene at build index 1 3 s after it starts.
class nextcalling : public Cloneable<nextcalling, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void loadingnew();

protected:
    void started() override { callLater(&nextcalling::loadingnew, 3.f); }
};

}  // namespace lumi
