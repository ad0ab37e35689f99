#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio.hpp"
#include "engine/script.hpp"

namespace lumi {

// The one sound manager: plays every one-shot effect of the game on its own source, only
// while "soundtoggle" is "on", and each frame sets the music and the three loops by scene,
// settings and state keys. The first one created stays for the life of the engine; copies
// that later scenes bring destroy themselves.
class Bgsoundscript : public Cloneable<Bgsoundscript, Script> {
public:
    // The fifteen one-shot effects, set in the scene.
    std::shared_ptr<AudioClip> impact, completedsound_initial, completedsound_second,
        failedsound_initial, failedsound_second, collisionsound, carhorn, keysound, playtoselect,
        sunroofsound, carselections, back_going_sound, tiresound, coinz;
    std::shared_ptr<AudioClip> clocktick;  // Time mode's countdown in its last seconds
    // The track `bgs` plays in the menus and the loading scene, and the one in levels.
    std::shared_ptr<AudioClip> menuMusic, levelMusic;
    Ref<AudioSource> audioSource;
    // Children of the manager's object, so they survive scene changes with it; each holds
    // an AudioSource.
    Ref<Object> bgs;           // background music
    Ref<Object> gearbtnbg;     // gear loop
    Ref<Object> sunroofbg;     // sunroof-motor loop
    Ref<Object> coinzsoundbg;  // coin-counting loop

    // The one-shot fields by name ("impact", "carhorn", …), for tools that name them.
    using ClipField = std::shared_ptr<AudioClip> Bgsoundscript::*;
    static const std::vector<std::pair<std::string_view, ClipField>>& oneShotFields();

    // The engine's sound manager; null before the first one is created.
    static Bgsoundscript* Instance(Engine& engine);
    static void resetClassWide(Engine& engine);
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Fills every clip from the sound files in `soundDir`, through the engine's asset cache.
    void useClips(Engine& engine, const std::filesystem::path& soundDir);

    void clicksoundplay() { playOnce(impact); }
    void clocktickplayed() { playOnce(clocktick); }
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
    void started() override;
    void frame() override;
    void destroyed() override;

private:
    void playOnce(const std::shared_ptr<AudioClip>& clip);
    void playTrack(const std::shared_ptr<AudioClip>& track);
};

}  // namespace lumi
