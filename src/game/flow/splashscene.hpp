#pragma once

#include "engine/script.hpp"

namespace lumi {

// The start-up loading bar: fills while three tyres spin ever faster, then loads the main
// menu in the background, once, when it sits in the loading scene.
class splashscene : public Cloneable<splashscene, Script> {
public:
    Object* front = nullptr;     // tyre image
    Object* back = nullptr;      // tyre image
    Object* tiremove = nullptr;  // carries the progress bar (a slider)
    Object* MAINTIRE = nullptr;  // the main tyre image
    bool onetime = false;
    float aa = 0.f;  // progress 0..1

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    void remap(const ObjectRemap& r) override;

    void loadscenenow();

protected:
    void started() override;
    void frame() override;
};

}  // namespace lumi
