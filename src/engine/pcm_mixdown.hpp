#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/audio.hpp"

namespace lumi {

// The mixer's voices rendered to mono PCM, as a speaker would hear them: each voice from its
// own cursor, resampled to the output rate at its pitch, times its volume and the master
// volume. Volume changes glide over one block, so a fade does not crackle. It follows the
// mixer only at `sync`, so the rendering may run on another thread between syncs (the caller
// keeps the two apart).
class PcmMixdown {
public:
    explicit PcmMixdown(int sampleRate) : rate_(sampleRate) {}

    // New voices start from their beginning, gone ones stop; volume, pitch and pause follow.
    // With `pitchedOnly`, only voices whose pitch may change are taken.
    void sync(const Mixer& mixer, bool pitchedOnly = false);
    // Adds the next `out.size()` samples to `out`.
    void render(std::span<float> out);

    // Keeps a mixed signal inside full scale: untouched up to 0.8, then bent smoothly
    // towards 1 so that many sounds at once saturate instead of clipping.
    static void softLimit(std::span<float> mixed);

    int sampleRate() const { return rate_; }
    std::size_t playing() const { return voices_.size(); }

private:
    struct Playing {
        VoiceId id;
        std::shared_ptr<AudioClip> clip;
        double cursor = 0.0;  // in clip samples
        float volume = 0.f;   // target, master included
        float current = 0.f;  // where the glide stands
        float pitch = 1.f;
        bool loop = false;
        bool paused = false;
        bool done = false;
    };
    int rate_;
    std::vector<Playing> voices_;
};

}  // namespace lumi
