#pragma once

#include "engine/script.hpp"

namespace lumi {

// A display-only slider that counts up by one a frame, to 100.
class sliderr : public Cloneable<sliderr, Script> {
public:
    static constexpr int kTop = 100;
    int num = 0;         // starting value, set in the scene
    Ref<Object> slider;  // holds a Slider

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
