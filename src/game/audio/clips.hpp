#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/audio.hpp"

namespace lumi {
class AssetCache;
class Log;
}  // namespace lumi

namespace lumi::clips {

// The game's sounds: WAV files under assets/sounds, made by tools/sound_gen. Each file is
// read once per engine (kept in its asset cache) and shared. A missing or unreadable file
// costs one log line and plays as silence under its name.
std::shared_ptr<AudioClip> load(AssetCache& assets, const std::filesystem::path& soundDir,
                                std::string_view name, Log& log);

}  // namespace lumi::clips
