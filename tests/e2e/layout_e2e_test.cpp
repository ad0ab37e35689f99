// Every scene and panel of the game at five window shapes: nothing a player can press is cut
// off by the window's edge or lies over another control. And the back key leaves each menu
// panel one step back, as a phone's back button does.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "e2e/e2e_support.hpp"

namespace lumi::e2e {
namespace {

// The main menu with its dialogs and the garage's shop, the quick-play screen, then a level
// with its prompts, driving controls and panels: each step ends in a check of the layout,
// once its panels have popped in.
const char* const kWalk[] = {
    // the main menu, its dialogs and the garage's shop
    "wait-frames 3",  // the privacy notice
    "click Dialogs/Privacy/Box/Accept",
    "click Canvas/TopBar/SettingsButton",
    "key escape\nclick Canvas/Home/SoundSettings",
    "key escape\nclick Canvas/Home/Buttons/Share",
    "key escape\nclick Canvas/Home/Buttons/Exit",
    "ads-finish complete\nkey escape\nclick Canvas/Home/LuckyWheel",  // the exit's interstitial
    "key escape\nclick Canvas/TopBar/Wallet/Add",
    "key escape\nclick Canvas/Home/Daily",
    "click Dialogs/Daily/Panel/Box/Claim",
    "key escape",  // the claim's panel, back on the claimed day
    "key escape\nclick Canvas/Home/Buttons/Play",
    "click Canvas/Modes/ModeEASY",
    "click Canvas/Levels/LevelsPanel/Page0/Level0",
    "click Canvas/Garage/CarSelect/Next",  // a car not owned yet
    "click Canvas/Garage/CarSelect/Buy",   // not enough cash
    "key escape\nclick Canvas/Garage/CarSelect/Prev\nclick Canvas/Garage/CarSelect/Customise",
    "click Canvas/Garage/Customise/Shop/Tabs/Tab1",
    "click Canvas/Garage/Customise/Shop/Tabs/Tab2",
    "click Canvas/Garage/Customise/Shop/Tabs/Tab3",
    "click Canvas/Garage/Customise/Shop/TUNING/Flag",
    // the quick-play screen
    "key escape\nload-scene ModeSelection",
    "click Canvas/Home/Buttons/FreeCash",
    "key escape\nclick Canvas/Home/Buttons/Modes",
    "click Canvas/Modes/ModeEASY",
    // a level: its prompts, the driving controls, its panels
    "set-pref int modeselectionz 1\nset-pref int carUnlocked_Permanent 0\n"
    "play-level 1\nwait-seconds 3.2",
    "click Prompts/seatbel/SeatbeltButton",
    "click Prompts/Key_Car_start/Box/Card/KeyButton\nwait-seconds 2.3",
    "key o",                                                       // the control options
    "ads-finish complete\nkey escape\nclick Canvas2/PauseButton",  // the options' interstitial
    // the pause's interstitial
    "ads-finish complete\nclick Panels/paused/Box/Card/Resume\ncall GameManager levelfailed\n"
    "wait-frames 60",
    "play-level 1\nwait-seconds 3.2\ncall GameManager levelcomplete\nwait-frames 60",
    "click Panels/completed/Box/Card/Share",
};

struct Shape {
    int width, height;
};

// Runs `script` from the main menu, past the splash and the loading screen.
class FromTheMenu : public E2eTest {
protected:
    RunResult fromMenu(const std::string& name, const std::string& script,
                       const std::string& extra = "") {
        const auto path = writeScript(name, script);
        return runGame("--headless --quiet --scene MainMenu " + dataArgs() + " --script '" +
                       path.string() + "' " + extra);
    }
};

class LayoutAtEveryShape : public FromTheMenu, public ::testing::WithParamInterface<Shape> {};

TEST_P(LayoutAtEveryShape, EveryScreenFitsTheWindowWithoutOverlaps) {
    const Shape s = GetParam();
    std::string script;
    for (const char* step : kWalk)
        script += fmt::format("{}\nwait-frames 30\ncheck-layout\n", step);
    script += "expect-shown Panels/completed true\n";  // the walk went all the way
    const auto r =
        fromMenu("walk.txt", script, fmt::format("--width {} --height {}", s.width, s.height));
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// 4:3, 16:9 at its largest, 21:9, and two portraits (9:16 and 3:4) at their smallest.
INSTANTIATE_TEST_SUITE_P(Shapes, LayoutAtEveryShape,
                         ::testing::Values(Shape{800, 600}, Shape{3840, 2160}, Shape{2560, 1080},
                                           Shape{720, 1280}, Shape{600, 800}),
                         [](const auto& info) {
                             return fmt::format("{}x{}", info.param.width, info.param.height);
                         });

TEST_F(FromTheMenu, BackKeyLeavesEachMenuPanelOneStepBack) {
    struct Step {
        const char* open;     // script lines that open the panel
        const char* panel;    // shown until the back key
        const char* landsOn;  // shown after it
    };
    // In order: each row starts where the one before it landed.
    const Step steps[] = {
        {"click Canvas/TopBar/SettingsButton", "Dialogs/Settings", "Canvas/Home"},
        {"click Canvas/Home/SoundSettings", "Dialogs/Sound", "Canvas/Home"},
        {"click Canvas/Home/Buttons/Share", "Dialogs/Share/Panel", "Canvas/Home"},
        {"click Canvas/Home/LuckyWheel", "WheelHud", "Canvas/Home"},
        {"click Canvas/TopBar/Wallet/Add", "Dialogs/Cash", "Canvas/Home"},
        {"click Canvas/Home/Daily", "Dialogs/Daily/Panel", "Canvas/Home"},
        {"click Canvas/Home/Buttons/Play", "Canvas/Modes", "Canvas/Home"},
        {"click Canvas/Home/Buttons/Play\nclick Canvas/Modes/ModeEASY", "Canvas/Levels",
         "Canvas/Modes"},
        {"click Canvas/Modes/ModeEASY\nclick Canvas/Levels/LevelsPanel/Page0/Level0",
         "Canvas/Garage", "Canvas/Levels"},
        // leaving the garage showed an interstitial: closed first
        {"ads-finish complete\nclick Canvas/Levels/LevelsPanel/Page0/Level0\n"
         "click Canvas/Garage/CarSelect/Customise",
         "Canvas/Garage/Customise", "Canvas/Garage/CarSelect"},
        {"click Canvas/Garage/CarSelect/Customise\nclick Canvas/Garage/Customise/Shop/Tabs/Tab3\n"
         "click Canvas/Garage/Customise/Shop/TUNING/Flag",
         "Dialogs/FlagPicker", "Canvas/Garage/Customise"},
        {"click Canvas/Garage/Customise/Back\nclick Canvas/Garage/CarSelect/Next\n"
         "click Canvas/Garage/CarSelect/Buy",
         "Canvas/Garage/BuyPanel", "Canvas/Garage/CarSelect"},
        {"load-scene ModeSelection\nwait-frames 2\nclick Canvas/Home/Buttons/Modes", "Canvas/Modes",
         "Canvas/Home"},
        {"click Canvas/Home/Buttons/Modes\nclick Canvas/Modes/ModeEASY", "Canvas/Levels",
         "Canvas/Modes"},
        {"key escape\nwait-frames 2\nclick Canvas/Home/Buttons/FreeCash", "Dialogs/BuyPanel",
         "Canvas/Home"},
    };
    std::string script = "wait-frames 3\nclick Dialogs/Privacy/Box/Accept\nwait-frames 2\n";
    for (const Step& s : steps) {
        script += fmt::format(
            "{}\nwait-frames 2\nexpect-shown {} true\nkey escape\nwait-frames 2\n"
            "expect-shown {} false\nexpect-shown {} true\n",
            s.open, s.panel, s.panel, s.landsOn);
    }
    const auto r = fromMenu("back.txt", script);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
}  // namespace lumi::e2e
