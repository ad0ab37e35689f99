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
    // --- scene references ---
    Object* Levels = nullptr;  // one child per layout, all hidden until one is shown
    Object* paused = nullptr;
    Object* failed = nullptr;
    Object* completed = nullptr;
    Object* failedimg = nullptr;
    Object* completeimg = nullptr;
    Object* controlgo = nullptr;
    Object* leftgm = nullptr;
    Object* rightgm = nullptr;
    Object* left_control = nullptr;
    Object* right_control = nullptr;
    Object* steeringz = nullptr;
    Object* touchz = nullptr;
    Object* gyroz = nullptr;
    Scrollbar* sunroof_slid = nullptr;   // right-handed layout
    Scrollbar* sunroof_slid2 = nullptr;  // left-handed layout
    Object* Key_Car_start = nullptr;
    Object* seatbel = nullptr;
    Object* Canvas1 = nullptr;
    Object* Canvas2 = nullptr;
    Object* Canvas3 = nullptr;
    Object* arrowActive = nullptr;
    Object* arrowActive2 = nullptr;
    Object* brake1 = nullptr;
    Object* brake2 = nullptr;
    Object* handbrake1 = nullptr;
    Object* handbrake2 = nullptr;
    Object* gearbtn1 = nullptr;
    Object* gearbtn12 = nullptr;
    Object* Timerforward = nullptr;
    Object* timerbackward = nullptr;
    Text* timer = nullptr;               // countdown
    Text* currentpassedtimer = nullptr;  // elapsed time
    Object* loadingpanel = nullptr;
    Object* loadingGO = nullptr;
    Object* blackpanel = nullptr;
    Object* gameplaypanel = nullptr;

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
