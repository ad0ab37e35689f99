#pragma once

#include "engine/script.hpp"

namespace lumi {

// A pulse overlay: each time it is shown it darkens to black at `val` per second, clears
// again at the same rate, then hides itself.
class fade_inout : public Cloneable<fade_inout, Script> {
public:
    float a = 0.f;       // current opacity
    float val = 2.f;     // opacity change per second
    float change = 0.f;  // current signed rate

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void disable();

protected:
    void shown() override;
    void frame() override;

private:
    void paint(float alpha);
};

}  // namespace lumi
