/*
 * Plays the game's music, loops and one-shot sounds from a single object that survives scene
 * changes. Other scripts do not start the loops directly: they write saved settings, and the frame
 * step turns these, with the scene name and the player's toggles, into active states and volumes.
 * One-shot sounds are called directly and obey the sound toggle, while the music follows its own
 * toggle and the slider.
 */
#include "game/audio/Bgsoundscript.hpp"

#include "engine/engine.hpp"
#include "game/audio/clips.hpp"
#include "game/state/keys.hpp"

namespace lumi {

namespace {

// Gives null for a missing object as well as for one without an audio source, so callers need a
// single test.
AudioSource* sourceOf(Object* o) {
    return o ? o->get<AudioSource>() : nullptr;
}

void setVolume(Object* o, float volume) {
    if (AudioSource* s = sourceOf(o)) s->volume = volume;
}

// Called every frame, so the state is compared first and the object is touched only when it
// changes.
void setActive(Object* o, bool active) {
    if (o && o->activeSelf() != active) o->setShown(active);
}

}  // namespace

const OpTable& Bgsoundscript::table() {
    using S = Bgsoundscript;
    static const OpTable t("Bgsoundscript",
                           {
                               op("clicksoundplay", &S::clicksoundplay),
                               op("clocktickplayed", &S::clocktickplayed),
                               op("coin_played", &S::coin_played),
                               op("tiresound_soundplayed", &S::tiresound_soundplayed),
                               op("playtoselect_soundplayed", &S::playtoselect_soundplayed),
                               op("sunroofsoundplayed", &S::sunroofsoundplayed),
                               op("keysoundplayed", &S::keysoundplayed),
                               op("carhornplayed", &S::carhornplayed),
                               op("failedsound_initialplayed", &S::failedsound_initialplayed),
                               op("failedsound_secondplayed", &S::failedsound_secondplayed),
                               op("completedsound_initialplayed", &S::completedsound_initialplayed),
                               op("completedsound_secondplayed", &S::completedsound_secondplayed),
                               op("back_going_soundplayed", &S::back_going_soundplayed),
                               op("carselectionsplayed", &S::carselectionsplayed),
                               op("collisionsoundplayed", &S::collisionsoundplayed),
                           });
    return t;
}

// File names and fields differ in places: the click sound is stored in impact, and the tyre sound
// in tiresound. A new clip needs a line here.
void Bgsoundscript::useClips(Engine& engine, const std::filesystem::path& soundDir) {
    const auto load = [&](std::string_view name) {
        return clips::load(engine.assets(), soundDir, name, engine.log());
    };
    impact = load("click");
    clocktick = load("clock_tick");
    coinz = load("coin");
    tiresound = load("tyre");
    playtoselect = load("confirm");
    sunroofsound = load("sunroof");
    keysound = load("key");
    carhorn = load("horn");
    failedsound_initial = load("fail_initial");
    failedsound_second = load("fail_second");
    completedsound_initial = load("complete_initial");
    completedsound_second = load("complete_second");
    back_going_sound = load("back");
    carselections = load("carselect");
    collisionsound = load("collision");
    menuMusic = load("music_menu");
    levelMusic = load("music_level");
}

// Pairs each one-shot clip's name with its member, so code can go through the clips without naming
// them one by one. The two music tracks are left out because they play through playTrack; a new
// one-shot clip needs an entry here too.
const std::vector<std::pair<std::string_view, Bgsoundscript::ClipField>>&
Bgsoundscript::oneShotFields() {
    using S = Bgsoundscript;
    static const std::vector<std::pair<std::string_view, ClipField>> fields = {
        {"impact", &S::impact},
        {"completedsound_initial", &S::completedsound_initial},
        {"completedsound_second", &S::completedsound_second},
        {"failedsound_initial", &S::failedsound_initial},
        {"failedsound_second", &S::failedsound_second},
        {"collisionsound", &S::collisionsound},
        {"carhorn", &S::carhorn},
        {"keysound", &S::keysound},
        {"playtoselect", &S::playtoselect},
        {"sunroofsound", &S::sunroofsound},
        {"carselections", &S::carselections},
        {"back_going_sound", &S::back_going_sound},
        {"tiresound", &S::tiresound},
        {"coinz", &S::coinz},
        {"clocktick", &S::clocktick},
    };
    return fields;
}

Bgsoundscript* Bgsoundscript::Instance(Engine& engine) {
    return engine.instances().get<Bgsoundscript>();
}

void Bgsoundscript::resetClassWide(Engine& engine) {
    engine.instances().forget<Bgsoundscript>();
}

void Bgsoundscript::created() {
    // A scene loaded later may bring its own copy. The first one stays and the newcomer destroys
    // its object, returning before it can record itself or touch the settings.
    Bgsoundscript* first = Instance(engine());
    if (first && first != this) {
        engine().destroy(object());
        return;
    }
    engine().instances().record(*this);
    engine().keepAcrossScenes(object());
    audioSource = object().get<AudioSource>();
    // The settings panel stores these on its first visit, but it sits on a panel a new
    // player may never open; storing them here means a new player hears the game.
    if (!prefs().has(keys::kSoundToggle)) prefs().setString(keys::kSoundToggle, "on");
    if (!prefs().has(keys::kMusicToggle)) prefs().setString(keys::kMusicToggle, "on");
}

void Bgsoundscript::started() {
    setActive(coinzsoundbg, false);
    setActive(sunroofbg, false);
    // These signals are saved, so one left raised by an earlier run would start its loop again at
    // once.
    prefs().setString(keys::kCoinSound, "s_off");
    prefs().setString(keys::kSunroofActive, "no");
}

// Settings are read afresh each frame, so a moved slider or a changed toggle takes effect without
// any call to this script. Each scene branch returns early, and a scene with none of the three
// names leaves tracks and volumes as they were.
void Bgsoundscript::frame() {
    Prefs& p = prefs();
    const std::string scene = engine().activeSceneName();
    const bool musicOn = p.getString(keys::kMusicToggle) == "on";
    const float slider = p.getFloat(keys::kSoundSlider);
    const bool coinsCounting = p.getString(keys::kCoinSound) == "s_on";
    const bool sunroofMoving = p.getString(keys::kSunroofActive) == "done";

    if (Engine::sameSceneName(scene, "loading")) {
        playTrack(menuMusic);
        // The loading scene uses a fixed 0.2 and ignores the slider: with the slider at 0.8, the
        // music plays at 0.2 here and at 0.8 in the menu.
        setVolume(bgs, musicOn ? 0.2f : 0.f);
        return;
    }
    if (Engine::sameSceneName(scene, "MainMenu")) {
        playTrack(menuMusic);
        setVolume(bgs, musicOn ? slider : 0.f);
        // In the menu, the coin loop needs both the music toggle and the counting signal.
        setActive(coinzsoundbg, musicOn && coinsCounting);
        // The showroom roof is heard even with the music off.
        setActive(sunroofbg, sunroofMoving);
        setVolume(sunroofbg, sunroofMoving ? slider : 0.f);
        // The gear loop belongs to driving, and this object outlives the level, so the loop must
        // be switched off on return to the menu.
        setActive(gearbtnbg, false);
        return;
    }
    if (!Engine::sameSceneName(scene, "GamePlay")) return;
    playTrack(levelMusic);
    // Tested before the music toggle, so a pause stops the loops whether the music is on or off.
    if (p.getString(keys::kPausedGame) == "done") {
        setVolume(bgs, 0.f);
        setActive(gearbtnbg, false);
        setActive(sunroofbg, false);
        setActive(coinzsoundbg, false);
        return;
    }
    if (!musicOn) {
        // Silenced, but the loops keep their state for when the music comes back.
        setVolume(bgs, 0.f);
        setVolume(sunroofbg, 0.f);
        setVolume(gearbtnbg, 0.f);
        return;
    }
    setVolume(bgs, slider);
    // The gear loop is heard only while this setting reads "done"; any other value switches it off
    // and sets its volume to zero.
    const bool reverse = p.getString(keys::kGearDownBack) == "done";
    setActive(gearbtnbg, reverse);
    setVolume(gearbtnbg, reverse ? slider : 0.f);
    setActive(sunroofbg, sunroofMoving);
    setVolume(sunroofbg, sunroofMoving ? slider : 0.f);
    setActive(coinzsoundbg, coinsCounting);
}

// A rejected copy is destroyed too, and without this test it would make the registry forget the
// instance still in use.
void Bgsoundscript::destroyed() {
    if (Instance(engine()) == this) resetClassWide(engine());
}

// Any value but "on" keeps the sound silent. The clip is played at volume 1, as the slider is not
// applied here. A missing source or clip is skipped, so callers need not check.
void Bgsoundscript::playOnce(const std::shared_ptr<AudioClip>& clip) {
    if (prefs().getString(keys::kSoundToggle) != "on") return;
    if (audioSource && clip) audioSource->playOneShot(clip, 1.f);
}

// Runs every frame, so a track already set must be left alone or it would restart each time.
// Loading and menu share one track, which therefore plays on from one scene to the other. A
// missing track leaves the current one playing.
void Bgsoundscript::playTrack(const std::shared_ptr<AudioClip>& track) {
    AudioSource* music = sourceOf(bgs);
    if (!music || !track || music->clip == track) return;
    music->clip = track;
    music->play();
}

}  // namespace lumi
