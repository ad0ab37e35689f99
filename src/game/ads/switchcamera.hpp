#pragma once

#include "engine/script.hpp"
#include "platform/fortune_wheel.hpp"

namespace lumi {

// The fortune-wheel screen, a second view of the menu's scene: opening and closing it swaps
// the cameras and interface layers. Every frame it shows the spins left (the lives service's
// count) on the wheel and on the menu, and offers a spin for an ad when none is left.
class switchcamera : public Cloneable<switchcamera, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    Ref<Object> maincam;
    Ref<Object> maincanvus;
    Ref<Object> fortunecam;
    Ref<Object> furtunecanvus;
    Ref<Object> furtunecanvus2;
    Ref<Object> SpinBtn;
    Ref<Object> rewardedspin;  // the spin offer
    Ref<Text> spinwheeltext;
    Ref<Text> spinwheeltextMAINMENU;
    // The wheel: its spin control stays locked while it turns, and a press that reaches it
    // anyway spends no life on a spin the wheel refuses.
    Ref<FortuneWheel> wheel;

    void fortunewheelopen();
    void closefortunewheelopen();
    // The spin control's own handler, bound before the wheel's spin: a spin costs a life.
    void clickcounter();

protected:
    void started() override;
    void frame() override;

private:
    void showWheel(bool open);
};

}  // namespace lumi
