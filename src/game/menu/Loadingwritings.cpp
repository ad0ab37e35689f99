/*
 * Chains four timed steps, each writing a tip and scheduling the next with callLater. Outside the
 * main menu the round is one, two, three, four and back to one. In the main menu three() goes on
 * to four() only in mode 3, and otherwise straight back to one(). Scene and mode are read again at
 * each step, so a change shows from the next step on.
 */
#include "game/menu/Loadingwritings.hpp"

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/menu/mode_names.hpp"
#include "game/state/keys.hpp"

namespace lumi {

namespace {
constexpr float kStep = 1.5f;
constexpr float kTimeTipStep = 0.5f;
constexpr int kTimeMode = 3;
constexpr std::string_view kCashTip = "Try To Earn More & More Cash To Unlock New Cars";
constexpr std::string_view kStarsTip = "Hit All Stars To Earn More And Keep At Top";
constexpr std::string_view kTimeTip = "Keep Time In Mind To Finish Task";
}  // namespace

const OpTable& Loadingwritings::table() {
    using L = Loadingwritings;
    static const OpTable t("Loadingwritings", {
                                                  op("one", &L::one),
                                                  op("two", &L::two),
                                                  op("three", &L::three),
                                                  op("four", &L::four),
                                              });
    return t;
}

bool Loadingwritings::inMainMenu() const {
    return Engine::sameSceneName(engine().activeSceneName(), "MainMenu");
}

int Loadingwritings::mode() const {
    return prefs().getInt(keys::kModeSelection);
}

void Loadingwritings::say(std::string_view text) {
    level::setText(object().get<Text>(), text);
}

// In the main menu an unnamed mode leaves the text alone but still schedules one(); the chain then
// runs on silently until three() ends it.
void Loadingwritings::started() {
    if (!inMainMenu()) {
        say("Complete All Levels With Unique Modes");
    } else if (const auto name = modeName(mode()); !name.empty()) {
        say(fmt::format("Complete The {} Of {} Mode", GuiManagers::lvlNumber, name));
    }
    callLater(&Loadingwritings::one, kStep);
}

void Loadingwritings::one() {
    if (!inMainMenu()) {
        say("Avoids All The Hurdles And Keep Your Safety");
    } else if (const auto name = modeName(mode()); !name.empty()) {
        say(fmt::format("Avoids The Hurdles Of {} Mode", name));
    }
    callLater(&Loadingwritings::two, kStep);
}

void Loadingwritings::two() {
    if (!inMainMenu() || !modeName(mode()).empty()) say(kCashTip);
    callLater(&Loadingwritings::three, kStep);
}

void Loadingwritings::three() {
    if (!inMainMenu()) {
        say(kStarsTip);
        callLater(&Loadingwritings::four, kStep);
        return;
    }
    // Returning without callLater leaves no step pending, so a mode chosen after this point does
    // not bring the tips back by itself.
    if (modeName(mode()).empty()) return;  // no mode chosen: the tips end here
    say(kStarsTip);
    // Counted from one(), Time mode reaches three() at 3.0 s, four() at 3.5 s and one() again at
    // 5.0 s; the other modes are back at one() after 4.5 s.
    if (mode() == kTimeMode) {
        callLater(&Loadingwritings::four, kTimeTipStep);
    } else {
        callLater(&Loadingwritings::one, kStep);
    }
}

void Loadingwritings::four() {
    if (!inMainMenu()) {
        say(kTimeTip);
    } else if (!modeName(mode()).empty()) {
        // The mode can have changed in the 0.5 s since three() chose this step, so it is tested
        // again.
        say(mode() == kTimeMode ? kTimeTip : kStarsTip);
    }
    callLater(&Loadingwritings::one, kStep);
}

}  // namespace lumi
