/*
 * Drives the main menu: entering it resets the run's stored keys, draws the level grid and then
 * applies requests left by other screens. Button operations switch panels, and modes and
 * lvlSelection record what was picked. The preferences carry the mode, progress and current page
 * between methods, so a mode has to be stored before callinglevelmethod redraws the grid. That
 * redraw closes every button first and then opens what progress allows. The static helpers at the
 * grid section take the panel as an argument, which lets the quick-play screen use them on its own
 * grid.
 */
#include "game/menu/GuiManagers.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"
#include "platform/analytics.hpp"
#include "platform/settings.hpp"

namespace lumi {

namespace {

using level::ads;
using level::setInteractable;
using level::show;
using level::sound;

// Best times beyond this many seconds (a damaged save) read as this: 99999:00.
constexpr float kLongestCaptionTime = 99999.f * 60.f;

}  // namespace

const OpTable& GuiManagers::table() {
    using G = GuiManagers;
    static const OpTable t("GuiManagers", {
                                              op("GuiButtons", &G::GuiButtons),
                                              op("modes", &G::modes),
                                              op("backfrm_modes", &G::backfrm_modes),
                                              op("lvlSelection", &G::lvlSelection),
                                              op("nextbtn", &G::nextbtn),
                                              op("PREVbtn", &G::PREVbtn),
                                              op("customise", &G::customise),
                                              op("back_customise", &G::back_customise),
                                              op("soundmanagerz", &G::soundmanagerz),
                                              op("Openlinks", &G::Openlinks),
                                              op("callinglevelmethod", &G::callinglevelmethod),
                                          });
    return t;
}

// The finite test has to come first because clamping lets a NaN through. An infinite time also
// reads as 0, -5 is raised to 0, and 7000000 is cut to 99999 * 60 = 5999940.
std::string GuiManagers::bestTimeCaption(float seconds) {
    // A damaged save may hold anything: no time reads below 0 or beyond the longest caption.
    const float t = std::isfinite(seconds) ? std::clamp(seconds, 0.f, kLongestCaptionTime) : 0.f;
    return "BEST " + GameManager::formatClock(t);
}

// --- entering the menu ---

void GuiManagers::created() {
    Prefs& p = prefs();
    p.setString(keys::kGearDownBack, keys::kNo);
    p.setString(keys::kCompletedTrigger, keys::kNo);
    ccc = 0;
    p.setInt(keys::kCurrentCash, 0);
    p.setString(keys::kPausedGame, keys::kNo);
    clock().setTimeScale(1.f);
    // Written only when absent, so an existing page number survives entering the menu.
    if (!p.has(keys::kNextPanel)) p.setInt(keys::kNextPanel, 0);
    p.setString(keys::kOutcome, keys::kNo);
    hideAllPages();
    // Draws the grid for the stored mode before any panel is switched below, so it is ready if the
    // grid is shown at once.
    callinglevelmethod();
    if (p.getInt(keys::kCompleteNext) == keys::kRaised) {
        // Back from a level's next button: straight onto the level grid.
        show(Guipanels[0], false);
        show(Guipanels[1], true);
        for (int n = 2; n < 5; ++n) show(Guipanels[n], false);
        // Marked as served so that a later entry does not jump to the grid again.
        p.setInt(keys::kCompleteNext, keys::kServed);
    }
    if (p.getInt(keys::kGarageGo) == keys::kRaised) {
        // A level picked on the quick-play screen: picked here, as on this grid.
        p.setInt(keys::kGarageGo, 0);
        // Comes after the grid request on purpose of order: if both flags are raised, lvlSelection
        // hides panels 0 to 3 and the garage is what remains. An out-of-range level is refused
        // there and leaves the panels alone.
        lvlSelection(level::filedLevel(p));
    }
    ads(engine(), &AdsManager::showBannerTopLeft);
    ads(engine(), &AdsManager::hideBannerMedium);
    ads(engine(), &AdsManager::hideBannertopRight);
}

void GuiManagers::frame() {
    if (!input().backPressed()) return;
    // The panel or dialog on top goes back one step; home asks whether to leave.
    if (engine().ui().pressBack()) return;
    Object* home = Guipanels[0];
    Object* exit = Guipanels[2];
    // The else matters: with two separate tests, the exit panel shown by the first would be closed
    // again by the second within the same press.
    if (home && home->shown()) {
        show(home, false);
        show(exit, true);
    } else if (exit && exit->shown()) {
        show(exit, false);
        show(home, true);
    }
}

// --- panels ---

void GuiManagers::showPanel(int n) {
    show(black_bg, true);
    // The mode panel is not part of Guipanels, so it stays as it was; modes, for one, hides it
    // separately.
    for (int i = 0; i < 5; ++i) show(Guipanels[i], i == n);
}

void GuiManagers::showOnlyModePanel() {
    show(black_bg, true);
    // Ends with none of the five numbered panels shown, since the mode panel stands apart from
    // them.
    for (Object* panel : Guipanels) show(panel, false);
    show(modeselected, true);
}

void GuiManagers::GuiButtons(const std::string& btn) {
    // Every row whose name matches runs, in this order: "BackFromSelection" runs two.
    if (btn == "Play") {
        sound(engine(), &Bgsoundscript::playtoselect_soundplayed);
        showOnlyModePanel();
        logEvent(engine(), "menu", {{"levels", lvlNumber}});
    }
    if (btn == "Exit") {
        sound(engine(), &Bgsoundscript::clicksoundplay);
        showPanel(2);
        ads(engine(), &AdsManager::showSecondary);
        ads(engine(), &AdsManager::showBannerMediums);
    }
    if (btn == "Back") {
        sound(engine(), &Bgsoundscript::clicksoundplay);
        showPanel(0);
    }
    if (btn == "BackFromSelection") {
        sound(engine(), &Bgsoundscript::clicksoundplay);
        showPanel(0);
    }
    if (btn == "BackFromLevels") {
        sound(engine(), &Bgsoundscript::clicksoundplay);
        showOnlyModePanel();
        // Redraws the grid behind the mode panel, which also moves the stored page back to the
        // first uncompleted level if there is one.
        callinglevelmethod();
    }
    // Runs after the row of the same name above, so panel 1 replaces panel 0 and the level grid is
    // what stays on screen.
    if (btn == "BackFromSelection") {
        sound(engine(), &Bgsoundscript::clicksoundplay);
        showPanel(1);
        show(modeselected, false);
        ads(engine(), &AdsManager::ShowPrimarySecondary);
    }
    if (btn == "Yes") engine().requestQuit();
    if (btn == "No") {
        sound(engine(), &Bgsoundscript::clicksoundplay);
        showPanel(0);
        ads(engine(), &AdsManager::hideBannerMedium);
    }
    if (btn == "ppolicy") {
        sound(engine(), &Bgsoundscript::clicksoundplay);
        openWebPage(engine(), WebPage::PrivacyPolicy);
    }
}

void GuiManagers::modes(int modeselectz) {
    // Refused before any sound, panel or stored value changes.
    if (modeselectz < 1 || modeselectz > kModes) {
        log().info("GuiManagers.modes: no mode {}", modeselectz);
        return;
    }
    sound(engine(), &Bgsoundscript::clicksoundplay);
    showPanel(1);
    show(modeselected, false);
    // Stored before the redraw is queued, because callinglevelmethod reads the mode from the
    // preferences.
    prefs().setInt(keys::kModeSelection, modeselectz);
    callLater(&GuiManagers::callinglevelmethod, 0.f);
}

void GuiManagers::backfrm_modes() {
    for (int i = 0; i < 5; ++i) show(Guipanels[i], i == 0);
    show(modeselected, false);
    sound(engine(), &Bgsoundscript::clicksoundplay);
}

void GuiManagers::customise() {
    sound(engine(), &Bgsoundscript::tiresound_soundplayed);
    show(custompage, true);
    show(carselectui, false);
}

void GuiManagers::back_customise() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    show(carselectui, true);
    show(custompage, false);
}

