/*
 * Runs a level from load to result: created() and started() set the panels, controls, layout and
 * stored keys to their opening state, frame() then advances the clocks and watches for an outcome,
 * and delayed calls take the later steps. The pause state, the outcome and the chosen hand travel
 * through string keys in the prefs, which frame() reads afresh each time. An outcome is acted on
 * once, guarded by decissionbool: an image stands for three seconds, then levelfailed() or
 * levelcomplete() brings the panel. Holding or releasing the brakes skips buttons that are not
 * shown, so its order with showing and hiding the canvases matters. The level number lives in
 * GuiManagers and outlasts the scene reload that starts the next level.
 */
#include "game/level/GameManager.hpp"

#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "game/level/gearChange.hpp"
#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

namespace {
constexpr float kSecondsPerTimeLevel = 40.f;
constexpr int kSeatbeltReward = 200;
// Seconds that loadingGO stands before the scene is changed by the named Home, Menu, Next and
// Restart buttons.
constexpr float kSceneChangeDelay = 4.5f;
// Frames a panel is up before its ads are asked for.
constexpr int kAdFrames = 21;
}  // namespace

// Statics outlive the scene's objects, so they carry over a reload unless put back. created() and
// started() between them reset the same five flags for each level.
void GameManager::resetClassWide() {
    cameranum = 0;
    sunroof = false;
    cashonkro_seatbelt = false;
    keypressed_start = false;
    keypressedonce = false;
}

// Gives each operation its name as a string. The string does not follow a rename of the method, so
// whatever calls by name keeps working only while the string stays.
const OpTable& GameManager::table() {
    using G = GameManager;
    static const OpTable t("GameManager",
                           {
                               op("Key_Car_start_fun_disable", &G::Key_Car_start_fun_disable),
                               op("Key_Car_start_fun", &G::Key_Car_start_fun),
                               op("seatbelt_fun_off", &G::seatbelt_fun_off),
                               op("seatbelt_fun", &G::seatbelt_fun),
                               op("steeringbtn", &G::steeringbtn),
                               op("touchbtn", &G::touchbtn),
                               op("gyrobtn", &G::gyrobtn),
                               op("Leftcontrol", &G::Leftcontrol),
                               op("Rightcontrol", &G::Rightcontrol),
                               op("CameraSwitch", &G::CameraSwitch),
                               op("Controlbtn", &G::Controlbtn),
                               op("Close_controlbtn", &G::Close_controlbtn),
                               op("canvucoff", &G::canvucoff),
                               op("WatchfreeCashSkipLevel", &G::WatchfreeCashSkipLevel),
                               op("ResumeBTN", &G::ResumeBTN),
                               op("RestartBTN", &G::RestartBTN),
                               op("MenuBTN", &G::MenuBTN),
                               op("NextBTN", &G::NextBTN),
                               op("GameManagerButtons", &G::GameManagerButtons),
                               op("canvucc", &G::canvucc),
                               op("latesstart", &G::latesstart),
                               op("bannershownz", &G::bannershownz),
                               op("seatbeltoff", &G::seatbeltoff),
                               op("handbrakeoff", &G::handbrakeoff),
                               op("levelfailed", &G::levelfailed),
                               op("levelcomplete", &G::levelcomplete),
                               op("menusscene", &G::menusscene),
                               op("resetthisscene", &G::resetthisscene),
                               op("sounofff", &G::sounofff),
                               op("sounofffz", &G::sounofffz),
                           });
    return t;
}

std::string GameManager::formatClock(float seconds) {
    // A countdown steps past zero on its last frame, and a negative time would give a negative
    // minute.
    const float t = std::max(0.f, seconds);
    int minutes = static_cast<int>(std::floor(t / 60.f));
    // Halves go to even, as the game's clocks always rounded.
    int secs = static_cast<int>(std::nearbyint(std::fmod(t, 60.f)));
    // Rounding can lift the seconds to a full minute, which has to be carried: 119.7 s splits into
    // 1 and 59.7, rounds to 1 and 60, and comes out as 02:00.
    if (secs == 60) {
        secs = 0;
        ++minutes;
    }
    // Spelt out by hand: the clocks are set every frame.
    std::string out;
    for (int part : {minutes, secs}) {
        // The string is empty only before the minutes, so the colon lands between the two parts.
        // Minutes are not capped: 6000 s reads 100:00.
        if (!out.empty()) out += ':';
        if (part < 10) out += '0';
        out += std::to_string(part);
    }
    return out;
}

