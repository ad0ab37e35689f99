#pragma once

#include <string>

#include "engine/routine.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace lumi {

// The one controller of the level scene: prepares the level at load, runs the clocks,
// turns the reported outcome into the failure or completion sequence, records a
// completion, and answers every button of the level's interface.
class GameManager : public Cloneable<GameManager, Script> {
public:
    static constexpr int kCompletionBonus = 500;  // added to "totalCash" at completion

    // --- scene references ---
    Ref<Object> Levels;  // one child per layout, all hidden until one is shown
    Ref<Object> paused;
    Ref<Object> failed;
    Ref<Object> completed;
    Ref<Object> failedimg;
    Ref<Object> completeimg;
    Ref<Object> controlgo;
    Ref<Object> leftgm;
    Ref<Object> rightgm;
    Ref<Object> left_control;
    Ref<Object> right_control;
    Ref<Object> steeringz;
    Ref<Object> touchz;
    Ref<Object> gyroz;
    Ref<Scrollbar> sunroof_slid;   // right-handed layout
    Ref<Scrollbar> sunroof_slid2;  // left-handed layout
    Ref<Object> Key_Car_start;
    Ref<Object> seatbel;
    Ref<Object> Canvas1;
    Ref<Object> Canvas2;
    Ref<Object> Canvas3;
    Ref<Object> arrowActive;
    Ref<Object> arrowActive2;
    Ref<Object> brake1;
    Ref<Object> brake2;
    Ref<Object> handbrake1;
    Ref<Object> handbrake2;
    Ref<Object> gearbtn1;
    Ref<Object> gearbtn12;
    Ref<Object> Timerforward;
    Ref<Object> timerbackward;
    Ref<Text> timer;               // countdown
    Ref<Text> currentpassedtimer;  // elapsed time
    Ref<Object> loadingpanel;
    Ref<Object> loadingGO;
    Ref<Object> blackpanel;
    Ref<Object> gameplaypanel;

    // --- level state ---
    float totalTime = 120.f;       // remaining seconds (Time mode: level × 40)
    float totalTime_count = 0.f;   // elapsed seconds
    bool latee_time = true;        // the clock is held for the first 5 s
    bool decissionbool = true;     // the outcome is still open
    bool keystarton = true;        // the seatbelt reward is still due
    bool sunroofboocheck = false;  // last sunroof state reported

    // --- class-wide flags ---
    static inline int cameranum = 0;
    static inline bool sunroof = false;
    static inline bool cashonkro_seatbelt = false;
    static inline bool keypressed_start = false;
    static inline bool keypressedonce = false;
    static void resetClassWide();

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Seconds as "mm:ss": seconds rounded half to even, 59.6 s reads 01:00. A negative
    // time (the last frame of a countdown) reads 00:00.
    static std::string formatClock(float seconds);
    // The layout child shown for `level` in `mode`; -1 when the mode shows none. With fewer
    // layouts than levels, an index past the end wraps onto an existing layout.
    static int layoutIndex(int mode, int level, int layoutCount);
    // The level of `mode` that plays `layout` (the first, should several); 0 when none does.
    static int levelPlaying(int mode, int layout, int layoutCount);
    // Time mode's countdown for `level`, seconds.
    static float timeModeClock(int level);

    // --- buttons ---
    void Key_Car_start_fun_disable();
    void Key_Car_start_fun();
    void seatbelt_fun_off();
    void seatbelt_fun();
    void steeringbtn();
    void touchbtn();
    void gyrobtn();
    void Leftcontrol();
    void Rightcontrol();
    void CameraSwitch();
    void Controlbtn();
    void Close_controlbtn();
    void canvucoff();
    void WatchfreeCashSkipLevel();
    void ResumeBTN();
    void RestartBTN();
    void MenuBTN();
    void NextBTN();
    void GameManagerButtons(const std::string& name);

    // --- delayed calls ---
    void canvucc();
    void latesstart();
    void bannershownz();
    void seatbeltoff();
    void handbrakeoff();
    void levelfailed();
    void levelcomplete();
    void menusscene();
    void resetthisscene();
    void sounofff();
    void sounofffz();

    void UpdateLevelTimer(float seconds);
    void UpdateLevelTimercount(float seconds);

protected:
    void created() override;
    void started() override;
    void frame() override;

private:
    Routine completedads();
    Routine failedads();
    Routine pausedads();
    // Holds (or releases) every shown brake and handbrake button.
    void holdBrakes(bool held);
    void releaseHandbrakes();
    void selectScheme(Object* chosen);
    void selectHandedness(bool left);
    void showOverlays(bool shown);
    void showGearLevers(bool shown);
};

}  // namespace lumi