void GuiManagers::soundmanagerz() {
    show(Sound_manage, true);
    sound(engine(), &Bgsoundscript::clicksoundplay);
}

void GuiManagers::Openlinks(const std::string& btn) {
    if (btn == "Rate") {
        openWebPage(engine(), WebPage::Store);
        sound(engine(), &Bgsoundscript::clicksoundplay);
    } else if (btn == "more") {
        openWebPage(engine(), WebPage::Maker);
        sound(engine(), &Bgsoundscript::clicksoundplay);
    }
}

// --- the level grid ---

Object* GuiManagers::pageOf(Object* panel, int k) {
    // The sign test guards the cast: -1 would turn into a huge unsigned index.
    return panel && k >= 0 ? panel->child(static_cast<std::size_t>(k)) : nullptr;
}

Object* GuiManagers::buttonOf(Object* panel, int k, int i) {
    Object* p = pageOf(panel, k);
    // A missing page gives a null button, so callers need only the one check.
    return p && i >= 0 ? p->child(static_cast<std::size_t>(i)) : nullptr;
}

Object* GuiManagers::page(int k) const {
    return pageOf(levelsPanel, k);
}

Object* GuiManagers::levelButton(int k, int i) const {
    return buttonOf(levelsPanel, k, i);
}

void GuiManagers::hideAllPages() {
    for (int k = 0; k < kPages; ++k) show(page(k), false);
}

