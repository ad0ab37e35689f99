#pragma once

#include "engine/routine.hpp"
#include "engine/script.hpp"

namespace lumi {

class Image;

// An alert image of a result panel that fades out each time it is shown. Once faded, the
// image is switched off for good: showing the alert again fades an invisible image.
class LIFEALERT : public Cloneable<LIFEALERT, Script> {
public:
    float FadeOutSpeed = 1.f;  // alpha per second
    Ref<Image> img;            // its own image, found when the script starts

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    bool imageSwitchedOff() const { return switchedOff_; }

protected:
    void started() override;
    void shown() override { startRoutine(fade()); }

private:
    Routine fade();
    bool switchedOff_ = false;
};

}  // namespace lumi
