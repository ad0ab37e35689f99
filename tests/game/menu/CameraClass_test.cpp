/*
 * Plays through the mode selection scene: pick a mode, read the level grid, press a level and
 * arrive in the main menu. Progress, best times and the garage key are written to the preferences
 * before the scene uses them, and the page and the picked level are read back from there. Mode and
 * level presses are followed by frames before a test looks at the result.
 */
#include "game/menu/CameraClass.hpp"

#include "game/menu/menu_fixture.hpp"
#include "scenes/mode_selection_scene.hpp"

namespace lumi::testing {
namespace {

class QuickPlayTest : public MenuFixture {
protected:
    void enter() {
        // A test may call enter several times on one engine, so the main menu is registered just
        // once. It has to be there for a picked level to lead to it.
        if (!engine->sceneIndex("MainMenu")) engine->registerScene("MainMenu", buildMainMenuScene);
        load("ModeSelection", buildModeSelectionScene);
        frames(1);
    }
    CameraClass& screen() { return *engine->findFirst<CameraClass>(true); }
    // Levels count from 1, eight to a page: level 20 is child 3 of Page2, since 19 / 8 is 2 and 19
    // % 8 is 3.
    Object& button(int level) {
        return *at(fmt::format("Canvas/Levels/LevelsPanel/Page{}", (level - 1) / 8))
                    .child(static_cast<std::size_t>((level - 1) % 8));
    }
    bool interactable(int level) { return button(level).get<Button>()->interactable; }
    bool locked(int level) { return button(level).child(GuiManagers::kLockChild)->activeSelf(); }
    int shownPage() {
        int found = -1;
        for (int k = 0; k < 13; ++k)
            if (shown(fmt::format("Canvas/Levels/LevelsPanel/Page{}", k))) {
                EXPECT_EQ(found, -1) << "two pages shown";
                found = k;
            }
        return found;
    }
    void pickMode(int mode) {
        screen().modes(mode);
        frames(2);
    }
};

TEST_F(QuickPlayTest, TheGridOpensWhatTheProgressReachesAndLocksTheRest) {
    struct Case {
        int progress;
        int page;      // the page shown
        int lastOpen;  // the last level that can be picked
    };
    const Case cases[] = {
        {0, 0, 1},       // only level 1
        {7, 0, 8},       // page 0 full
        {8, 1, 9},       // the first button of page 1
        {95, 11, 96},    // page 11 full, page 12 still locked
        {103, 12, 104},  // every level
        {104, 12, 104},  // every level completed: the last page, not none
    };
    enter();
    // The page is progress / 8 and the last open level progress + 1, so 95 gives page 11 and level
    // 96; at 104 they are held at 12 and 104.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        prefs().setInt(keys::levels(2), c.progress);
        pickMode(2);
        EXPECT_TRUE(shown("Canvas/Levels"));
        EXPECT_EQ(shownPage(), c.page);
        EXPECT_EQ(prefs().getInt(keys::kNextPanel), c.page);
        for (int level : {1, c.lastOpen}) {
            EXPECT_TRUE(interactable(level)) << level;
            EXPECT_FALSE(locked(level)) << level;
        }
        if (c.lastOpen < 104) {
            EXPECT_FALSE(interactable(c.lastOpen + 1));
            // The rest of a page being played is closed but shows no lock (as on the menu's
            // grid); the pages after it show their locks.
            const int firstOfNextPage = (c.lastOpen + 7) / 8 * 8 + 1;
            // The last open level is rounded up to the end of its page, so 9 becomes 16 and the
            // check falls on 17. Past 104 there is no page left to look at.
            if (firstOfNextPage <= 104) {
                EXPECT_TRUE(locked(firstOfNextPage)) << firstOfNextPage;
            }
        }
    }
}

TEST_F(QuickPlayTest, ALessAdvancedModeLocksAgainButKeepsTheCaptions) {
    prefs().setInt(keys::levels(1), 40);
    prefs().setFloat(keys::best(1, 20), 75.f);
    enter();
    pickMode(1);
    EXPECT_EQ(button(20).child(GuiManagers::kCaptionChild)->get<Text>()->text, "BEST 01:15");
    // Mode 3 has no progress, so level 20 closes and loses its stars, while the caption still
    // reads mode 1's 75 s, one minute and 15.
    pickMode(3);
    EXPECT_TRUE(locked(20));
    EXPECT_FALSE(interactable(20));
    EXPECT_EQ(button(20).child(GuiManagers::kCaptionChild)->get<Text>()->text, "BEST 01:15");
    EXPECT_FALSE(button(20).child(GuiManagers::kStarsChild)->child(0)->activeSelf());
}

TEST_F(QuickPlayTest, APickedLevelOpensTheMainMenuGarageWithThatLevel) {
    enter();
    pickMode(4);
    button(1).get<Button>()->click(*engine);
    frames(2);
    ASSERT_EQ(engine->activeSceneName(), "MainMenu");
    frames(1);
    EXPECT_EQ(GuiManagers::lvlNumber, 1);
    EXPECT_EQ(prefs().getInt(keys::kTimerCheck), 1);
    EXPECT_EQ(prefs().getInt(keys::kGarageGo), 0);
    EXPECT_TRUE(shown("Canvas/Garage"));
    EXPECT_FALSE(shown("Canvas/Home"));
}

TEST_F(QuickPlayTest, ARaisedGarageKeyOpensOnTheGaragePanel) {
    struct Case {
        int garagego;
        bool garage;
    };
    for (const Case c : {Case{10, true}, Case{0, false}, Case{20, false}}) {
        SCOPED_TRACE(c.garagego);
        prefs().setInt(keys::kGarageGo, c.garagego);
        // Leaving for an empty scene makes enter load the mode selection afresh with the new key.
        // Of these values only 10 opens the garage, and opening it sets the key back to 0.
        load("Blank", [](Scene&) {});
        enter();
        EXPECT_EQ(shown("Canvas/Garage"), c.garage);
        EXPECT_EQ(shown("Canvas/Home"), !c.garage);
        if (c.garage) {
            EXPECT_EQ(prefs().getInt(keys::kGarageGo), 0);
        }
    }
}

TEST_F(QuickPlayTest, FreeCashAsksForARewardedVideo) {
    enter();
    at("Canvas/Home/Buttons/FreeCash").get<Button>()->click(*engine);
    EXPECT_TRUE(shown("Dialogs/BuyPanel"));
    at("Dialogs/BuyPanel/Box/Watch").get<Button>()->click(*engine);
    // Read with no frame run since the press, so the button's handler has to act at once.
    EXPECT_EQ(prefs().getInt(keys::kFreeCash), 10);
    EXPECT_FALSE(shown("Dialogs/BuyPanel"));
}

}  // namespace
}  // namespace lumi::testing
