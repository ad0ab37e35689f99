/*
 * Turns the stored mode or a button press into a chosen speed. speedset stores the number and
 * recolours the labels, and speedsignal raises the class-wide flag after the delay, so the number
 * is in place before the flag goes up.
 */
#include "game/level/speedcheck.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& speedcheck::table() {
    using S = speedcheck;
    static const OpTable t("speedcheck", {
                                             op("speedset", &S::speedset),
                                             op("speedsignal", &S::speedsignal),
                                         });
    return t;
}

void speedcheck::started() {
    // The flag is class-wide, so a choice signalled by an earlier instance would otherwise still
    // be standing here.
    spped_btn_test = false;
    const int m = level::mode(prefs());
    if (m == 1) speedset(1);
    if (m >= 2 && m <= 4) speedset(2);
}

void speedcheck::speedset(int speed) {
    spped_btn_test_CLICK = speed;
    if (speed >= 1 && speed <= 3) {
        // Children count from 0 and speeds from 1: speed 2 tints child 1 and whitens children 0
        // and 2.
        for (int i = 0; i < 3; ++i) {
            Object* button = object().child(static_cast<std::size_t>(i));
            Object* label = button ? button->child(0) : nullptr;
            if (auto* text = label ? label->get<Text>() : nullptr)
                text->color = i + 1 == speed ? colors::kSelected : colors::kWhite;
        }
        level::sound(engine(), &Bgsoundscript::clicksoundplay);
    }
    callLater(&speedcheck::speedsignal, kSignalDelay);
}

void speedcheck::speedsignal() {
    spped_btn_test = true;
}

}  // namespace lumi
