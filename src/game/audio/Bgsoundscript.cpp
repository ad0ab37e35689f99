#include "game/audio/Bgsoundscript.hpp"

#include "engine/engine.hpp"
#include "game/audio/clips.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& Bgsoundscript::table() {
    using S = Bgsoundscript;
    static const OpTable t("Bgsoundscript",
                           {
                               op("clicksoundplay", &S::clicksoundplay),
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

void Bgsoundscript::useGeneratedClips() {
    using clips::Effect;
    impact = clips::make(Effect::Click);
    coinz = clips::make(Effect::Coin);
    tiresound = clips::make(Effect::TyreSqueal);
    playtoselect = clips::make(Effect::Confirm);
    sunroofsound = clips::make(Effect::SunroofMotor);
    keysound = clips::make(Effect::IgnitionKey);
    carhorn = clips::make(Effect::Horn);
    failedsound_initial = clips::make(Effect::FailSting);
    failedsound_second = clips::make(Effect::FailPanel);
    completedsound_initial = clips::make(Effect::CompleteSting);
    completedsound_second = clips::make(Effect::CompletePanel);
    back_going_sound = clips::make(Effect::Back);
    carselections = clips::make(Effect::CarSelect);
    collisionsound = clips::make(Effect::Collision);
}

Bgsoundscript* Bgsoundscript::Instance(Engine& engine) {
    return engine.instances().get<Bgsoundscript>();
}

void Bgsoundscript::resetClassWide(Engine& engine) {
    engine.instances().forget<Bgsoundscript>();
}

void Bgsoundscript::created() {
    Bgsoundscript* first = Instance(engine());
    if (first && first != this) {
        engine().destroy(object());
        return;
    }
    engine().instances().record(*this);
    engine().keepAcrossScenes(object());
    audioSource = object().get<AudioSource>();
    // The settings panel would store these on its first visit; until it is built, the one
    // sound manager does, so a new player hears the game.
    if (!prefs().has(keys::kSoundToggle)) prefs().setString(keys::kSoundToggle, "on");
    if (!prefs().has(keys::kMusicToggle)) prefs().setString(keys::kMusicToggle, "on");
}

void Bgsoundscript::destroyed() {
    if (Instance(engine()) == this) resetClassWide(engine());
}

void Bgsoundscript::playOnce(const std::shared_ptr<AudioClip>& clip) {
    if (prefs().getString(keys::kSoundToggle) != "on") return;
    if (audioSource && clip) audioSource->playOneShot(clip, 1.f);
}

}  // namespace lumi
