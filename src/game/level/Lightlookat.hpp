#pragma once

#include "engine/script.hpp"

namespace lumi {

// A light that follows the car: each frame it turns to face it.
class Lightlookat : public Cloneable<Lightlookat, Script> {
public:
    Ref<Object> foot;  // the car, looked up by its tag

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
