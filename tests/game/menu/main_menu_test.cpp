/*
 * Drives the real main menu through its buttons, keys and saved values, and checks which panels
 * show, what is stored, what is logged and how many clicks sound. A test that needs a starting
 * state writes preferences, settings or class-wide values before enterMenu(), so the scene finds
 * them when it opens. Calls on gui() or clicks on scene objects then act as the player, and the
 * results are read back from the same engine. A second enterMenu() loads the scene again on the
 * same preferences, which is how values that must outlive one entry are checked.
 */
#include "game/menu/menu_fixture.hpp"

namespace lumi {
namespace {

using MainMenu = testing::MenuFixture;

TEST_F(MainMenu, EnteringResetsTheLevelRunKeys) {
    // Every value here differs from the one expected after entry, so a key the menu failed to
    // reset would show up below.
    prefs().setInt(keys::kCurrentCash, 700);
    prefs().setString(keys::kPausedGame, "done");
    prefs().setString(keys::kOutcome, "completed");
    prefs().setString(keys::kGearDownBack, "done");
    prefs().setString(keys::kCompletedTrigger, "collidez");
    // A stopped clock stands in for a run left while paused; entry has to bring the scale back to
    // 1.
    engine->clock().setTimeScale(0.f);
    enterMenu();
    EXPECT_EQ(prefs().getInt(keys::kCurrentCash), 0);
    EXPECT_EQ(prefs().getString(keys::kPausedGame), "no");
    EXPECT_EQ(prefs().getString(keys::kOutcome), "no");
    EXPECT_EQ(prefs().getString(keys::kGearDownBack), "no");
    EXPECT_EQ(prefs().getString(keys::kCompletedTrigger), "no");
    EXPECT_EQ(engine->clock().timeScale(), 1.f);
    EXPECT_TRUE(prefs().has(keys::kNextPanel));
    EXPECT_TRUE(log.contains("ads: show banner top left"));
}

TEST_F(MainMenu, ANextButtonOpensTheNextEntryOnTheGridAndOnlyThatOne) {
    // The request is a one-time flag: entry finds kRaised, opens the level grid instead of home
    // and leaves kServed behind, so the second entry below finds nothing to serve.
    prefs().setInt(keys::kCompleteNext, keys::kRaised);
    enterMenu();
    EXPECT_TRUE(shown("Canvas/Levels"));
    EXPECT_FALSE(shown("Canvas/Home"));
    EXPECT_EQ(prefs().getInt(keys::kCompleteNext), keys::kServed);

    // The entry after that opens as the scene defines: on the home panel.
    enterMenu();
    EXPECT_TRUE(shown("Canvas/Home"));
    EXPECT_FALSE(shown("Canvas/Levels"));
    EXPECT_EQ(prefs().getInt(keys::kCompleteNext), keys::kServed);
}

TEST_F(MainMenu, BackKeyTogglesBetweenHomeAndTheExitConfirmation) {
    enterMenu();
    // pressKey() also releases the key and runs a frame for each half, so the second Escape counts
    // as a new press and not as a key still held.
    pressKey(Key::Escape);
    EXPECT_FALSE(shown("Canvas/Home"));
    EXPECT_TRUE(shown("Canvas/Exit"));
    pressKey(Key::Escape);
    EXPECT_TRUE(shown("Canvas/Home"));
    EXPECT_FALSE(shown("Canvas/Exit"));
    // Elsewhere (the mode panel) the back key does nothing.
    gui().GuiButtons("Play");
    pressKey(Key::Back);
    EXPECT_TRUE(shown("Canvas/Modes"));
    EXPECT_FALSE(shown("Canvas/Exit"));
}

TEST_F(MainMenu, ButtonsWalkThePanels) {
    // Clicks are one-shot sounds, which start only while this key reads "on"; the counts in the
    // table depend on it.
    prefs().setString(keys::kSoundToggle, "on");
    enterMenu();
    struct Step {
        const char* button;
        const char* shownPanel;  // the one of the main panels and the mode panel on show
        int clicks;              // click sounds the button plays
    };
    // The rows form one walk, not separate cases: each button is pressed on the panel the row
    // before it left open, so reordering them changes what is tested. The last row has an unknown
    // name, which must leave home open and make no sound.
    const Step steps[] = {
        {"Play", "Canvas/Modes", 0},
        {"BackFromLevels", "Canvas/Modes", 1},
        {"BackFromSelection", "Canvas/Levels", 2},
        {"Back", "Canvas/Home", 1},
        {"Exit", "Canvas/Exit", 1},
        {"No", "Canvas/Home", 1},
        {"Nonsense", "Canvas/Home", 0},
    };
    const char* panels[] = {"Canvas/Home",  "Canvas/Levels", "Canvas/Exit",
                            "Canvas/Spare", "Canvas/Garage", "Canvas/Modes"};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        // The mixer's count keeps growing through the test, so each step is judged by the
        // difference.
        const int before = clicks();
        gui().GuiButtons(s.button);
        // All six panels are checked at every step, so a button that opens the right panel but
        // leaves the old one active fails too. Canvas/Spare and Canvas/Garage appear in no row and
        // must stay inactive throughout.
        for (const char* p : panels)
            EXPECT_EQ(at(p).activeSelf(), std::string(p) == s.shownPanel) << p;
        EXPECT_EQ(clicks() - before, s.clicks);
    }
    EXPECT_TRUE(log.contains("ads: show banner medium"));
    EXPECT_TRUE(log.contains("ads: interstitial"));
    // By now the walk has pressed both Exit and No, so neither may ask the engine to quit; only
    // the Yes below does.
    EXPECT_FALSE(engine->quitRequested());
    gui().GuiButtons("Yes");
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(MainMenu, ModePanelBackGoesHomeAndModeButtonsRefuseUnknownModes) {
    enterMenu();
    gui().GuiButtons("Play");
    gui().backfrm_modes();
    EXPECT_TRUE(shown("Canvas/Home"));
    EXPECT_FALSE(shown("Canvas/Modes"));
    // An unset mode reads as 0, so the 0 expected next means that the refused mode 7 was not
    // stored.
    gui().modes(7);
    EXPECT_EQ(prefs().getInt(keys::kModeSelection), 0);
    EXPECT_TRUE(shown("Canvas/Home"));
}

TEST_F(MainMenu, LinksOpenTheirPagesOnly) {
    enterMenu();
    gui().Openlinks("Rate");
    gui().Openlinks("more");
    gui().Openlinks("elsewhere");
    gui().GuiButtons("ppolicy");
    at("Canvas/Home/Promo/Card").get<Button>()->click(*engine);
    // The list is compared whole and in order: store, maker, privacy, other. Five actions give
    // four pages, which proves that the unknown name "elsewhere" opened nothing.
    EXPECT_EQ(browser->opened(), (std::vector<std::string>{
                                     "https://example.com/store", "https://example.com/maker",
                                     "https://example.com/privacy", "https://example.com/other"}));
}

TEST_F(MainMenu, LinksWithoutAddressesOrBrowserOnlyLog) {
    // An address with this scheme is treated as if none were set, as the last log line expected
    // below shows.
    settings->web().store = "ftp://example.com/store";
    // The engine gives up its browser to `kept`, which now owns it; the fixture's `browser`
    // pointer stays valid because the object lives on until it is handed back.
    auto kept = engine->replaceService<Browser>(nullptr);
    enterMenu();
    gui().Openlinks("Rate");
    gui().Openlinks("more");
    // The store address is already unusable at this point, yet the log names the browser, so the
    // missing browser is reported ahead of the address.
    EXPECT_TRUE(log.contains("cannot open the store page: no browser"));
    engine->replaceService(std::move(kept));
    gui().Openlinks("Rate");
    EXPECT_TRUE(browser->opened().empty());
    EXPECT_TRUE(log.contains("cannot open the store page: no address is set"));
}

TEST_F(MainMenu, PrivacyNoticeStaysClosedOnceAccepted) {
    enterMenu();
    ASSERT_TRUE(shown("Dialogs/Privacy"));
    at("Dialogs/Privacy/Box/Read").get<Button>()->click(*engine);
    EXPECT_EQ(browser->opened(), (std::vector<std::string>{"https://example.com/privacy"}));
    at("Dialogs/Privacy/Box/Accept").get<Button>()->click(*engine);
    EXPECT_FALSE(shown("Dialogs/Privacy"));
    // The exact stored word matters, as it is what carries the acceptance over to the next entry.
    EXPECT_EQ(prefs().getString(keys::kPrivacyPolicy), "donee");
    enterMenu();
    EXPECT_FALSE(shown("Dialogs/Privacy"));
}

TEST_F(MainMenu, SmallPanelScriptsOpenAndClose) {
    prefs().setString(keys::kSoundToggle, "on");
    enterMenu();
    at("Canvas/TopBar/SettingsButton").get<Button>()->click(*engine);
    EXPECT_TRUE(shown("Dialogs/Settings"));
    at("Dialogs/Settings/Box/Close").get<Button>()->click(*engine);
    EXPECT_FALSE(shown("Dialogs/Settings"));
    gui().soundmanagerz();
    EXPECT_TRUE(shown("Dialogs/Sound"));
    gui().GuiButtons("Play");
    gui().modes(1);
    gui().lvlSelection(1);
    gui().customise();
    EXPECT_TRUE(at("Canvas/Garage/Customise").activeSelf());
    EXPECT_FALSE(at("Canvas/Garage/CarSelect").activeSelf());
    gui().back_customise();
    EXPECT_FALSE(at("Canvas/Garage/Customise").activeSelf());
    EXPECT_TRUE(at("Canvas/Garage/CarSelect").activeSelf());
    // Play starts no click in the panel walk above, so these six come from the other actions of
    // this test.
    EXPECT_EQ(clicks(), 6);
}

// In a window taller than wide the top bars grow about their corners; the titles that share
// their rows keep clear of them.
TEST_F(MainMenu, TitlesKeepClearOfTheGrownTopBarsInATallWindow) {
    enterMenu();
    struct Row {
        const char* title;
        std::vector<const char*> bar;
    };
    const Row rows[] = {
        {"WheelHud/Title", {"WheelHud/Close", "WheelHud/Wallet"}},
        {"Canvas/Garage/Title",
         {"Canvas/Garage/CarSelect/BackGroup/Back", "Canvas/TopBar/Wallet",
          "Canvas/TopBar/SettingsButton"}},
        {"Canvas/Modes/Title",
         {"Canvas/Modes/Back", "Canvas/TopBar/Wallet", "Canvas/TopBar/SettingsButton"}},
    };
    // Both sizes are upright, at width-to-height ratios of about 0.56 and 0.75. The rectangles are
    // worked out for the size passed in, so no window has to be resized.
    for (Vec2 screen : {Vec2(720.f, 1280.f), Vec2(600.f, 800.f)}) {
        for (const Row& row : rows) {
            const Rect t = UiLayout::screenRect(at(row.title), screen);
            for (const char* part : row.bar) {
                const Rect b = UiLayout::screenRect(at(part), screen);
                // Two rectangles overlap only if their spans cross on both axes. The comparisons
                // are strict, so edges that just touch count as clear: a title spanning x 100 to
                // 300 does not collide with a part that begins at 300.
                EXPECT_FALSE(t.min.x < b.max.x && b.min.x < t.max.x && t.min.y < b.max.y &&
                             b.min.y < t.max.y)
                    << row.title << " under " << part << " at " << screen.x << "x" << screen.y;
            }
        }
    }
}

TEST_F(MainMenu, CaptionsNameTheModeAndLevel) {
    struct Case {
        int mode;
        int level;
        const char* header;  // selectedtask, over its scene text
        const char* garage;  // levelselectedtext
    };
    // Modes 0 and 9 both expect the Easy caption, while the level number is shown as it stands,
    // whatever the mode.
    const Case cases[] = {{0, 0, "Selected : Easy Mode", "LEVEL : 0"},
                          {3, 7, "Selected : Time Mode", "LEVEL : 7"},
                          {4, 104, "Selected : Random Mode", "LEVEL : 104"},
                          {9, 2, "Selected : Easy Mode", "LEVEL : 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        prefs().setInt(keys::kModeSelection, c.mode);
        // The level is a class-wide value, so it can be set before the scene and its GuiManagers
        // exist.
        GuiManagers::lvlNumber = c.level;
        enterMenu();
        // An ordinary entry opens on home, so the test shows these panels itself and runs a frame
        // before it reads their captions.
        at("Canvas/Levels").setShown(true);
        at("Canvas/Garage").setShown(true);
        frames(1);
        EXPECT_EQ(text("Canvas/Levels/Header/Selected"), c.header);
        EXPECT_EQ(text("Canvas/Garage/Level"), c.garage);
    }
}

}  // namespace
}  // namespace lumi
