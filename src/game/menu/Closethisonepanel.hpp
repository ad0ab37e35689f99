#pragma once

#include "engine/script.hpp"

namespace lumi {

// Closes the panel it sits on.
class Closethisonepanel : public Cloneable<Closethisonepanel, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void closethispanel();
};

}  // namespace lumi
