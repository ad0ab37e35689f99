/*
 * Holds the main menu's level grid to the saved progress: which levels are open, which page shows,
 * and what stars and times appear. Preferences are filled in before enterMenu, because the grid is
 * drawn from them; a later change of mode is drawn a frame after the press. The page on record is
 * shared by the drawing and the paging buttons, so tests seed it on purpose and read it back.
 * Damaged saves are covered too.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "game/menu/menu_fixture.hpp"

namespace lumi {
namespace {

class LevelGrid : public testing::MenuFixture {
protected:
    // The one page on show; -1 none, -2 more than one.
    int shownPage() {
        int found = -1;
        for (int k = 0; k < GuiManagers::kPages; ++k)
            if (page(k).activeSelf()) found = found == -1 ? k : -2;
        // Only -1 takes a page number: with pages 3 and 5 active, found goes from -1 to 3 to -2,
        // and a further active page keeps it at -2.
        return found;
    }
};

TEST_F(LevelGrid, ProgressOpensLevelsUpToTheNextOneAndShowsItsPage) {
    struct Case {
        int progress;
        int page;       // the one page shown; -1 none
        int fullPages;  // looppenl_check
    };
    // The full pages are those whose eight levels are all open: progress 7 opens 8 levels and
    // gives 1, progress 95 opens 96 and gives 12.
    const Case cases[] = {{0, 0, 0},
                          {7, 0, 1},
                          {8, 1, 1},
                          {95, 11, 12},
                          {103, 12, 13},
                          {104, -1, 13},
                          // an edited save: past the last level reads as every level done
                          {105, -1, 13},
                          {std::numeric_limits<int>::max(), -1, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        makeEngine();
        provideServices();
        prefs().setInt(keys::kModeSelection, 1);
        prefs().setInt(keys::levels(1), c.progress);
        // 5 is the page of none of the cases, so a record still at 5 afterwards was left alone.
        prefs().setInt(keys::kNextPanel, 5);
        enterMenu();

        EXPECT_EQ(shownPage(), c.page);
        EXPECT_EQ(gui().looppenl_check, c.fullPages);
        // With every level done no page is current and the page on record stays.
        EXPECT_EQ(prefs().getInt(keys::kNextPanel), c.page >= 0 ? c.page : 5);
        for (int level = 1; level <= GuiManagers::kLevels; ++level) {
            // The cap comes before the + 1, which would overflow for the largest int. Progress 7
            // opens levels 1 to 8; from 104 up the limit is 105, so the whole grid is open.
            const bool expected = level <= std::min(c.progress, GuiManagers::kLevels) + 1;
            ASSERT_EQ(open(level), expected) << "level " << level;
            ASSERT_EQ(levelButton(level).child(0)->activeSelf(), !expected)
                << "lock of level " << level;
        }
    }
}

TEST_F(LevelGrid, StarsAndBestTimesOfOpenLevels) {
    struct Case {
        int stars;
        float best;
        int lit;
        const char* caption;
    };
    // Seconds are rounded, a half going to the even neighbour: 59.5 becomes 60, shown as 01:00,
    // while 2.5 becomes 2 and 3.5 becomes 4. Minutes may grow past two digits. The star counts 5
    // and -1 light none.
    const Case cases[] = {
        {0, 0.f, 0, "BEST 00:00"},    {1, 65.f, 1, "BEST 01:05"},    {2, 59.5f, 2, "BEST 01:00"},
        {3, 125.4f, 3, "BEST 02:05"}, {5, 6000.f, 0, "BEST 100:00"}, {-1, 2.5f, 0, "BEST 00:02"},
        {2, 3.5f, 2, "BEST 00:04"},
    };
    prefs().setInt(keys::kModeSelection, 3);
    prefs().setInt(keys::levels(3), 7);
    for (int i = 0; i < 7; ++i) {
        prefs().setInt(keys::starCount(3, i + 1), cases[i].stars);
        prefs().setFloat(keys::best(3, i + 1), cases[i].best);
    }
    enterMenu();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(caption(i + 1), cases[i].caption);
        Object& stars = *levelButton(i + 1).child(1);
        for (int j = 0; j < 3; ++j) {
            Object& star = *stars.child(static_cast<std::size_t>(j));
            EXPECT_TRUE(star.activeSelf());
            EXPECT_EQ(star.get<Image>()->color,
                      j < cases[i].lit ? GuiManagers::kStarLit : GuiManagers::kStarUnlit);
        }
    }
    // A level not yet open shows no stars.
    EXPECT_FALSE(levelButton(9).child(1)->child(0)->activeSelf());
}

// Turning a NaN, an infinity or a float far beyond the int range into an int is undefined in C++,
// so such times need an answer of their own: zero, or a cap of 99999 minutes for 1e30.
TEST(BestTimeCaption, DamagedTimesReadAsSomethingSensible) {
    EXPECT_EQ(GuiManagers::bestTimeCaption(-12.f), "BEST 00:00");
    EXPECT_EQ(GuiManagers::bestTimeCaption(std::numeric_limits<float>::quiet_NaN()), "BEST 00:00");
    EXPECT_EQ(GuiManagers::bestTimeCaption(std::numeric_limits<float>::infinity()), "BEST 00:00");
    EXPECT_EQ(GuiManagers::bestTimeCaption(1e30f), "BEST 99999:00");
}

TEST_F(LevelGrid, PagingStopsAtBothEndsAndKeepsThePagingButtonsHonest) {
    struct Case {
        int from;
        bool forward;
        int to;
    };
    // Next on page 12 and prev on page 0 stay put. A record outside the grid is pulled in first,
    // so prev from 40 counts from 12 and lands on 11.
    const Case cases[] = {{12, true, 12}, {0, false, 0},  {5, true, 6},
                          {5, false, 4},  {11, true, 12}, {40, false, 11}};
    prefs().setInt(keys::kModeSelection, 1);
    prefs().setInt(keys::levels(1), 104);  // no current page: the record is left alone
    enterMenu();
    Button& prev = *at("Canvas/Levels/Prev").get<Button>();
    Button& next = *at("Canvas/Levels/Next").get<Button>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << (c.forward ? " next" : " prev"));
        prefs().setInt(keys::kNextPanel, c.from);
        if (c.forward) {
            gui().nextbtn();
        } else {
            gui().PREVbtn();
        }
        EXPECT_EQ(prefs().getInt(keys::kNextPanel), c.to);
        EXPECT_EQ(shownPage(), c.to);
        at("Canvas/Levels").setShown(true);
        frames(1);
        EXPECT_EQ(prev.interactable, c.to != 0);
        EXPECT_EQ(next.interactable, c.to != 12);
    }
}

TEST_F(LevelGrid, SwitchingToAModeWithLessProgressClosesAndClearsWhatItDoesNotOpen) {
    prefs().setInt(keys::kModeSelection, 2);
    prefs().setInt(keys::levels(2), 103);
    prefs().setInt(keys::levels(1), 3);
    // Gives mode 2 stars and times on levels that mode 1 will not open, so the switch has
    // something to clear.
    for (int level : {10, 100}) {
        prefs().setInt(keys::starCount(2, level), 3);
        prefs().setFloat(keys::best(2, level), 80.f);
    }
    enterMenu();
    ASSERT_TRUE(open(100));
    ASSERT_EQ(caption(100), "BEST 01:20");

    gui().modes(1);
    EXPECT_EQ(prefs().getInt(keys::kModeSelection), 1);
    EXPECT_TRUE(open(10)) << "the grid is redrawn on a later frame, not at the press";
    frames(1);
    for (int level = 1; level <= 4; ++level) EXPECT_TRUE(open(level));
    for (int level : {5, 10, 100}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(open(level));
        EXPECT_TRUE(levelButton(level).child(0)->activeSelf()) << "locked again";
        EXPECT_FALSE(levelButton(level).child(1)->child(0)->activeSelf());
        EXPECT_EQ(caption(level), "BEST 00:00");
    }
    EXPECT_EQ(prefs().getInt(keys::kNextPanel), 0);
    EXPECT_EQ(shownPage(), 0);
}

TEST_F(LevelGrid, DamagedProgressStillOpensLevelOne) {
    prefs().setInt(keys::kModeSelection, 1);
    // Negative progress counts as none; -20 + 1 taken literally would leave even level 1 closed.
    prefs().setInt(keys::levels(1), -20);
    enterMenu();
    EXPECT_TRUE(open(1));
    EXPECT_FALSE(open(2));
    EXPECT_EQ(shownPage(), 0);
}

TEST_F(LevelGrid, PickingALevelFilesItAndOpensTheGarage) {
    prefs().setString(keys::kSoundToggle, "on");
    prefs().setInt(keys::kModeSelection, 1);
    prefs().setInt(keys::levels(1), 20);
    enterMenu();
    gui().GuiButtons("Play");
    gui().modes(1);
    frames(1);
    levelButton(12).get<Button>()->click(*engine);
    EXPECT_EQ(prefs().getInt(keys::kTimerCheck), 12);
    EXPECT_EQ(GuiManagers::lvlNumber, 12);
    EXPECT_TRUE(at("Canvas/Garage").activeSelf());
    for (const char* hidden : {"Canvas/Home", "Canvas/Levels", "Canvas/Exit", "Canvas/Modes"})
        EXPECT_FALSE(at(hidden).activeSelf()) << hidden;
    EXPECT_TRUE(at("Backdrop/Black").activeSelf());
    // Has to stop the test on a wrong size, since the lines below index both events.
    ASSERT_EQ(analytics->events().size(), 2u);
    EXPECT_EQ(analytics->events()[0].name, "menu");
    EXPECT_EQ(analytics->events()[0].params, (EventParams{{"levels", 0}}));
    EXPECT_EQ(analytics->events()[1].name, "levels");
    EXPECT_EQ(analytics->events()[1].params, (EventParams{{"levels", 12}}));

    // Levels outside the grid are refused.
    gui().lvlSelection(0);
    gui().lvlSelection(105);
    // The grid runs from 1 to 104, so 0 and 105 lie just outside; neither may change the picked
    // level or log an event.
    EXPECT_EQ(GuiManagers::lvlNumber, 12);
    EXPECT_EQ(analytics->events().size(), 2u);
}

}  // namespace
}  // namespace lumi