// Modes 2, 3 and 4 play their first 100, 50 or 75 levels backwards through the layouts and go
// forwards from there. In mode 2, level 1 gives 99, level 100 gives 0 and level 101 gives 100.
int GameManager::layoutIndex(int mode, int level, int layoutCount) {
    int k = -1;
    switch (mode) {
        case 1:
            k = level - 1;
            break;
        case 2:
            k = level <= 100 ? 100 - level : level - 1;
            break;
        case 3:
            k = level <= 50 ? 50 - level : level - 1;
            break;
        case 4:
            k = level <= 75 ? 75 - level : level - 1;
            break;
        default:
            return -1;
    }
    // Guards the modulo below against a division by zero when the scene has no layouts.
    if (layoutCount <= 0) return -1;
    // Adding the count before the second modulo keeps a negative k in range. With 30 layouts, 99
    // becomes 9; level 0 of mode 1 gives -1, which becomes 29.
    return ((k % layoutCount) + layoutCount) % layoutCount;
}

// Inverts layoutIndex() by trying levels in order. In modes 1 to 4 the first layoutCount levels
// reach each layout exactly once, so the search need not go further.
int GameManager::levelPlaying(int mode, int layout, int layoutCount) {
    for (int level = 1; level <= layoutCount; ++level)
        if (layoutIndex(mode, level, layoutCount) == layout) return level;
    return 0;
}

float GameManager::timeModeClock(int level) {
    // Higher levels get more time: level 3 has 120 s, level 10 has 400 s.
    return static_cast<float>(level) * kSecondsPerTimeLevel;
}

// --- lifecycle ---

void GameManager::created() {
    Prefs& p = prefs();
    level::show(loadingpanel, true);
    level::show(loadingGO, false);
    keypressed_start = false;
    keypressedonce = false;
    level::show(blackpanel, true);
    level::show(gameplaypanel, false);
    keystarton = true;
    level::show(Key_Car_start, true);
    // LevelAutopilot takes a "yes" here as a decided level, so the last attempt's value must not
    // stay.
    p.setString(keys::kFailedDueToTime, keys::kNo);

    // Mode 3 is the one that counts down, so it alone needs totalTime set from the level; the
    // other three show the elapsed time.
    const int m = level::mode(p);
    if (m == 1 || m == 2 || m == 4) {
        level::show(Timerforward, true);
        level::show(timerbackward, false);
    } else if (m == 3) {
        totalTime = timeModeClock(GuiManagers::lvlNumber);
        level::show(Timerforward, false);
        level::show(timerbackward, true);
    }

    totalTime_count = 0.f;
    level::show(seatbel, true);
    cashonkro_seatbelt = false;
    level::show(arrowActive, false);
    level::show(arrowActive2, false);
    p.setString(keys::kPausedGame, keys::kNo);
    // The overlays stay away until canvucc() brings them back three seconds later.
    showOverlays(false);

    const std::string scheme = p.getString(keys::kControlCheck);
    if (scheme == "leftright") {
        selectScheme(touchz);
    } else if (scheme == "tilt") {
        selectScheme(gyroz);
    } else {
        // An absent or unknown scheme is replaced in the prefs too, so that the stored value and
        // the highlighted button agree.
        p.setString(keys::kControlCheck, "steeringz");
        selectScheme(steeringz);
    }

    sunroofboocheck = false;
    cameranum = 0;
    decissionbool = true;
    // A "failed" or "completed" left over from the previous attempt would make the first frame()
    // run the end sequence again.
    p.setString(keys::kOutcome, keys::kNo);
    clock().setTimeScale(1.f);
    callLater(&GameManager::canvucc, 3.f);

    if (Levels) {
        const int k =
            layoutIndex(m, GuiManagers::lvlNumber, static_cast<int>(Levels->childCount()));
        // The index is -1 for a mode without layouts or an empty Levels, and must be tested before
        // the cast to an unsigned type.
        if (k >= 0) Levels->child(static_cast<std::size_t>(k))->setShown(true);
    }

    // Only "left" is the mirrored layout; anything else (absent or damaged) is the default.
    if (p.getString(keys::kLeftRightCheck) != "left") p.setString(keys::kLeftRightCheck, "right");
    selectHandedness(p.getString(keys::kLeftRightCheck) == "left");

    for (Object* b : {brake1, brake2})
        if (b && b->shown()) level::setHeld(b, false);
    // The belt prompt goes away by itself after 15 s, without the reward that seatbelt_fun_off()
    // gives.
    callLater(&GameManager::seatbeltoff, 15.f);
    // One second after canvucc() shows the overlays, because releaseHandbrakes() passes over
    // buttons that are not shown.
    callLater(&GameManager::handbrakeoff, 4.f);
}

