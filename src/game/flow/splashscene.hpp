#pragma once

#include "engine/script.hpp"

namespace lumi {

// The start-up loading bar: fills while three tyres spin ever faster, then loads the main
// menu in the background, once, when it sits in the loading scene.
class splashscene : public Cloneable<splashscene, Script> {
public:
    Ref<Object> front;     // tyre image
    Ref<Object> back;      // tyre image
    Ref<Object> tiremove;  // carries the progress bar (a slider)
    Ref<Object> MAINTIRE;  // the main tyre image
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