int GuiManagers::currentPage() const {
    // The stored page may be out of range, so it is limited on reading: 40 becomes 12 and -3
    // becomes 0.
    return std::clamp(prefs().getInt(keys::kNextPanel), 0, kPages - 1);
}

void GuiManagers::closeButton(Object* button, bool clearProgress) {
    if (!button) return;
    // With clearProgress false this is the only effect: lock, caption and stars stay as drawn.
    setInteractable(button, false);
    if (!clearProgress) return;
    show(button->child(kLockChild), true);
    // The caption and stars are reset as well as locked, since the same buttons serve every mode
    // and would otherwise keep the previous mode's results.
    if (Object* caption = button->child(kCaptionChild))
        level::setText(caption->get<Text>(), bestTimeCaption(0.f));
    if (Object* stars = button->child(kStarsChild)) {
        for (std::size_t j = 0; j < 3; ++j) {
            show(stars->child(j), false);
            level::setImageColor(stars->child(j), kStarUnlit);
        }
    }
}

void GuiManagers::openButton(int k, int i, int mode) {
    xxxxx = k;
    // Levels run on across pages from 1: page 2, button 3 gives 8 * 2 + 3 + 1 = 20.
    ccc = kButtonsPerPage * k + i + 1;
    totalSecondss = openLevelButton(prefs(), levelButton(k, i), mode, ccc);
}

float GuiManagers::openLevelButton(const Prefs& prefs, Object* button, int mode, int level) {
    // Read before the null check, so the caller gets the best time even when the button does not
    // exist.
    const float best = prefs.getFloat(keys::best(mode, level));
    if (!button) return best;
    setInteractable(button, true);
    show(button->child(kLockChild), false);
    if (Object* caption = button->child(kCaptionChild)) {
        level::setText(caption->get<Text>(), bestTimeCaption(best));
    }
    const int stars = prefs.getInt(keys::starCount(mode, level));
    // A count outside 1 to 3 lights nothing, so a stored 7 reads as no stars rather than three. A
    // count of 2 lights stars 0 and 1.
    const int lit = stars >= 1 && stars <= 3 ? stars : 0;
    if (Object* group = button->child(kStarsChild)) {
        for (int j = 0; j < 3; ++j) {
            Object* star = group->child(static_cast<std::size_t>(j));
            // Unlit stars are shown too, in grey; only closing a button with clearProgress hides
            // them.
            show(star, true);
            level::setImageColor(star, j < lit ? kStarLit : kStarUnlit);
        }
    }
    return best;
}