void GameManager::started() {
    callLater(&GameManager::latesstart, 5.f);
    // Neither clock advances until latesstart() clears this, so the first five seconds cost the
    // player nothing.
    latee_time = true;
    // Cash earned within the level is counted from zero; the seatbelt reward is added to this same
    // key.
    prefs().setInt(keys::kCurrentCash, 0);
    sunroof = false;
    showGearLevers(false);
    callLater(&GameManager::bannershownz, 4.f);
    level::ads(engine(), &AdsManager::hideBannerMedium);
    level::ads(engine(), &AdsManager::hideBannertopLeft);
}

void GameManager::frame() {
    Prefs& p = prefs();
    const int m = level::mode(p);
    const std::string pausedState = p.getString(keys::kPausedGame);
    // Repeated each frame while the state is done, so a brake button that comes on show during
    // that time is held as well.
    if (pausedState == keys::kDone) holdBrakes(true);

    // The state was read at the top of the frame, so an outcome or pause set further on stops the
    // clocks from the next frame.
    if (pausedState == keys::kNo && !latee_time) {
        const float dt = deltaTime();
        if (m == 3) {
            totalTime -= dt;
            UpdateLevelTimer(totalTime);
        }
        // Mode 3 counts up as well as down: levelcomplete() records the elapsed time in that mode
        // too.
        if (m >= 1 && m <= 4) {
            totalTime_count += dt;
            UpdateLevelTimercount(totalTime_count);
        }
    }

    // The arrows point the way until gearChange reports its updone; testing arrowActive first
    // avoids hiding them again once it is gone.
    if (gearChange::updone && arrowActive) {
        level::show(arrowActive, false);
        level::show(arrowActive2, false);
    }

    const std::string hand = p.getString(keys::kLeftRightCheck);
    // Only the slider of the chosen hand is read. With any other stored value there is no slider,
    // and the sunroof flag keeps its last state.
    Scrollbar* roof = hand == "right" ? sunroof_slid : hand == "left" ? sunroof_slid2 : nullptr;
    if (roof) {
        // sunroofboocheck remembers the last state, so the shared flag is written only on a
        // change: moving from 0 to 0.3 sets it, 0.3 to 0.6 writes nothing, and a return to 0
        // clears it.
        if (roof->value() == 0.f && sunroofboocheck) {
            sunroofboocheck = false;
            sunroof = false;
        } else if (roof->value() > 0.f && !sunroofboocheck) {
            sunroofboocheck = true;
            sunroof = true;
        }
    }

    const std::string outcome = p.getString(keys::kOutcome);
    // Cleared by whichever branch runs, so the sounds, images and delayed call happen once
    // although the outcome key keeps its value.
    if (decissionbool) {
        const bool hurdle = outcome == "failed";
        // The brakes go on before the controls are put away: hidden buttons are left alone.
        if (hurdle || (totalTime <= 0.f && m == 3)) {
            level::sound(engine(), &Bgsoundscript::failedsound_initialplayed);
            holdBrakes(true);
            level::show(Canvas1, false);
            level::show(Canvas2, false);
            // A timeout leaves the outcome key untouched, so "yes" here is what tells
            // LevelAutopilot that time ran out; "hurdle" marks a reported failure.
            p.setString(keys::kFailedDueToTime, hurdle ? "hurdle" : "yes");
            decissionbool = false;
            level::show(failedimg, true);
            callLater(&GameManager::levelfailed, 3.f);
            p.setString(keys::kPausedGame, keys::kDone);
        } else if (outcome == "completed") {
            level::sound(engine(), &Bgsoundscript::completedsound_initialplayed);
            // Stops the elapsed clock now, so the three seconds before levelcomplete() are not
            // added to the time it records.
            p.setString(keys::kPausedGame, keys::kDone);
            holdBrakes(true);
            level::show(Canvas1, false);
            level::show(Canvas2, false);
            level::show(completeimg, true);
            decissionbool = false;
            callLater(&GameManager::levelcomplete, 3.f);
        }
    }
    // Outside the decissionbool test on purpose of keeping the brakes on in every later frame, not
    // just the one that decided the level.
    if (outcome == "failed" || outcome == "completed") holdBrakes(true);
}

