/*
 * Turns the time of each frame into a whole number of samples on one growing buffer, notes each
 * one-shot voice once by its id, and writes both out on request.
 */
#include "app/audio_recorder.hpp"

#include <fmt/format.h>

#include <fstream>

#include "engine/file_io.hpp"
#include "engine/wav_file.hpp"

namespace lumi {

void AudioRecorder::afterFrame(const Mixer& mixer, float dt) {
    for (const Voice& v : mixer.voices()) {
        if (!v.oneShot || !v.clip || !seen_.insert(v.id).second) continue;
        cues_ += fmt::format("{:.4f} {}\n", seconds(), v.clip->name);
    }
    mixdown_.sync(mixer);
    // At 1/60 s a frame owes 367.5 samples: 367 are rendered and the half is carried, so the next
    // frame renders 368.
    owed_ += static_cast<double>(dt) * kRate;
    const auto count = static_cast<std::size_t>(owed_);
    owed_ -= static_cast<double>(count);
    const std::size_t from = samples_.size();
    samples_.resize(from + count, 0.f);
    const auto block = std::span<float>(samples_).subspan(from);
    mixdown_.render(block);
    PcmMixdown::softLimit(block);
}

bool AudioRecorder::write(const std::filesystem::path& file, std::string* why) const {
    if (!writeWav(file, samples_, kRate, why)) return false;
    auto cueFile = file;
    cueFile += ".cues";
    return replaceFile(
        std::span(reinterpret_cast<const unsigned char*>(cues_.data()), cues_.size()), cueFile,
        why);
}

}  // namespace lumi
