#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/pcm_mixdown.hpp"

namespace lumi {

// A sink for the game's sound in --headless and --offscreen runs: after every frame it mixes
// that frame's worth of every voice, as a speaker would hear it, and at the end writes a
// mono WAV file and, beside it (FILE.cues), when each one-shot started: "SECONDS CLIP".
class AudioRecorder {
public:
    static constexpr int kRate = 22050;

    AudioRecorder() : mixdown_(kRate) {}
    // Records `dt` seconds of what the mixer plays now.
    void afterFrame(const Mixer& mixer, float dt);
    bool write(const std::filesystem::path& file, std::string* why) const;

    const std::vector<float>& samples() const { return samples_; }
    double seconds() const { return static_cast<double>(samples_.size()) / kRate; }

private:
    PcmMixdown mixdown_;
    std::vector<float> samples_;
    double owed_ = 0.0;  // samples of frames not yet rendered (frames are not whole samples)
    std::unordered_set<VoiceId> seen_;
    std::string cues_;
};

}  // namespace lumi
