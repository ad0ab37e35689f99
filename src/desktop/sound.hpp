#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"
#include "engine/pcm_mixdown.hpp"

struct Mix_Chunk;

namespace lumi {
class Log;
}

namespace lumi::desktop {

// Makes the engine's mixer audible through SDL_mixer: each voice gets a channel of its own,
// so one-shots overlap; voices whose pitch follows the game (the engine) are resampled by
// our own mixdown, added after SDL_mixer's mix. Without a sound device the game plays
// silently (one log line).
class Sound {
public:
    static constexpr int kChannels = 32;
    // The device's rate: the clips' own (see AudioClip::sampleRate).
    static constexpr int kRate = 22050;
    // Samples per device buffer: at 22.05 kHz a buffer lasts 5.8 ms, so a click started by a
    // frame is heard within one more buffer, and a press within 30 ms even when it waits a
    // whole frame to be read.
    static constexpr int kBufferSamples = 128;

    explicit Sound(Log& log);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool available() const { return open_; }
    // Mirrors the mixer's voices: new ones start, gone ones stop, volume and pause follow.
    void sync(const Mixer& mixer);
    // The channel a voice plays on; -1 when it plays on none.
    int channelOf(VoiceId voice) const;
    // Voices resampled by the mixdown now.
    std::size_t pitchedVoices() const;

private:
    struct Chunk {
        std::weak_ptr<AudioClip> clip;
        std::size_t samples = 0;
        std::vector<std::uint8_t> data;          // in the device's format; the chunk points into it
        std::shared_ptr<const void> pcm16Owner;  // or into the clip's own samples, these
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const std::shared_ptr<AudioClip>& clip);
    void release(Chunk& chunk);
    int freeChannel() const;
    static void mixPitched(void* self, std::uint8_t* stream, int bytes);

    Log& log_;
    bool open_ = false;
    bool audioSubsystem_ = false;
    int frequency_ = 0;
    int channels_ = 0;
    std::uint16_t format_ = 0;
    std::unordered_map<const AudioClip*, Chunk> chunks_;
    std::unordered_map<VoiceId, int> playing_;
    long syncs_ = 0;
    // The audio thread renders it while the game syncs it: every touch holds pitchedLock_.
    // SDL_LockAudio() does not serve here: it locks the legacy device, not the one the mixer
    // opened, so the callback could run while the voices were being replaced.
    std::unique_ptr<PcmMixdown> pitched_;
    mutable std::mutex pitchedLock_;
    std::vector<float> scratch_;
};

}  // namespace lumi::desktop
