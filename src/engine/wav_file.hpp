#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/audio.hpp"

namespace lumi {

// Sound files: 16-bit PCM WAV. Reading mixes stereo down to mono; anything else (8-bit,
// float, compressed) is refused with a reason. A mono file read `compact` keeps its 16-bit
// samples (AudioClip::pcm16); otherwise, and for stereo, they come as floats.
std::optional<AudioClip> readWav(const std::filesystem::path& file, std::string* why = nullptr,
                                 bool compact = false);

// Writes mono 16-bit PCM, clamping to full scale. Written next to the target and renamed
// over it, so a failed write leaves no half file.
bool writeWav(const std::filesystem::path& file, std::span<const float> samples, int sampleRate,
              std::string* why = nullptr);

}  // namespace lumi
