#pragma once

#include "engine/script.hpp"

namespace lumi {

// The speed selector: its first three children are the speed buttons 1, 2 and 3, each
// with a text as its first child. The chosen speed reaches the car 0.2 s later through a
// class-wide one-shot signal that the car's contact script consumes.
class speedcheck : public Cloneable<speedcheck, Script> {
public:
    static inline bool spped_btn_test = false;   // a speed was chosen
    static inline int spped_btn_test_CLICK = 0;  // the chosen speed
    static void resetClassWide() {
        spped_btn_test = false;
        spped_btn_test_CLICK = 0;
    }

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void speedset(int speed);
    void speedsignal();  // delayed: raises the signal

    static constexpr float kSignalDelay = 0.2f;

protected:
    void started() override;
};

}  // namespace lumi
