/*
 * Switches between the menu view and the wheel view, and keeps the spin controls in step with the
 * lives count. A spin is paid for with a life: the press consumes it, and the next frame reads the
 * new count and updates the texts, the button and the offer.
 */
#include "game/ads/switchcamera.hpp"

#include <charconv>
#include <string>

#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"
#include "platform/analytics.hpp"
#include "platform/lives.hpp"

namespace lumi {

const OpTable& switchcamera::table() {
    using S = switchcamera;
    static const OpTable t("switchcamera",
                           {
                               op("fortunewheelopen", &S::fortunewheelopen),
                               op("closefortunewheelopen", &S::closefortunewheelopen),
                               op("clickcounter", &S::clickcounter),
                           });
    return t;
}

// The menu's objects get the opposite state to the wheel's, so the two views are never both
// switched on; an object added to either view belongs here.
void switchcamera::showWheel(bool open) {
    level::show(maincam.get(), !open);
    level::show(maincanvus.get(), !open);
    level::show(fortunecam.get(), open);
    level::show(furtunecanvus.get(), open);
    level::show(furtunecanvus2.get(), open);
}

void switchcamera::started() {
    showWheel(false);
    // Hidden until a frame has read the count, so the offer does not appear while the number of
    // lives is unknown.
    level::show(rewardedspin.get(), false);
}

void switchcamera::fortunewheelopen() {
    showWheel(true);
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
}

void switchcamera::closefortunewheelopen() {
    // The spin offer stays as it is.
    showWheel(false);
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    // Leaving the wheel is reported only from level 2 on; at level 1 nothing is logged.
    if (GuiManagers::lvlNumber >= 2)
        logEvent(engine(), "fortunewheelNextlvl", {{"levels", GuiManagers::lvlNumber}});
}

void switchcamera::clickcounter() {
    // A press while the wheel turns starts no spin, so it costs nothing. (The control runs
    // this before the wheel's own spin.)
    if (wheel && wheel->spinning()) return;
    // The count is not tested here: the frame step keeps the button locked at zero.
    if (Lives* lives = engine().service<Lives>()) lives->consume();
}

// The count comes from the service's display text, so it must be parsed before it can be compared
// with zero.
void switchcamera::frame() {
    Lives* lives = engine().service<Lives>();
    if (!lives) return;
    const std::string text = lives->livesText();
    int n = 0;
    // The whole text must be a number: "5" gives 5, while "5x" stops before its end and is
    // rejected like a symbol.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Not a number (an unlimited-lives symbol): keep the last state.
    if (ec != std::errc() || end != text.data() + text.size()) return;
    const std::string shown = std::to_string(n);
    level::setText(spinwheeltext.get(), shown);
    level::setText(spinwheeltextMAINMENU.get(), shown);
    const bool turning = wheel && wheel->spinning();
    // With 3 lives and the wheel still, the button works and the offer is hidden. With 3 and the
    // wheel turning, both are off. With 0, the button is locked and the offer shows.
    level::setInteractable(SpinBtn.get(), n > 0 && !turning);
    level::show(rewardedspin.get(), n <= 0);
}

}  // namespace lumi
