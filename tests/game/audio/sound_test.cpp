// The audio model as the game drives it: what plays, on which source, at what volume, each
// frame, for the sound manager, the settings panel, the mute pair and the counting slider.

#include "game/audio/Bgsoundscript.hpp"
#include "game/audio/sliderr.hpp"
#include "game/audio/soundmanager.hpp"
#include "game/audio/soundsbtn.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/analytics.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/sound_settings.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {
namespace {

class Sound : public testing::GameFixture {
protected:
    void SetUp() override { fresh(); }
    // A new engine, as a new run of the game, with in-memory analytics.
    void fresh() {
        makeEngine();
        analytics = &engine->addService<Analytics>(std::make_unique<MemoryAnalytics>());
    }
    // A scene of `name` with the managers, a sound settings panel and a mute pair.
    void enter(const std::string& name) {
        load(name, [](Scene& s) {
            buildSharedInstances(s);
            Object& c = ui::canvas(s, "Canvas");
            buildSoundSettings(c, "Sound");
            buildMutePair(c, ui::at(Vec2(0.f), Vec2(0.f), Vec2(100.f)));
        });
        frames(1);  // the new scene's scripts start
    }
    Bgsoundscript& manager() { return *Bgsoundscript::Instance(*engine); }
    AudioSource& source(Object* o) { return *o->get<AudioSource>(); }
    float musicVolume() { return source(manager().bgs).volume; }
    Object& at(const std::string& path) { return *engine->find(path); }
    soundmanager& panel() { return *at("Canvas/Sound").get<soundmanager>(); }
    Toggle& toggle(const char* name) {
        return *at(std::string("Canvas/Sound/Box/") + name).get<Toggle>();
    }
    Slider& volume() { return *at("Canvas/Sound/Box/Volume").get<Slider>(); }
    float master() { return engine->audio().masterVolume; }
    // The voices now playing a clip of that name, and their volume.
    int playing(std::string_view clip) {
        int n = 0;
        for (const Voice& v : engine->audio().voices()) n += v.clip && v.clip->name == clip;
        return n;
    }

