#include <filesystem>

#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

class Persistence : public testing::GameFixture {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("lumiroad-persist-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        restart();
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    // A new process on the same save file.
    void restart() {
        engine.reset();
        makeEngine(Prefs::open(dir / "prefs.sqlite3", log));
        load("Level", [](Scene& s) { s.create("Root"); });
    }
    std::filesystem::path dir;
};

TEST_F(Persistence, FreshInstallReadsDefaults) {
    EXPECT_EQ(prefs().getInt(keys::kModeSelection), 0);
    EXPECT_EQ(prefs().getInt(keys::levels(1)), 0);
    EXPECT_EQ(prefs().getInt(keys::kTotalCash), 0);
    EXPECT_EQ(prefs().getString(keys::kSoundToggle), "");
    EXPECT_FALSE(prefs().has(keys::kCarSelected));
}

TEST_F(Persistence, ResultsAndPendingRewardsSurviveARestart) {
    // Easy level 12 in 65.5 s with two stars, and a free-cash reward still pending.
    prefs().setFloat(keys::best(1, 12), 65.5f);
    prefs().setInt(keys::starCount(1, 12), 2);
    prefs().setInt(keys::kFreeCash, keys::kRaised);
    prefs().setString(keys::kLeftRightCheck, "left");
    GuiManagers::lvlNumber = 12;
    frames(1);  // the frame's end commits

    restart();
    EXPECT_EQ(prefs().getFloat("best112"), 65.5f);
    EXPECT_EQ(prefs().getInt("starcount112"), 2);
    EXPECT_EQ(prefs().getInt(keys::kFreeCash), 10);
    EXPECT_EQ(prefs().getString(keys::kLeftRightCheck), "left");
    EXPECT_EQ(GuiManagers::lvlNumber, 0);  // class-wide, never stored
}

TEST_F(Persistence, PauseAndFocusLossCommitAtOnce) {
    // What another process would find in the save file right now; this one is still
    // running, so it is read without saving, as a crash would leave it.
    const auto onDisk = [&] {
        auto reader = Prefs::open(dir / "prefs.sqlite3", log);
        EXPECT_FALSE(reader->persistent());
        return reader->getInt(keys::kTotalCash);
    };
    prefs().setInt(keys::kTotalCash, 700);
    EXPECT_EQ(onDisk(), 0);  // nothing commits before a frame ends
    engine->notifyPause(true);
    EXPECT_FALSE(prefs().dirty());
    EXPECT_EQ(onDisk(), 700);
    prefs().setInt(keys::kTotalCash, 900);
    engine->notifyFocus(false);
    EXPECT_FALSE(prefs().dirty());
    EXPECT_EQ(onDisk(), 900);
}

}  // namespace
}  // namespace lumi
