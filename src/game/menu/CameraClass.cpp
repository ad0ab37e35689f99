/*
 * Runs the quick-play screen by showing one panel and hiding the others, with the chosen mode
 * passed on through the preferences. Picking a mode stores it and queues modeselements, which
 * reads it back together with the mode's progress and redraws the level grid. The button lookup
 * and the opening of a button are shared with GuiManagers, while locking is done here.
 */
#include "game/menu/CameraClass.hpp"

#include <algorithm>

#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

namespace {

using level::show;
using level::sound;
using G = GuiManagers;

using level::setInteractable;

}  // namespace

const OpTable& CameraClass::table() {
    using C = CameraClass;
    static const OpTable t("CameraClass", {
                                              op("lvlselected", &C::lvlselected),
                                              op("modes", &C::modes),
                                              op("backfrm_modes", &C::backfrm_modes),
                                              op("modeselements", &C::modeselements),
                                              op("watchfreeCash", &C::watchfreeCash),
                                              op("closeBuyPanel", &C::closeBuyPanel),
                                              op("SelectionBack", &C::SelectionBack),
                                              op("CarslectionBtn", &C::CarslectionBtn),
                                          });
    return t;
}

void CameraClass::frame() {
    if (input().backPressed()) engine().ui().pressBack();
}

void CameraClass::created() {
    // Time scale belongs to the engine's clock rather than to this screen, so a slowed or stopped
    // clock is set running again.
    clock().setTimeScale(1.f);
    if (prefs().getInt(keys::kGarageGo) == keys::kRaised) {
        for (int n = 0; n < 4; ++n) show(CameraclassGO[n], false);
        show(CameraclassGO[4], true);
        // Lowered once served, so that a later entry does not open on the garage again.
        prefs().setInt(keys::kGarageGo, 0);
    }
}

void CameraClass::lvlselected() {
    for (auto& panel : CameraclassGO) show(panel, false);
    show(modeselect, true);
    sound(engine(), &Bgsoundscript::clicksoundplay);
}

void CameraClass::modes(int modeselectz) {
    // Checked before anything is shown or stored, so a bad number leaves both the screen and the
    // saved mode as they were.
    if (modeselectz < 1 || modeselectz > G::kModes) {
        log().info("CameraClass.modes: no mode {}", modeselectz);
        return;
    }
    sound(engine(), &Bgsoundscript::clicksoundplay);
    show(blakpannel, true);
    for (int n = 0; n < 5; ++n) show(CameraclassGO[n], n == 1);
    show(modeselect, false);
    prefs().setInt(keys::kModeSelection, modeselectz);
    // The mode has to be stored before this runs, because modeselements takes no argument and
    // reads it from the preferences.
    callLater(&CameraClass::modeselements, 0.f);
}

void CameraClass::backfrm_modes() {
    for (int n = 0; n < 5; ++n) show(CameraclassGO[n], n == 0);
    show(modeselect, false);
    sound(engine(), &Bgsoundscript::clicksoundplay);
}

void CameraClass::lockButton(int k, int i) {
    xxxxxn = k;
    // Null when the panel lacks that page or button, in which case there is nothing to lock.
    Object* button = G::buttonOf(levelsPanel, k, i);
    if (!button) return;
    setInteractable(button, false);
    show(button->child(G::kLockChild), true);
    // Only the stars go: the caption keeps whatever it last said.
    if (Object* stars = button->child(G::kStarsChild))
        for (std::size_t j = 0; j < 3; ++j) show(stars->child(j), false);
}

void CameraClass::modeselements() {
    const int mode = prefs().getInt(keys::kModeSelection);
    const int progress = saved::progress(prefs(), mode);
    for (int k = 0; k < G::kPages; ++k) show(G::pageOf(levelsPanel, k), false);
    // Levels count from 1 across pages: page 2, button 3 is level 8 * 2 + 3 + 1 = 20.
    const auto open = [&](int k, int i) {
        xxxxx = k;
        ccc = G::kButtonsPerPage * k + i + 1;
        totalSecondss = G::openLevelButton(prefs(), G::buttonOf(levelsPanel, k, i), mode, ccc);
    };
    for (int i = 0; i < G::kButtonsPerPage; ++i)
        for (int k = 0; k < G::kPages; ++k) {
            // A page opens whole once the level of its last button is reached. With progress 10,
            // page 0 opens (10 > 6) and page 1 is locked for now (10 is not above 14).
            if (progress > G::kButtonsPerPage * k + 6) {
                open(k, i);
            } else {
                lockButton(k, i);
            }
        }
    // The page of the first level not yet completed; the last page once every level is
    // (one past it would show no page at all).
    const int current = std::min(progress / G::kButtonsPerPage, G::kPages - 1);
    prefs().setInt(keys::kNextPanel, current);
    show(G::pageOf(levelsPanel, current), true);
    // This pass only stops the buttons responding; the loop below opens those within reach again.
    for (int i = 0; i < G::kButtonsPerPage; ++i)
        setInteractable(G::buttonOf(levelsPanel, current, i), false);
    // The level after the last completed one is open too: progress 10 gives page 1 and last 2, so
    // levels 9 to 11. At progress 104 the page is 12 and the difference 8, which the limit brings
    // down to button 7.
    const int last = std::min(progress - G::kButtonsPerPage * current, G::kButtonsPerPage - 1);
    for (int i = 0; i <= last; ++i) open(current, i);
}

void CameraClass::watchfreeCash() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    // The request is recorded before the video is asked for, so the flag is already up when the ad
    // call runs.
    prefs().setInt(keys::kFreeCash, keys::kRaised);
    level::ads(engine(), &AdsManager::RewardedvideoAD);
}

void CameraClass::closeBuyPanel() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    show(BuyPanel, false);
}

void CameraClass::SelectionBack() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    engine().loadSceneAsync("MainMenu");
}

void CameraClass::CarslectionBtn() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    engine().loadScene("MainMenu");
}

}  // namespace lumi