    MemoryAnalytics* analytics = nullptr;  // the engine's
};

TEST_F(Sound, ManagerSetsMusicAndLoopsEachFrameByScene) {
    struct Loop {
        bool active;
        float volume;
    };
    struct Case {
        const char* scene;
        const char* music;
        const char* paused;
        const char* gear;
        const char* sunroof;
        const char* coins;
        float musicVolume;
        Loop gearLoop, sunroofLoop;
        bool coinsActive;
    };
    const Case cases[] = {
        // The loading scene: 0.2 whatever the slider says, loops untouched (inactive at start).
        {"loading", "on", "no", "done", "done", "s_on", 0.2f, {false, 0.f}, {false, 0.f}, false},
        {"loading", "off", "no", "no", "no", "s_off", 0.f, {false, 0.f}, {false, 0.f}, false},
        // The menu: never the gear loop; the showroom roof is heard with the music off.
        {"MainMenu", "on", "no", "done", "no", "s_on", 0.6f, {false, 0.f}, {false, 0.f}, true},
        {"MainMenu", "off", "no", "no", "done", "s_on", 0.f, {false, 0.f}, {true, 0.6f}, false},
        // The level: each loop by its key; paused silences all.
        {"GamePlay", "on", "no", "done", "no", "s_on", 0.6f, {true, 0.6f}, {false, 0.f}, true},
        {"GamePlay", "on", "no", "no", "done", "s_off", 0.6f, {false, 0.f}, {true, 0.6f}, false},
        {"GamePlay", "on", "done", "done", "done", "s_on", 0.f, {false, 0.f}, {false, 0.f}, false},
        // Any other scene: the manager leaves everything as it was built.
        {"Garage", "on", "no", "done", "done", "s_on", 0.f, {false, 0.f}, {false, 0.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " music " + c.music + " paused " + c.paused);
        fresh();
        enter(c.scene);
        prefs().setString(keys::kMusicToggle, c.music);
        prefs().setFloat(keys::kSoundSlider, 0.6f);
        prefs().setString(keys::kPausedGame, c.paused);
        prefs().setString(keys::kGearDownBack, c.gear);
        prefs().setString(keys::kSunroofActive, c.sunroof);
        prefs().setString(keys::kCoinSound, c.coins);
        frames(2);
        EXPECT_FLOAT_EQ(musicVolume(), c.musicVolume);
        EXPECT_EQ(manager().gearbtnbg->shown(), c.gearLoop.active);
        EXPECT_FLOAT_EQ(source(manager().gearbtnbg).volume, c.gearLoop.volume);
        EXPECT_EQ(manager().sunroofbg->shown(), c.sunroofLoop.active);
        EXPECT_FLOAT_EQ(source(manager().sunroofbg).volume, c.sunroofLoop.volume);
        EXPECT_EQ(manager().coinzsoundbg->shown(), c.coinsActive);
        // An active loop is a playing voice; an inactive one plays nothing.
        EXPECT_EQ(playing("loop_gear"), c.gearLoop.active ? 1 : 0);
        EXPECT_EQ(playing("loop_coins"), c.coinsActive ? 1 : 0);
    }
}

TEST_F(Sound, MusicAndLoopsSurviveSceneChangesAndTheTrackFollowsTheScene) {
    enter("MainMenu");
    Object* music = manager().bgs;
    prefs().setFloat(keys::kSoundSlider, 1.f);
    frames(1);
    EXPECT_EQ(playing("music_menu"), 1);
    enter("GamePlay");
    frames(1);
    EXPECT_EQ(manager().bgs, music);
    EXPECT_EQ(music->scene(), &engine->persistentScene());
    EXPECT_EQ(playing("music_menu"), 0);
    EXPECT_EQ(playing("music_level"), 1);
    EXPECT_EQ(engine->findAll<Bgsoundscript>(true).size(), 1u);
}

TEST_F(Sound, PauseInALevelSilencesTheNextFrameAndResumingBringsItBack) {
    enter("GamePlay");
    prefs().setFloat(keys::kSoundSlider, 0.8f);
    prefs().setString(keys::kGearDownBack, "done");
    prefs().setString(keys::kCoinSound, "s_on");
    frames(1);
    ASSERT_EQ(playing("loop_gear"), 1);
    prefs().setString(keys::kPausedGame, "done");
    frames(1);
    EXPECT_FLOAT_EQ(musicVolume(), 0.f);
    EXPECT_EQ(playing("loop_gear") + playing("loop_coins") + playing("loop_sunroof"), 0);
    prefs().setString(keys::kPausedGame, "no");
    frames(1);
    EXPECT_FLOAT_EQ(musicVolume(), 0.8f);
    EXPECT_EQ(playing("loop_gear"), 1);
    EXPECT_EQ(playing("loop_coins"), 1);

    // Music off in a level: silent, but the loops stay as they were.
    prefs().setString(keys::kMusicToggle, "off");
    frames(1);
    EXPECT_FLOAT_EQ(musicVolume(), 0.f);
    EXPECT_FLOAT_EQ(source(manager().gearbtnbg).volume, 0.f);
    EXPECT_TRUE(manager().gearbtnbg->shown());
}

TEST_F(Sound, ManagerStartsWithTheCoinAndSunroofLoopsOff) {
    prefs().setString(keys::kCoinSound, "s_on");
    prefs().setString(keys::kSunroofActive, "done");
    enter("Garage");
    EXPECT_EQ(prefs().getString(keys::kCoinSound), "s_off");
    EXPECT_EQ(prefs().getString(keys::kSunroofActive), "no");
    EXPECT_FALSE(manager().coinzsoundbg->shown());
    EXPECT_FALSE(manager().sunroofbg->shown());
}

TEST_F(Sound, SettingsPanelIgnoresItsTogglesForASecondThenOwnsTheMasterVolume) {
    prefs().setFloat(keys::kSoundSlider, 0.5f);
    enter("MainMenu");
    panel().soundpanelfun();
    frames(1);
    EXPECT_FLOAT_EQ(volume().value(), 0.5f);
    EXPECT_TRUE(toggle("SoundToggle").isOn);
    EXPECT_TRUE(toggle("MusicToggle").isOn);
    EXPECT_FLOAT_EQ(master(), 0.5f);

    // Inside the first second nothing is written back.
    toggle("MusicToggle").setIsOn(*engine, false);
    seconds(0.5);
    EXPECT_EQ(prefs().getString(keys::kMusicToggle), "on");
    seconds(0.6);
    EXPECT_EQ(prefs().getString(keys::kMusicToggle), "off");

    // The slider is stored while a toggle is on; both off silence everything.
    volume().setValue(*engine, 0.3f);
    frames(1);
    EXPECT_FLOAT_EQ(prefs().getFloat(keys::kSoundSlider), 0.3f);
    EXPECT_FLOAT_EQ(master(), 0.3f);
    toggle("SoundToggle").setIsOn(*engine, false);
    frames(1);
    EXPECT_EQ(prefs().getString(keys::kSoundToggle), "off");
    EXPECT_FLOAT_EQ(master(), 0.f);
    volume().setValue(*engine, 0.9f);
    frames(1);
    EXPECT_FLOAT_EQ(prefs().getFloat(keys::kSoundSlider), 0.3f);
    manager().clicksoundplay();
    EXPECT_EQ(playing("click"), 0) << "sound off drops one-shots";
    toggle("MusicToggle").setIsOn(*engine, true);
    frames(1);
    EXPECT_FLOAT_EQ(master(), 0.9f);

    // Closed, it no longer runs: the mute pair's volume stands.
    panel().closedfun();
    frames(1);
    engine->audio().masterVolume = 1.f;
    frames(1);
    EXPECT_FLOAT_EQ(master(), 1.f);
}

TEST_F(Sound, SettingsPanelStoresBothTogglesOnTheFirstVisit) {
    // No sound manager: the panel's own first-visit writes, at the stored volume.
    prefs().setFloat(keys::kSoundSlider, 0.7f);
    load("MainMenu", [](Scene& s) {
        buildSoundSettings(ui::canvas(s, "Canvas"), "Sound").soundpanel->setShown(true);
    });
    frames(1);
    EXPECT_EQ(prefs().getString(keys::kSoundToggle), "on");
    EXPECT_EQ(prefs().getString(keys::kMusicToggle), "on");
    EXPECT_TRUE(toggle("SoundToggle").isOn);
    EXPECT_FLOAT_EQ(master(), 0.7f);
}

TEST_F(Sound, SettingsPanelInALevelHoldsTimeAndAsksForAnAdvertFromLevelTwo) {
    struct Case {
        const char* scene;
        int level;
        bool advert;
        const char* openEvent;   // sent on opening, "" for none
        const char* closeEvent;  // sent on closing
        float heldScale;
    };
    const Case cases[] = {
        {"GamePlay", 1, false, "gameplaysound", "", 0.f},
        {"GamePlay", 2, true, "gameplaysound", "", 0.f},
        {"MainMenu", 5, false, "", "menusound", 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.level));
        fresh();
        const MemoryAnalytics& events = *analytics;
        log.clearRecent();
        enter(c.scene);
        GuiManagers::lvlNumber = c.level;
        const int clicksBefore = engine->audio().countStarted("click");
        panel().soundpanelfun();
        EXPECT_TRUE(at("Canvas/Sound").shown());
        EXPECT_FLOAT_EQ(engine->clock().timeScale(), c.heldScale);
        EXPECT_EQ(log.contains("ads: interstitial"), c.advert);
        ASSERT_EQ(events.events().size(), *c.openEvent ? 1u : 0u);
        if (*c.openEvent) {
            EXPECT_EQ(events.events()[0].name, c.openEvent);
            EXPECT_EQ(events.events()[0].params.at("levels"), c.level);
        }
        // The panel's toggles still settle while the level's time stands still.
        frames(70);
        EXPECT_TRUE(panel().onoff);
        panel().closedfun();
        EXPECT_FLOAT_EQ(engine->clock().timeScale(), 1.f);
        EXPECT_FALSE(at("Canvas/Sound").shown());
        const bool closeSent = *c.closeEvent != '\0';
        EXPECT_EQ(events.events().size(), (*c.openEvent ? 1u : 0u) + (closeSent ? 1u : 0u));
        if (closeSent) {
            EXPECT_EQ(events.events().back().name, c.closeEvent);
        }
        EXPECT_EQ(engine->audio().countStarted("click") - clicksBefore, 2);
        GuiManagers::lvlNumber = 0;
    }
}

TEST_F(Sound, MutePairAtStartFollowsTheStoredState) {
    struct Case {
        int stored;  // -1: absent
        bool soShown;
        float master;
        int after;  // "soundd" after start
    };
    const Case cases[] = {
        {-1, true, 1.f, 10},
        {10, true, 1.f, 10},
        {20, false, 0.f, 20},
        {7, true, 0.4f, 7},  // an unknown value changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        fresh();
        if (c.stored >= 0) prefs().setInt(keys::kSoundD, c.stored);
        engine->audio().masterVolume = 0.4f;
        enter("Garage");
        frames(1);
        EXPECT_EQ(at("Canvas/Mute/SoundOn").shown(), c.soShown);
        EXPECT_EQ(at("Canvas/Mute/SoundOff").shown(), !c.soShown);
        EXPECT_FLOAT_EQ(master(), c.master);
        EXPECT_EQ(prefs().getInt(keys::kSoundD), c.after);
    }
}

TEST_F(Sound, MutePairSwitchesTheWholeOutput) {
    enter("Garage");
    soundsbtn& pair = *at("Canvas/Mute").get<soundsbtn>();
    at("Canvas/Mute/SoundOn").get<Button>()->click(*engine);
    EXPECT_FALSE(at("Canvas/Mute/SoundOn").shown());
    EXPECT_TRUE(at("Canvas/Mute/SoundOff").shown());
    EXPECT_FLOAT_EQ(master(), 0.f);
    EXPECT_EQ(prefs().getInt(keys::kSoundD), 20);
    EXPECT_EQ(engine->audio().countStarted("click"), 1) << "the click is played, at master 0";
    pair.soudoff();
    EXPECT_TRUE(at("Canvas/Mute/SoundOn").shown());
    EXPECT_FLOAT_EQ(master(), 1.f);
    EXPECT_EQ(prefs().getInt(keys::kSoundD), 10);
}

TEST_F(Sound, CountingSliderClimbsByOneAFrameToAHundred) {
    sliderr* counter = nullptr;
    load("Garage", [&](Scene& s) {
        Object& c = ui::canvas(s, "Canvas");
        Object& bar = ui::group(c, "Bar", ui::stretch());
        bar.add<Slider>().max = 100.f;
        counter = &bar.add<sliderr>();
        counter->num = 95;
        counter->slider = &bar;
    });
    const Slider& bar = *at("Canvas/Bar").get<Slider>();
    frames(1);
    EXPECT_FLOAT_EQ(bar.value(), 95.f);  // the first frame shows the starting value
    frames(3);
    EXPECT_FLOAT_EQ(bar.value(), 98.f);
    frames(10);
    EXPECT_FLOAT_EQ(bar.value(), 100.f);
    EXPECT_EQ(counter->num, 100);
}

}  // namespace
}  // namespace lumi