// Redraws the whole grid from the stored mode and progress. The order counts: everything is closed
// and cleared first, then the full pages are opened, and last the page in progress is shown and
// its buttons set.
void GuiManagers::callinglevelmethod() {
    const int mode = prefs().getInt(keys::kModeSelection);
    // Progress below 0 (a damaged save) counts as none: level 1 is always open.
    const int progress = saved::progress(prefs(), mode);

    // Every button closed, every page cleared (locks back on), every page hidden; then
    // what the progress opens is drawn again.
    hideAllPages();
    for (int k = 0; k < kPages; ++k)
        for (int i = 0; i < kButtonsPerPage; ++i) closeButton(levelButton(k, i), true);

    // The added 1 counts the next playable level. Progress 15 gives 16 / 8 = 2 full pages,
    // progress 10 gives 1, and the limit keeps a progress of 104 or more at 13.
    const int fullPages = std::min((progress + 1) / kButtonsPerPage, kPages);
    looppenl_check = fullPages;
    for (int k = 0; k < fullPages; ++k)
        for (int i = 0; i < kButtonsPerPage; ++i) openButton(k, i, mode);

    // The page of the first level not yet completed; none once every level is.
    if (progress >= kLevels) return;
    // Progress is below 104 here, so the page is at most 103 / 8 = 12.
    const int current = progress / kButtonsPerPage;
    // nextbtn and PREVbtn turn pages starting from this stored number, so it has to match the page
    // shown.
    prefs().setInt(keys::kNextPanel, current);
    show(page(current), true);
    // Passing false keeps the locks drawn earlier; the next loop removes them from the buttons
    // that open.
    for (int i = 0; i < kButtonsPerPage; ++i) closeButton(levelButton(current, i), false);
    // With progress 10 the page is 1 and the last index 10 - 8 = 2, so levels 9, 10 and 11 open.
    // Progress 8 opens just level 9.
    for (int i = 0; i <= progress - kButtonsPerPage * current; ++i) openButton(current, i, mode);
}

void GuiManagers::nextbtn() {
    hideAllPages();
    int np = currentPage();
    // On the last page, 12, the number stays put and the same page is shown again rather than
    // wrapping round.
    if (np <= kPages - 2) ++np;
    prefs().setInt(keys::kNextPanel, np);
    show(page(np), true);
    sound(engine(), &Bgsoundscript::tiresound_soundplayed);
}

void GuiManagers::PREVbtn() {
    hideAllPages();
    int np = currentPage();
    // Page 0 likewise stays where it is.
    if (np >= 1) --np;
    prefs().setInt(keys::kNextPanel, np);
    show(page(np), true);
    sound(engine(), &Bgsoundscript::tiresound_soundplayed);
}

void GuiManagers::lvlSelection(int lvl) {
    // The range test protects the stored level and lvlNumber, neither of which changes for a
    // refused number.
    if (lvl < 1 || lvl > kLevels) {
        log().info("GuiManagers.lvlSelection: no level {}", lvl);
        return;
    }
    sound(engine(), &Bgsoundscript::clicksoundplay);
    // The pick is kept twice: in the preferences, and in the class-wide lvlNumber, which can be
    // read without an instance of the menu.
    prefs().setInt(keys::kTimerCheck, lvl);
    lvlNumber = lvl;
    show(black_bg, true);
    for (int i = 0; i < 4; ++i) show(Guipanels[i], false);
    show(Guipanels[4], true);
    // Hidden separately because the loop above covers only the numbered panels.
    show(modeselected, false);
    logEvent(engine(), "levels", {{"levels", lvlNumber}});
}

}  // namespace lumi