void GameManager::UpdateLevelTimer(float seconds) {
    if (timer) level::setText(timer, formatClock(seconds));
}

void GameManager::UpdateLevelTimercount(float seconds) {
    if (currentpassedtimer) level::setText(currentpassedtimer, formatClock(seconds));
}

// --- buttons ---

void GameManager::Key_Car_start_fun_disable() {
    level::sound(engine(), &Bgsoundscript::keysoundplayed);
    keypressed_start = true;
    keypressedonce = true;
    level::show(blackpanel, false);
    level::show(gameplaypanel, true);
    level::show(arrowActive, true);
    level::show(arrowActive2, true);
    level::show(Key_Car_start, false);
    showGearLevers(true);
}

// Brings back only the prompt and hides the arrows; the key flags, the gear levers and the panels
// stay as they are.
void GameManager::Key_Car_start_fun() {
    level::sound(engine(), &Bgsoundscript::keysoundplayed);
    level::show(arrowActive, false);
    level::show(arrowActive2, false);
    level::show(Key_Car_start, true);
}

void GameManager::seatbelt_fun_off() {
    // keystarton lets the 200 be paid once per level; fastening again still gives the sounds and
    // the coin burst.
    if (keystarton) {
        saved::addCash(prefs(), keys::kCurrentCash, kSeatbeltReward);
        keystarton = false;
    }
    // Instatiatecashseatbelt picks this flag up in its next frame and clears it.
    cashonkro_seatbelt = true;
    level::show(seatbel, false);
    level::sound(engine(), &Bgsoundscript::coin_played);
    // sounofff() and sounofffz() chain on from here, giving three coin sounds at 0, 0.2 and 0.4 s.
    callLater(&GameManager::sounofff, 0.2f);
}

void GameManager::sounofff() {
    level::sound(engine(), &Bgsoundscript::coin_played);
    callLater(&GameManager::sounofffz, 0.2f);
}

void GameManager::sounofffz() {
    level::sound(engine(), &Bgsoundscript::coin_played);
}

void GameManager::seatbelt_fun() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(seatbel, true);
}

// Recolours all three buttons, so the one chosen before loses its highlight. The stored scheme is
// not touched here.
void GameManager::selectScheme(Object* chosen) {
    for (Object* b : {steeringz, touchz, gyroz})
        level::setImageColor(b, level::optionColor(b == chosen));
}

void GameManager::steeringbtn() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    selectScheme(steeringz);
}

void GameManager::touchbtn() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    selectScheme(touchz);
}

void GameManager::gyrobtn() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    selectScheme(gyroz);
}

