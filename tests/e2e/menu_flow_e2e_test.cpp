/*
 * Takes the game from its splash through the menus, the garage and a level, then launches it again
 * to check that what one run stored is what the next one shows. Each play() is one launch, and
 * launches within a test share the data folder, which is how progress, cash and cars carry over.
 * Scripts check the live screens and can write scene and preference dumps, which dump() loads and
 * find() searches, so that C++ code can compare values that aren't known beforehand. Other tests
 * cover leaving the game and starting it with a broken settings file.
 */
#include <nlohmann/json.hpp>

#include "e2e/e2e_support.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/menu/walletcash.hpp"

namespace lumi::e2e {
namespace {

class MenuFlow : public E2eTest {
protected:
    // The real start-up: no --scene, so the game begins at its splash.
    RunResult play(const std::string& name, const std::string& script) {
        const auto path = writeScript(name, script);
        // With no --scene a script has to wait for MainMenu before it clicks anything. The splash
        // (3 s) and the loading bar (about 11 s) take some 14 s, hence the limit of 17 in the
        // scripts that wait for both at once.
        return runGame("--headless --quiet " + dataArgs() + " --script '" + path.string() + "'");
    }
    // An object of a dump-scene file by its path.
    static const nlohmann::json* find(const nlohmann::json& node, const std::string& path) {
        // The search is depth first and returns the first match. The result points into `node`, so
        // the dump has to stay in a named variable while it is used. A discarded dump contains no
        // keys and gives nullptr.
        if (node.contains("path") && node["path"] == path) return &node;
        for (const char* key : {"objects", "children"}) {
            if (!node.contains(key)) continue;
            for (const auto& c : node[key])
                if (const auto* found = find(c, path)) return found;
        }
        return nullptr;
    }
    // Reads from the test's own folder, where the scripts put their dumps; the game's files lie in
    // its "data" subfolder. A file that can't be parsed gives a discarded value, not an exception.
    nlohmann::json dump(const std::string& name) const {
        std::ifstream in(dir_ / name);
        return nlohmann::json::parse(in, nullptr, false);
    }
    static std::string levelButton(int level) {
        // Levels count from 1, pages and buttons from 0, with eight buttons to a page: level 8 is
        // Page0/Level7 and level 9 is Page1/Level0.
        return "Canvas/Levels/LevelsPanel/Page" + std::to_string((level - 1) / 8) + "/Level" +
               std::to_string((level - 1) % 8);
    }
};

// Start-up, the menus and the garage, as far as the level's loading.
constexpr const char* kToTheLevel = R"(# splash, 3 s, then the loading bar (about 11 s)
wait-until-scene loading 3.2
expect-shown LoadingFlow true
wait-until-scene MainMenu 13
wait-frames 2
expect-pref soundslider 1
# first run: the privacy notice asks once
expect-shown Dialogs/Privacy true
click Dialogs/Privacy/Box/Accept
expect-pref pppoliciy donee
expect-text Canvas/TopBar/Wallet/Amount 0
click Canvas/Home/Buttons/Play
expect-shown Canvas/Modes true
click Canvas/Modes/ModeEASY
wait-frames 2
expect-pref modeselectionz 1
expect-text Canvas/Levels/Header/Selected "Selected : Easy Mode"
expect-text Canvas/Levels/LevelsPanel/Page0/Level0/Caption "BEST 00:00"
click Canvas/Levels/LevelsPanel/Page0/Level0
expect-pref timercheckex 1
expect-shown Canvas/Garage true
wait-frames 2
expect-text Canvas/Garage/Level "LEVEL : 1"
expect-text Canvas/Garage/CarSelect/Price/Text OWNED
expect-pref carselected 0
click Canvas/Garage/CarSelect/Play
expect-pref carUnlocked_Permanent 0
expect-shown Overlay/LevelLoading true
wait-frames 3
expect-text Overlay/LevelLoading/Level "LEVEL 1"
expect-text Overlay/LevelLoading/Mode "Easy Mode"
expect-text Overlay/LevelLoading/Tip "Complete The 1 Of Easy Mode"
wait-until-scene GamePlay 3
# the play button's interstitial, closed as a player would
expect-ad interstitial primary
ads-finish complete
)";

// The whole road: start-up, the menus, the garage, level 1 driven by the level's autopilot,
// its "Next" to level 2, "Home" from level 2's pause panel, and the grid on return; then a
// second launch on the same data folder.
TEST_F(MenuFlow, ALevelPlayedThroughTheMenusShowsOnTheGridAndSurvivesARestart) {
    // kToTheLevel expects the privacy notice, an empty wallet and the first car, so it suits only
    // the first launch on a fresh folder. Next sets completNext to 10, and the menu turns it to
    // 100 when it opens on the grid; that is why the second launch starts on Canvas/Home again.
    const std::string first = std::string(kToTheLevel) +
                              R"(# level 1: the key, drive, the autopilot parks
wait-seconds 6
click Prompts/Key_Car_start/Box/Card/KeyButton
wait-seconds 1
key 1
wait-seconds 1
autopilot on
wait-until-pref pausefailcompleteStatus completed 90
wait-seconds 5
expect-pref levels01 1
click Panels/completed/Box/Card/Next
expect-pref timercheckex 2
expect-pref completNext 10
expect-ad interstitial primary
ads-finish complete
# level 2, then home from its pause panel
wait-seconds 11
click Canvas2/PauseButton
click Panels/paused/Box/Card/Home
wait-until-scene MainMenu 10
wait-frames 2
# a Next button was pressed on the way: the menu opens on the grid
expect-pref completNext 100
expect-shown Canvas/Levels true
dump-scene )" + (dir_ / "grid.json").string() +
                              "\ndump-prefs " + (dir_ / "prefs1.json").string() + "\n";
    auto r = play("road.txt", first);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The menu's analytics events lead the data folder's event log.
    std::ifstream events(dir_ / "data" / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(events, line);)
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    // Fatal, because the checks below index the first two entries.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "menu");
    EXPECT_EQ(lines[0]["params"]["levels"], 0);
    EXPECT_EQ(lines[1]["event"], "levels");
    EXPECT_EQ(lines[1]["params"]["levels"], 1);

