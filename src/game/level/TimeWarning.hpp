#pragma once

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

class Text;

// Time mode's last seconds on the countdown it sits on: the clock turns red, pulses once a
// second and ticks through the sound manager with each second, until the level ends.
class TimeWarning : public Cloneable<TimeWarning, Script> {
public:
    Ref<Text> clock;
    Color calm{1.f};
    Color warning{1.f, 0.3f, 0.25f, 1.f};
    static constexpr float kFrom = 10.f;    // seconds left when the warning starts
    static constexpr float kPulse = 0.12f;  // the clock's growth at each tick

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    bool warningNow() const { return warning_; }

protected:
    void started() override;
    void frame() override;

private:
    bool warning_ = false;
    int lastSecond_ = -1;  // the whole second last ticked
};

}  // namespace lumi
