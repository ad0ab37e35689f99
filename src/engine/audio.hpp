#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/object.hpp"

namespace lumi {

// A sound: mono samples, full scale at 1. Generated ones are floats; read from a file they
// stay 16-bit, where the file lies mapped (see readWav): the music is most of the game's
// sound, and only what plays of it is read in.
struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;
    std::span<const std::int16_t> pcm16;     // instead of `samples` when not empty
    std::shared_ptr<const void> pcm16Owner;  // what holds them
    void keep16(std::vector<std::int16_t> pcm) {
        auto owned = std::make_shared<const std::vector<std::int16_t>>(std::move(pcm));
        pcm16 = *owned;
        pcm16Owner = std::move(owned);
    }
    std::size_t frames() const { return pcm16.empty() ? samples.size() : pcm16.size(); }
    float sample(std::size_t i) const {
        return pcm16.empty() ? samples[i] : static_cast<float>(pcm16[i]) / 32768.f;
    }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0.f;
    }
};

using VoiceId = std::uint64_t;

// One playing sound: a source's own clip, or a one-shot layered on the source.
struct Voice {
    VoiceId id = 0;
    std::uint64_t source = 0;  // the AudioSource's id
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;    // source volume × one-shot scale; the master volume applies on top
    float pitch = 1.f;     // playback rate: 2 plays an octave higher, twice as fast
    bool pitched = false;  // its pitch may change while it plays
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    double position = 0.0;  // seconds played
};

// The audio model: the voices that play now, advanced in real time each frame. A backend
// makes them audible; headless, tests read the voices and the record of every start.
class Mixer {
public:
    struct Started {
        std::string clip;
        float volume;
        bool oneShot;
        long frame;
        std::uint64_t serial;  // how many starts came before this one, since the mixer began
    };

    float masterVolume = 1.f;

    VoiceId start(std::uint64_t source, std::shared_ptr<AudioClip> clip, float volume, bool loop,
                  bool oneShot, long frame);
    void stopSource(std::uint64_t source, bool oneShotsToo);
    void setSourceVolume(std::uint64_t source, float volume);
    void setSourcePitch(std::uint64_t source, float pitch);
    void setSourcePaused(std::uint64_t source, bool paused);
    bool sourcePlaying(std::uint64_t source) const;
    void advance(float realDt);

    const std::vector<Voice>& voices() const { return voices_; }
    Voice* find(VoiceId id);
    const std::vector<Started>& history() const { return history_; }
    int countStarted(std::string_view clip) const;
    void clearHistory() { history_.clear(); }

private:
    VoiceId nextId_ = 1;
    std::vector<Voice> voices_;
    std::vector<Started> history_;
    std::uint64_t starts_ = 0;
};

class AudioSource : public Cloneable<AudioSource> {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;
    float pitch = 1.f;
    // Set for a sound whose pitch follows the game (an engine): the backend resamples it.
    bool pitched = false;
    bool loop = false;
    bool playOnStart = false;  // plays each time its object is shown
    bool mute = false;

    AudioSource() = default;
    ~AudioSource() override;
    AudioSource(const AudioSource& o)
        : Cloneable(o),
          clip(o.clip),
          volume(o.volume),
          pitch(o.pitch),
          pitched(o.pitched),
          loop(o.loop),
          playOnStart(o.playOnStart),
          mute(o.mute) {}

    void play();
    void stop();
    void pause();
    bool isPlaying() const;
    void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.f);
    std::uint64_t sourceId() const { return sourceId_; }
    // Pushes volume, mute and pitch to the playing voices; the engine calls it every frame.
    void sync();

protected:
    void attached() override;
    void shownChanged(bool shown) override;
    void detaching() override;

private:
    std::uint64_t sourceId_ = 0;
};

}  // namespace lumi
