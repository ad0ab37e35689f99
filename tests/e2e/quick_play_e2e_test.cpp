#include <filesystem>

#include "e2e/e2e_support.hpp"
#include "engine/image_io.hpp"

namespace lumi::e2e {
namespace {

class QuickPlay : public E2eTest {};

// The main menu's "Quick play" to the quick-play screen and back by its own exit; then a
// mode and a level there, the main menu's garage with that level, the level, a screenshot
// from its pause panel, and home.
TEST_F(QuickPlay, FromTheMainMenuToALevelAndBack) {
    const auto script = writeScript("quick.txt", R"(wait-frames 2
click Dialogs/Privacy/Box/Accept
click Canvas/Home/Buttons/QuickPlay
wait-until-scene ModeSelection 2
wait-frames 2
click Canvas/Home/Buttons/Back
wait-until-scene MainMenu 5
wait-frames 2
click Canvas/Home/Buttons/QuickPlay
wait-until-scene ModeSelection 2
wait-frames 2
click Canvas/Home/Buttons/Modes
expect-shown Canvas/Modes true
click Canvas/Modes/ModeHARD
wait-frames 2
expect-pref modeselectionz 2
expect-shown Canvas/Levels/LevelsPanel/Page0 true
expect-shown Canvas/Levels/LevelsPanel/Page0/Level0/Lock false
expect-shown Canvas/Levels/LevelsPanel/Page0/Level1/Lock true
click Canvas/Levels/LevelsPanel/Page0/Level0
wait-until-scene MainMenu 2
wait-frames 2
expect-pref garagego 0
expect-pref timercheckex 1
expect-shown Canvas/Garage true
expect-text Canvas/Garage/Level "LEVEL : 1"
click Canvas/Garage/CarSelect/Play
wait-until-scene GamePlay 5
# the play button's interstitial, closed as a player would
expect-ad interstitial primary
ads-finish complete
wait-seconds 6
click Canvas2/PauseButton
click Panels/paused/Box/Card/Screenshot
wait-frames 2
expect-shown CaptureFeedback/Toast true
expect-text CaptureFeedback/Toast/Text "Saved screen_1920x1080_0.png"
click Panels/paused/Box/Card/Home
wait-until-scene MainMenu 10
wait-frames 2
expect-shown Canvas/Home true
)");
    const auto r = runGame("--headless --quiet --scene MainMenu " + dataArgs() + " --script '" +
                           script.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto shot = readImage(dir_ / "data" / "screenshots" / "screen_1920x1080_0.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 1920);
    EXPECT_EQ(shot->height, 1080);
}

}  // namespace
}  // namespace lumi::e2e
