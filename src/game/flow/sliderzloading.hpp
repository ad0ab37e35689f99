#pragma once

#include "engine/script.hpp"

namespace lumi {

// A loading bar on its own object: fills while two tyres spin, then asks to load the main
// menu in the background, which happens only in the loading scene.
class sliderzloading : public Cloneable<sliderzloading, Script> {
public:
    Ref<Object> front;  // tyre image
    Ref<Object> back;   // tyre image
    bool onetime = false;
    float aa = 0.f;  // progress 0..1

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void loadscenenow();

protected:
    void started() override;
    void frame() override;
};

}  // namespace lumi
