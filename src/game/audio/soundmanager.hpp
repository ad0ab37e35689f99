#pragma once

#include "engine/script.hpp"

namespace lumi {

// The sound settings panel: a sound toggle, a music toggle and one volume slider, stored in
// the preference store. It sits on its panel, so it runs only while the panel is shown; while
// it runs it rewrites the master volume every frame.
class soundmanager : public Cloneable<soundmanager, Script> {
public:
    static constexpr float kSettleSeconds = 1.f;

    Ref<Object> soundpanel;
    Ref<Object> soundslider;   // holds a Slider
    Ref<Object> Sound_toggle;  // holds a Toggle
    Ref<Object> Music_toggle;  // holds a Toggle
    Ref<Object> Car_toggle;    // holds a Toggle: the car's own sound ("carsound")
    // False until the panel has run for a second: until then the toggles are being set from
    // the stored values and must not write them back.
    bool onoff = false;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void soundpanelfun();
    void closedfun();

protected:
    void started() override;
    void frame() override;

private:
    // Real time, so the wait also passes while the open panel holds the level at time scale 0.
    float shownFor_ = 0.f;
};

}  // namespace lumi
