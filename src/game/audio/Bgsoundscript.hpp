#pragma once

#include <memory>

#include "engine/audio.hpp"
#include "engine/script.hpp"

namespace lumi {

// The one sound manager: plays every one-shot effect of the game on its own source, only
// while "soundtoggle" is "on". The first one created stays for the life of the engine;
// copies that later scenes bring destroy themselves.
class Bgsoundscript : public Cloneable<Bgsoundscript, Script> {
public:
    // The fourteen one-shot effects, set in the scene.
    std::shared_ptr<AudioClip> impact, completedsound_initial, completedsound_second,
        failedsound_initial, failedsound_second, collisionsound, carhorn, keysound, playtoselect,
        sunroofsound, carselections, back_going_sound, tiresound, coinz;
    Ref<AudioSource> audioSource;

    // The engine's sound manager; null before the first one is created.
    static Bgsoundscript* Instance(Engine& engine);
    static void resetClassWide(Engine& engine);
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Fills every clip with the game's generated effects.
    void useGeneratedClips();

    void clicksoundplay() { playOnce(impact); }
    void coin_played() { playOnce(coinz); }
    void tiresound_soundplayed() { playOnce(tiresound); }
    void playtoselect_soundplayed() { playOnce(playtoselect); }
    void sunroofsoundplayed() { playOnce(sunroofsound); }
    void keysoundplayed() { playOnce(keysound); }
    void carhornplayed() { playOnce(carhorn); }
    void failedsound_initialplayed() { playOnce(failedsound_initial); }
    void failedsound_secondplayed() { playOnce(failedsound_second); }
    void completedsound_initialplayed() { playOnce(completedsound_initial); }
    void completedsound_secondplayed() { playOnce(completedsound_second); }
    void back_going_soundplayed() { playOnce(back_going_sound); }
    void carselectionsplayed() { playOnce(carselections); }
    void collisionsoundplayed() { playOnce(collisionsound); }

protected:
    void created() override;
    void destroyed() override;

private:
    void playOnce(const std::shared_ptr<AudioClip>& clip);
};

}  // namespace lumi
