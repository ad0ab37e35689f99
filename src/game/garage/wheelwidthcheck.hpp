#pragma once

#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace lumi {

class Slider;

// The tuning sliders of the car chosen for play: tyre width and height, suspension and
// camber ("widthwheel", "wheelheightp", "suspensionP", "widthwheelP" + car). They show the
// saved values; in the menu, once those are loaded, what the player sets is saved, and only
// to the car they were loaded for. Opened with an owned car on show, they make it the car
// chosen for play, so the car tuned is the car seen and the car then driven; a car not owned
// cannot be tuned.
class wheelwidthcheck : public Cloneable<wheelwidthcheck, Script> {
public:
    static constexpr float kLoadAfter = 0.1f;  // s: creation to loading, loading to saving
    Ref<Slider> widthslid;
    Ref<Slider> suspension;
    Ref<Slider> camber;
    Ref<Slider> wheelheight;
    Ref<Object> lockednote;  // shown over the sliders while the car on show is not owned
    bool ONETIME = false;    // the saved values are in the sliders

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void latecheck();
    void LATOKK() { ONETIME = true; }

protected:
    void created() override;
    void shown() override;
    void frame() override;

private:
    void storeDefaults(int car);
    int loadedFor_ = -1;  // the car whose values the sliders hold
};

}  // namespace lumi
