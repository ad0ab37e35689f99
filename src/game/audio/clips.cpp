#include "game/audio/clips.hpp"

#include <map>
#include <string>

#include "engine/log.hpp"
#include "engine/wav_file.hpp"

namespace lumi::clips {

std::shared_ptr<AudioClip> load(const std::filesystem::path& soundDir, std::string_view name,
                                Log& log) {
    // Clips never change once read; every scene's sound manager and every engine in a test
    // run shares them.
    static std::map<std::filesystem::path, std::shared_ptr<AudioClip>> cache;
    const auto file = soundDir / (std::string(name) + ".wav");
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string why;
    auto read = readWav(file, &why);
    auto clip = std::make_shared<AudioClip>(read ? std::move(*read) : AudioClip{});
    if (!read) log.info("sound: {}; it plays as silence", why);
    clip->name = std::string(name);
    cache.emplace(file, clip);
    return clip;
}

}  // namespace lumi::clips