// Changes only what is seen. The stored key must be set to the same hand by the caller, because
// frame() chooses the sunroof slider from that key.
void GameManager::selectHandedness(bool left) {
    level::setImageColor(left_control, level::optionColor(left));
    level::setImageColor(right_control, level::optionColor(!left));
    level::show(leftgm, left);
    level::show(rightgm, !left);
}

void GameManager::Leftcontrol() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    prefs().setString(keys::kLeftRightCheck, "left");
    selectHandedness(true);
}

void GameManager::Rightcontrol() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    prefs().setString(keys::kLeftRightCheck, "right");
    selectHandedness(false);
}

void GameManager::CameraSwitch() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    // Steps through 0, 1, 2 and back to 0; a value above 2 also returns to 0.
    cameranum = cameranum >= 2 ? 0 : cameranum + 1;
}

void GameManager::Controlbtn() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(controlgo, true);
    level::ads(engine(), &AdsManager::ShowPrimarySecondary);
}

void GameManager::Close_controlbtn() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(controlgo, false);
}

void GameManager::canvucoff() {
    showOverlays(false);
}

void GameManager::WatchfreeCashSkipLevel() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    prefs().setInt(keys::kFreeCash, keys::kHandled);
}

void GameManager::ResumeBTN() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(paused, false);
    holdBrakes(false);
}

void GameManager::RestartBTN() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    engine().loadScene(engine().activeSceneName());
}

void GameManager::MenuBTN() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    engine().loadScene("MainMenu");
}

void GameManager::NextBTN() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    prefs().setInt(keys::kCompleteNext, keys::kRaised);
    engine().loadScene("MainMenu");
}

// One operation serves several buttons, told apart by name. A name that matches none of the tests
// does nothing.
void GameManager::GameManagerButtons(const std::string& name) {
    Prefs& p = prefs();
    if (name == "Home" || name == "Menu") {
        clock().setTimeScale(1.f);
        level::show(loadingGO, true);
        level::sound(engine(), &Bgsoundscript::clicksoundplay);
        callLater(&GameManager::menusscene, kSceneChangeDelay);
        level::ads(engine(), &AdsManager::ShowPrimarySecondary);
    }
    if (name == "horn") level::sound(engine(), &Bgsoundscript::carhornplayed);
    if (name == "Pause") {
        level::sound(engine(), &Bgsoundscript::clicksoundplay);
        holdBrakes(true);
        // The pause works through this key: frame() stops the clocks and holds the brakes while it
        // reads done. The time scale is left as it is.
        p.setString(keys::kPausedGame, keys::kDone);
        level::show(Canvas1, false);
        level::show(Canvas2, false);
        level::show(paused, true);
        startRoutine(pausedads());
    }
    if (name == "Resume") {
        clock().setTimeScale(1.f);
        level::sound(engine(), &Bgsoundscript::clicksoundplay);
        // Has to change before play goes on, or the next frame() would see the pause and hold the
        // brakes again.
        p.setString(keys::kPausedGame, keys::kNo);
        // The pause hid the controls: show them first, so their brakes can be let go.
        showOverlays(true);
        holdBrakes(false);
        level::show(paused, false);
        level::ads(engine(), &AdsManager::hideBannertopLeft);
        level::ads(engine(), &AdsManager::hideBannerMedium);
    }
    if (name == "Next") {
        clock().setTimeScale(1.f);
        level::sound(engine(), &Bgsoundscript::clicksoundplay);
        p.setInt(keys::kCompleteNext, keys::kRaised);
        level::show(loadingGO, true);
        // The same scene is loaded again, and created() takes its layout and countdown from this
        // number: after level 4 it prepares level 5.
        GuiManagers::lvlNumber += 1;
        p.setInt(keys::kTimerCheck, GuiManagers::lvlNumber);
        callLater(&GameManager::resetthisscene, kSceneChangeDelay);
        level::ads(engine(), &AdsManager::ShowPrimarySecondary);
    }
    if (name == "Restart") {
        clock().setTimeScale(1.f);
        level::sound(engine(), &Bgsoundscript::clicksoundplay);
        level::show(loadingGO, true);
        callLater(&GameManager::resetthisscene, kSceneChangeDelay);
        level::ads(engine(), &AdsManager::ShowPrimarySecondary);
    }
}

