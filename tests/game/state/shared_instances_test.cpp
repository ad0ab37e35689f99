#include <algorithm>

#include "game/ads/AdsManager.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/shared_instances.hpp"

namespace lumi {
namespace {

using SharedInstances = testing::GameFixture;

void sceneWithManagers(Scene& s) {
    buildSharedInstances(s);
    s.create("Marker");
}

TEST_F(SharedInstances, FirstManagersStayAndLaterCopiesRemoveThemselves) {
    struct Case {
        const char* scene;
        void (*build)(Scene&);
    };
    const Case cases[] = {
        {"Menu", sceneWithManagers},       // the managers alone
        {"MainMenu", buildMainMenuScene},  // the game's own menu
    };
    for (const Case& c : cases) {
        makeEngine();
        load(c.scene, c.build);
        Bgsoundscript* sound = Bgsoundscript::Instance(*engine);
        AdsManager* ads = AdsManager::Instance(*engine);
        ASSERT_NE(sound, nullptr) << c.scene;
        ASSERT_NE(ads, nullptr) << c.scene;

        // Loading the scene again brings copies of both; the first ones stay in charge.
        load(c.scene, c.build);
        frames(2);
        EXPECT_EQ(Bgsoundscript::Instance(*engine), sound) << c.scene;
        EXPECT_EQ(AdsManager::Instance(*engine), ads) << c.scene;
        EXPECT_EQ(engine->findAll<Bgsoundscript>(true).size(), 1u) << c.scene;
        EXPECT_EQ(engine->findAll<AdsManager>(true).size(), 1u) << c.scene;
        EXPECT_EQ(sound->object().scene(), &engine->persistentScene()) << c.scene;
    }
}

TEST_F(SharedInstances, EachEngineHasManagersOfItsOwn) {
    load("Menu", sceneWithManagers);
    Engine other(log, nullptr);
    registerClassWideResets(other);
    // Before the second engine has any, it finds none of the first one's.
    EXPECT_EQ(Bgsoundscript::Instance(other), nullptr);
    EXPECT_EQ(AdsManager::Instance(other), nullptr);

    other.registerScene("Menu", sceneWithManagers);
    other.loadScene("Menu");
    other.frame(kDt);
    Bgsoundscript* mine = Bgsoundscript::Instance(*engine);
    Bgsoundscript* theirs = Bgsoundscript::Instance(other);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(&theirs->engine(), &other);
    ASSERT_NE(AdsManager::Instance(other), nullptr);
    EXPECT_NE(AdsManager::Instance(other), AdsManager::Instance(*engine));
    EXPECT_EQ(other.findAll<Bgsoundscript>(true).size(), 1u);

    // A click on one engine sounds on that engine's mixer only.
    theirs->clicksoundplay();
    EXPECT_EQ(other.audio().countStarted("click"), 1);
    EXPECT_EQ(engine->audio().countStarted("click"), 0);

    // Resetting one engine's class-wide values leaves the other's managers recorded.
    other.resetClassWide();
    EXPECT_EQ(Bgsoundscript::Instance(*engine), mine);
    other.shutdown();
    EXPECT_EQ(Bgsoundscript::Instance(*engine), mine);
}

TEST_F(SharedInstances, AdManagerIsFoundWhenNoneIsRecordedYet) {
    // Built by hand with its script switched off: it never recorded itself.
    load("Bare", [](Scene& s) { s.create("Ads").add<AdsManager>().setEnabled(false); });
    AdsManager::resetClassWide(*engine);
    AdsManager* found = AdsManager::Instance(*engine);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->object().scene(), &engine->persistentScene());
    load("Other", [](Scene& s) { s.create("Nothing"); });
    EXPECT_EQ(AdsManager::Instance(*engine), found);
}

TEST_F(SharedInstances, OneShotsPlayOnlyWhileSoundIsOn) {
    load("Menu", sceneWithManagers);
    Bgsoundscript& sound = *Bgsoundscript::Instance(*engine);
    Mixer& mixer = engine->audio();
    mixer.clearHistory();  // the music started with the scene

    prefs().setString(keys::kSoundToggle, "off");
    for (const auto& o : Bgsoundscript::table().all()) sound.invoke(o.name);
    EXPECT_TRUE(mixer.history().empty());

    prefs().setString(keys::kSoundToggle, "on");
    sound.clicksoundplay();
    sound.clicksoundplay();  // one-shots overlap on the one source
    ASSERT_EQ(mixer.history().size(), 2u);
    EXPECT_EQ(std::count_if(mixer.voices().begin(), mixer.voices().end(),
                            [](const Voice& v) { return v.oneShot; }),
              2);
    EXPECT_EQ(mixer.countStarted("click"), 2);
    // Every one-shot plays its own clip.
    mixer.clearHistory();
    for (const auto& o : Bgsoundscript::table().all()) sound.invoke(o.name);
    EXPECT_EQ(mixer.history().size(), Bgsoundscript::table().all().size());
}

TEST_F(SharedInstances, SoundIsOnForANewPlayerAndStaysAsThePlayerLeftIt) {
    load("Menu", sceneWithManagers);
    EXPECT_EQ(prefs().getString(keys::kSoundToggle), "on");
    EXPECT_EQ(prefs().getString(keys::kMusicToggle), "on");

    // A player who switched sound off before: the next run keeps it off.
    makeEngine();
    prefs().setString(keys::kSoundToggle, "off");
    load("Menu", sceneWithManagers);
    EXPECT_EQ(prefs().getString(keys::kSoundToggle), "off");
}

// A new run of the game (a new engine) starts every class-wide value afresh: the level
// picked, and the shared managers the last run recorded.
TEST_F(SharedInstances, ANewRunStartsClassWideValuesAfresh) {
    load("Menu", sceneWithManagers);
    ASSERT_NE(Bgsoundscript::Instance(*engine), nullptr);
    ASSERT_NE(AdsManager::Instance(*engine), nullptr);
    GuiManagers::lvlNumber = 13;
    load("Other", [](Scene& s) { s.create("Marker"); });
    EXPECT_EQ(GuiManagers::lvlNumber, 13) << "kept across scenes";
    EXPECT_NE(Bgsoundscript::Instance(*engine), nullptr) << "kept across scenes";

    makeEngine();
    EXPECT_EQ(GuiManagers::lvlNumber, 0);
    EXPECT_EQ(Bgsoundscript::Instance(*engine), nullptr);
    EXPECT_EQ(AdsManager::Instance(*engine), nullptr);
}

TEST(PreferenceKeys, CompositeKeysAppendNumbersWithoutSeparators) {
    struct Row {
        std::string built;
        const char* expected;
    };
    const Row rows[] = {
        {keys::levels(1), "levels01"},
        {keys::levels(4), "levels04"},
        {keys::best(3, 12), "best312"},
        {keys::best(1, 104), "best1104"},
        {keys::starCount(1, 104), "starcount1104"},
        {keys::starCount(2, 7), "starcount27"},
        {keys::carUnlock(3), "unlock3"},
        {keys::colorUnlock(7), "c_unlock7"},
        {keys::decalUnlock(0), "d_unlock0"},
        {keys::tyreUnlock(25), "T_unlock25"},
        {keys::wheelWidth(2), "widthwheel2"},
        {keys::wheelHeight(4), "wheelheightp4"},
        {keys::suspension(0), "suspensionP0"},
        {keys::wheelWidthP(1), "widthwheelP1"},
    };
    for (const auto& r : rows) EXPECT_EQ(r.built, r.expected);
}

}  // namespace
}  // namespace lumi
