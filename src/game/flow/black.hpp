#pragma once

#include "engine/routine.hpp"
#include "engine/script.hpp"

namespace lumi {

class Image;

// A black backdrop: each time it is shown it jumps to opaque black and fades out at
// `FadeOutSpeed` per second, then hides itself. In the level scene it waits a frame before
// the first fade.
class black : public Cloneable<black, Script> {
public:
    float FadeOutSpeed = 1.f;  // opacity lost per second
    Ref<Image> img;
    bool startcam = false;  // fading allowed
    bool onetime = false;   // the first fade has been started

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    Routine fadeOut();
    void blackstartfade() { startcam = true; }

protected:
    void started() override;
    void frame() override;
    void shown() override;
    // In the level scene: schedules the call that allows the first fade.
    virtual void scheduleFirstFade() { callLater(&black::blackstartfade, 0.f); }
};

// The level's intro overlay: as `black`, but in the level scene the fade waits 2 s, and
// 1.5 s after it begins the overlay is hidden whether or not it has cleared.
class blackdemo : public Cloneable<blackdemo, black> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void blackstartfade();
    void blackstartfadez() { object().setShown(false); }

protected:
    void scheduleFirstFade() override { callLater(&blackdemo::blackstartfade, 2.f); }
};

}  // namespace lumi