    const auto prefs = dump("prefs1.json");
    // This also catches a dump that couldn't be parsed, and it must stop the test before the
    // values are read below.
    ASSERT_TRUE(prefs.contains("best11")) << prefs.dump();
    const float best = prefs["best11"].get<float>();
    // The autopilot's time, stars and cash aren't fixed here; they are read from the run and then
    // compared with what the grid and the next launch show.
    const int stars = prefs.value("starcount11", 0);
    const int cash = prefs["totalCash"].get<int>();
    EXPECT_GT(best, 0.f);
    EXPECT_GE(cash, 500);

    const auto grid = dump("grid.json");
    const auto* caption = find(grid, levelButton(1) + "/Caption");
    ASSERT_NE(caption, nullptr);
    // The expected text comes from the game's own formatter, so this checks that the grid shows
    // the stored time. The format itself is pinned by the literal "BEST 00:43" for 42.6 in the
    // next test.
    EXPECT_EQ((*caption)["text"], GuiManagers::bestTimeCaption(best));
    const auto* starGroup = find(grid, levelButton(1) + "/Stars");
    ASSERT_NE(starGroup, nullptr);
    // The first `stars` children are yellow and the rest grey: with 2 stars, children 0 and 1 are
    // yellow and child 2 is grey.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(starGroup->at("children")[j]["color"],
                  j < stars ? "1.000,0.922,0.016,1.000" : "0.500,0.500,0.500,1.000")
            << j;
    }
    for (int level = 1; level <= 3; ++level) {
        const auto* button = find(grid, levelButton(level));
        ASSERT_NE(button, nullptr) << level;
        // Finishing level 1 opens level 2 and no further, so buttons 1 and 2 can be pressed and
        // button 3 can't.
        EXPECT_EQ((*button)["interactable"], level <= 2) << level;
    }

    // The next launch finds it all again.
    r = play("again.txt", R"(wait-until-scene MainMenu 17
wait-frames 1
expect-shown Canvas/Home true
expect-text Canvas/TopBar/Wallet/Amount )" +
                              walletcash::grouped(cash) + R"(
click Canvas/Home/Buttons/Play
click Canvas/Modes/ModeEASY
wait-frames 2
expect-text Canvas/Levels/LevelsPanel/Page0/Level0/Caption ")" +
                              GuiManagers::bestTimeCaption(best) + R"("
expect-shown Canvas/Levels/LevelsPanel/Page0/Level1/Lock false
expect-shown Canvas/Levels/LevelsPanel/Page0/Level2/Lock true
dump-prefs )" + (dir_ / "prefs2.json").string() +
                              "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto again = dump("prefs2.json");
    // The second launch only browses the menus, so even the cash must be unchanged.
    for (const char* key : {"best11", "starcount11", "levels01", "totalCash"})
        EXPECT_EQ(again[key], prefs[key]) << key;
}

