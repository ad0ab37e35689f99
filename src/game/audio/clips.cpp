/*
 * Builds the file path from a bare sound name, uses that path as the cache key, and leaves reading
 * the file to the callback handed to the cache.
 */
#include "game/audio/clips.hpp"

#include <string>

#include "engine/asset_cache.hpp"
#include "engine/log.hpp"
#include "engine/wav_file.hpp"

namespace lumi::clips {

std::shared_ptr<AudioClip> load(AssetCache& assets, const std::filesystem::path& soundDir,
                                std::string_view name, Log& log) {
    const auto file = soundDir / (std::string(name) + ".wav");
    return assets.get<AudioClip>("sound:" + file.string(), [&] {
        std::string why;
        auto read = readWav(file, &why, true);
        // This moves the value out of `read`, not `read` itself, so the failure test below still
        // works.
        auto clip = std::make_shared<AudioClip>(read ? std::move(*read) : AudioClip{});
        if (!read) log.info("sound: {}; it plays as silence", why);
        clip->name = std::string(name);
        return clip;
    });
}

}  // namespace lumi::clips