// --- delayed calls ---

void GameManager::canvucc() {
    showOverlays(true);
}

void GameManager::latesstart() {
    latee_time = false;
}

void GameManager::bannershownz() {
    level::ads(engine(), &AdsManager::showBannerTopRight);
}

void GameManager::seatbeltoff() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(seatbel, false);
}

void GameManager::handbrakeoff() {
    releaseHandbrakes();
}

// Runs three seconds after the failure was seen and swaps the image for the panel. No time, cash
// or progress is stored.
void GameManager::levelfailed() {
    level::sound(engine(), &Bgsoundscript::failedsound_secondplayed);
    startRoutine(failedads());
    level::show(failedimg, false);
    level::show(failed, true);
}

void GameManager::levelcomplete() {
    Prefs& p = prefs();
    level::sound(engine(), &Bgsoundscript::completedsound_secondplayed);
    const int m = level::mode(p);
    p.setFloat(keys::best(m, level::filedLevel(p)), totalTime_count);
    // "best" holds the latest time; the completion panel also shows the quickest one.
    const std::string fastest = keys::fastest(m, level::filedLevel(p));
    // The has() test makes a first completion count whatever a missing key reads as. With 52 s
    // stored, a run of 48 s replaces it, while one of 60 s changes only "best".
    if (!p.has(fastest) || totalTime_count < p.getFloat(fastest))
        p.setFloat(fastest, totalTime_count);
    startRoutine(completedads());
    // Paid at each completion, replays included.
    saved::addCash(p, keys::kTotalCash, kCompletionBonus);
    // Progress only moves up: finishing level 3 again with progress at 7 leaves 7.
    if (GuiManagers::lvlNumber > saved::progress(p, m))
        p.setInt(keys::levels(m), GuiManagers::lvlNumber);
    level::show(completeimg, false);
    level::show(completed, true);
}

void GameManager::menusscene() {
    clock().setTimeScale(1.f);
    engine().loadScene("MainMenu");
}

void GameManager::resetthisscene() {
    clock().setTimeScale(1.f);
    engine().loadScene(engine().activeSceneName());
}

// --- helpers ---

Routine GameManager::completedads() {
    for (int i = 0; i < kAdFrames; ++i) co_await seconds(0.0);
    level::ads(engine(), &AdsManager::showBannerTopLeft);
    level::ads(engine(), &AdsManager::showBannerMediums);
}

Routine GameManager::failedads() {
    for (int i = 0; i < kAdFrames; ++i) co_await seconds(0.0);
    level::ads(engine(), &AdsManager::showBannerTopLeft);
    level::ads(engine(), &AdsManager::showBannerMediums);
}

Routine GameManager::pausedads() {
    // The interstitial comes with the banners, 21 frames after the pause.
    for (int i = 0; i < kAdFrames; ++i) co_await seconds(0.0);
    level::ads(engine(), &AdsManager::ShowPrimarySecondary);
    level::ads(engine(), &AdsManager::showBannerTopLeft);
    level::ads(engine(), &AdsManager::showBannerMediums);
}

// Absent and hidden buttons are skipped, so hold before hiding the canvases and release after
// showing them.
void GameManager::holdBrakes(bool held) {
    for (Object* b : {handbrake1, handbrake2, brake1, brake2})
        if (b && b->shown()) level::setHeld(b, held);
}

// Leaves the two foot brakes alone, unlike holdBrakes(false).
void GameManager::releaseHandbrakes() {
    for (Object* b : {handbrake1, handbrake2})
        if (b && b->shown()) level::setHeld(b, false);
}

void GameManager::showOverlays(bool shown) {
    level::show(Canvas1, shown);
    level::show(Canvas2, shown);
    level::show(Canvas3, shown);
}

void GameManager::showGearLevers(bool shown) {
    level::show(gearbtn1, shown);
    level::show(gearbtn12, shown);
}

}  // namespace lumi