// Setting the preferences directly gives exact numbers without driving: 30500 less the saloon's
// 20000 leaves 10500, which the wallet shows as 10,500. The second launch must find the car both
// owned and still selected.
TEST_F(MenuFlow, StoredResultsOnTheGridAndACarBoughtSurviveARestart) {
    // A finished level 1 of Easy mode as level play files it, then a Next button's way back
    // to the menu, which opens on the grid.
    const std::string first = std::string(R"(wait-until-scene MainMenu 17
click Dialogs/Privacy/Box/Accept
set-pref int modeselectionz 1
set-pref int levels01 1
set-pref float best11 42.6
set-pref int starcount11 2
set-pref int totalCash 30500
set-pref int completNext 10
load-scene MainMenu
wait-frames 2
expect-pref completNext 100
expect-shown Canvas/Levels true
expect-text Canvas/Levels/LevelsPanel/Page0/Level0/Caption "BEST 00:43"
dump-scene )") + (dir_ / "grid.json").string() +
                              R"(
# buy the saloon with the cash
click Canvas/Levels/LevelsPanel/Page0/Level1
expect-pref timercheckex 2
wait-frames 1
click Canvas/Garage/CarSelect/Next
wait-frames 1
expect-text Canvas/Garage/CarSelect/Price/Text COST:20000
click Canvas/Garage/CarSelect/Buy
wait-frames 1
expect-pref totalCash 10500
expect-pref unlock1 1
expect-text Canvas/Garage/CarSelect/Price/Text OWNED
expect-text Canvas/TopBar/Wallet/Amount 10,500
)";
    auto r = play("first.txt", first);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto grid = dump("grid.json");
    ASSERT_FALSE(grid.is_discarded());
    for (int level = 1; level <= 3; ++level) {
        const auto* b = find(grid, levelButton(level));
        ASSERT_NE(b, nullptr) << level;
        EXPECT_EQ((*b)["interactable"], level <= 2) << level;
    }
    const auto* stars = find(grid, levelButton(1) + "/Stars");
    ASSERT_NE(stars, nullptr);
    // With starcount11 at 2, the second and third stars lie on either side of the change from
    // yellow to grey.
    EXPECT_EQ(stars->at("children")[1]["color"], "1.000,0.922,0.016,1.000");
    EXPECT_EQ(stars->at("children")[2]["color"], "0.500,0.500,0.500,1.000");

    // The next launch, on the same data folder.
    r = play("second.txt", R"(wait-until-scene MainMenu 17
wait-frames 1
expect-shown Dialogs/Privacy false
expect-shown Canvas/Home true
expect-text Canvas/TopBar/Wallet/Amount 10,500
click Canvas/Home/Buttons/Play
click Canvas/Modes/ModeEASY
wait-frames 2
expect-text Canvas/Levels/LevelsPanel/Page0/Level0/Caption "BEST 00:43"
expect-shown Canvas/Levels/LevelsPanel/Page0/Level1/Lock false
expect-shown Canvas/Levels/LevelsPanel/Page0/Level2/Lock true
click Canvas/Levels/LevelsPanel/Page0/Level1
wait-frames 1
expect-text Canvas/Garage/CarSelect/Price/Text OWNED
expect-pref carselected 1
expect-pref best11 42.6
expect-pref starcount11 2
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The script's last line can't hold, since accepting the notice stored "donee" in pppoliciy. An
// exit code of 0 therefore shows that Yes ended the game before that line ran. The first escape
// opens the exit dialog and the second closes it, before the Exit button is tried with its
// interstitial.
TEST_F(MenuFlow, BackKeyAndTheExitConfirmation) {
    const auto r = play("exit.txt", R"(wait-until-scene MainMenu 17
click Dialogs/Privacy/Box/Accept
key escape
expect-shown Canvas/Exit true
key escape
expect-shown Canvas/Home true
click Canvas/Home/Buttons/Exit
expect-ad interstitial primary
ads-finish complete
expect-ad banner medium
click Canvas/Exit/Dialog/Box/Yes
wait-frames 1
log not reached: the game has quit
expect-pref pppoliciy nonsense
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(MenuFlow, BrokenSettingsFileCostsALogLineAndTheShippedAddresses) {
    // The game hasn't run yet, so its data folder must be made first: an ofstream doesn't create
    // directories. The temporary stream closes at the end of its statement, so the file is
    // complete before the launch.
    std::filesystem::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "settings.json") << "{ not json";
    const auto r = play("links.txt", R"(wait-until-scene MainMenu 17
click Dialogs/Privacy/Box/Read
)");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream logFile(dir_ / "data" / "lumiroad.log");
    // The empty braces stand for the end-of-stream iterator, so the whole log is read.
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_NE(log.find("settings.json is ignored"), std::string::npos) << log;
    // The opened link is checked through the log, where its address shows that the built-in value
    // was used in place of the unreadable file.
    EXPECT_NE(log.find("browser: open https://lumiroad.example.com/privacy"), std::string::npos)
        << log;
}

}  // namespace
}  // namespace lumi::e2e
