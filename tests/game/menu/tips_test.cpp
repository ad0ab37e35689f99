/*
 * Checks which tips a loading text shows, and when, by recording every change of the text frame by
 * frame. Mode and level are set first, then watch() runs a scene holding one tip board and returns
 * a timeline that expectTimeline() compares with the expected one. The scene's name matters as
 * well as the mode: "MainMenu" gives tips about the chosen mode, another name gives general ones.
 * The last test covers the two caption scripts that write the mode and level once a scene starts.
 */
#include <utility>
#include <vector>

#include "game/menu/GuiManagers.hpp"
#include "game/menu/LEVEL_Count.hpp"
#include "game/menu/Loadingwritings.hpp"
#include "game/menu/modeselectedtext.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

class Tips : public testing::GameFixture {
protected:
    // Runs a tip board in a scene called `sceneName` for `seconds` and returns each new
    // text with the time it appeared, in seconds after the scene started.
    std::vector<std::pair<double, std::string>> watch(const std::string& sceneName,
                                                      double seconds) {
        Text* text = nullptr;
        // The builder fills the local `text` by reference. load() keeps the first builder
        // registered under a name, so watch a given scene name only once per engine.
        load(sceneName, [&text](Scene& s) {
            Object& o = s.create("Tip");
            text = &o.add<Text>("scene text", 40.f);
            o.add<Loadingwritings>();
        });
        // load() has already run the first frame, in which the board still shows its scene text;
        // times count from there, so the first tip is due one frame later, at kDt.
        const double start = engine->clock().time();
        std::vector<std::pair<double, std::string>> seen{{0.0, text->text}};
        while (engine->clock().time() - start < seconds) {
            frames(1);
            // Only changes are recorded, so a tip that stays up for 1.5 s gives one entry and not
            // ninety.
            if (text->text != seen.back().second)
                seen.emplace_back(engine->clock().time() - start, text->text);
        }
        return seen;
    }
};

void expectTimeline(const std::vector<std::pair<double, std::string>>& seen,
                    const std::vector<std::pair<double, std::string>>& expected) {
    // Later entries beyond the expected ones are allowed. This check must stop the function, since
    // the loop indexes `seen` by the length of `expected`.
    ASSERT_GE(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance is three frames at 60 fps, which absorbs rounding in the summed frame
        // times but still tells the 0.5 s gap from the 1.5 s one.
        EXPECT_NEAR(seen[i].first, expected[i].first, 0.05);
        EXPECT_EQ(seen[i].second, expected[i].second);
    }
}

TEST_F(Tips, TimeModeInTheMenuShowsTheTimeTipHalfASecondAfterTheStarsTip) {
    prefs().setInt(keys::kModeSelection, 3);
    GuiManagers::lvlNumber = 7;
    // One pass takes 5 s here: three gaps of 1.5 s and one of 0.5 s, so the hurdles tip of 1.5
    // returns at 6.5. Running to 8.5 covers the start of the second pass; the line naming the
    // level is not repeated.
    const auto seen = watch("MainMenu", 8.5);
    expectTimeline(seen, {
                             {0.0, "scene text"},
                             {kDt, "Complete The 7 Of Time Mode"},
                             {1.5, "Avoids The Hurdles Of Time Mode"},
                             {3.0, "Try To Earn More & More Cash To Unlock New Cars"},
                             {4.5, "Hit All Stars To Earn More And Keep At Top"},
                             {5.0, "Keep Time In Mind To Finish Task"},
                             {6.5, "Avoids The Hurdles Of Time Mode"},
                             {8.0, "Try To Earn More & More Cash To Unlock New Cars"},
                         });
}

TEST_F(Tips, OtherModesInTheMenuRotateThreeTips) {
    prefs().setInt(keys::kModeSelection, 2);
    GuiManagers::lvlNumber = 12;
    // Without the time tip a pass takes 4.5 s, so the hurdles tip returns at 6.0, just before the
    // watch ends.
    const auto seen = watch("MainMenu", 6.6);
    expectTimeline(seen, {
                             {0.0, "scene text"},
                             {kDt, "Complete The 12 Of Hard Mode"},
                             {1.5, "Avoids The Hurdles Of Hard Mode"},
                             {3.0, "Try To Earn More & More Cash To Unlock New Cars"},
                             {4.5, "Hit All Stars To Earn More And Keep At Top"},
                             {6.0, "Avoids The Hurdles Of Hard Mode"},
                         });
}

TEST_F(Tips, OutsideTheMenuFiveGeneralTipsRotate) {
    // Time mode is chosen on purpose: outside the menu it must not bring in the mode's name or the
    // half-second gap. The hurdles tip comes back after 6 s, at 7.5.
    prefs().setInt(keys::kModeSelection, 3);
    const auto seen = watch("loading", 9.1);
    expectTimeline(seen, {
                             {0.0, "scene text"},
                             {kDt, "Complete All Levels With Unique Modes"},
                             {1.5, "Avoids All The Hurdles And Keep Your Safety"},
                             {3.0, "Try To Earn More & More Cash To Unlock New Cars"},
                             {4.5, "Hit All Stars To Earn More And Keep At Top"},
                             {6.0, "Keep Time In Mind To Finish Task"},
                             {7.5, "Avoids All The Hurdles And Keep Your Safety"},
                             {9.0, "Try To Earn More & More Cash To Unlock New Cars"},
                         });
}

TEST_F(Tips, WithNoModeInTheMenuTheTipsNeverChangeAndTheChainEnds) {
    const auto seen = watch("MainMenu", 5.0);
    // No mode is stored, so it reads as 0. A single entry is the starting sample alone, meaning
    // that the scene text was never replaced.
    ASSERT_EQ(seen.size(), 1u);
    const auto tips = engine->findFirst<Loadingwritings>();
    EXPECT_FALSE(tips->hasPendingCall(""));
}

TEST_F(Tips, StartCaptionsNameTheModeAndLevel) {
    struct Case {
        int mode;
        int level;
        const char* modeText;
        const char* levelText;
    };
    // Mode 0 has no name, so its text stays as the scene set it, while the level caption is
    // written even for level 0.
    const Case cases[] = {{1, 3, "Easy Mode", "LEVEL 3"},
                          {4, 104, "Random Mode", "LEVEL 104"},
                          {0, 0, "scene", "LEVEL 0"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        prefs().setInt(keys::kModeSelection, c.mode);
        GuiManagers::lvlNumber = c.level;
        Text* mode = nullptr;
        Text* level = nullptr;
        // Each case needs a scene name of its own. Under a repeated name load() would run the
        // first case's builder again, which refers to that pass's `mode` and `level` variables.
        load("Captions" + std::to_string(n++), [&](Scene& s) {
            Object& m = s.create("Mode");
            mode = &m.add<Text>("scene", 40.f);
            m.add<modeselectedtext>();
            Object& l = s.create("Level");
            level = &l.add<Text>("scene", 40.f);
            l.add<LEVEL_Count>();
        });
        frames(1);
        EXPECT_EQ(mode->text, c.modeText);
        EXPECT_EQ(level->text, c.levelText);
    }
}

}  // namespace
}  // namespace lumi
