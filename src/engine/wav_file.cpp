/*
 * Turns WAV bytes into an AudioClip and mono float samples back into a WAV file. The reader gets
 * the bytes from a mapping or a full read, walks the chunk list to find the format and the
 * samples, and only then picks how the clip holds them: a view into the mapping, a 16-bit copy or
 * floats. The writer builds header and samples in one buffer and hands it to replaceFile. Failures
 * come back as an empty optional or false, with the text going through `why` when the caller
 * passed one.
 */
#include "engine/wav_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/file_io.hpp"

namespace lumi {

namespace {

void say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

// Assembles the value lowest byte first, so it works at odd addresses and on any host: 44 AC 00 00
// gives 44100. The top byte is widened before its shift because as a plain int a value of 0x80 or
// more would land in the sign bit.
std::uint32_t u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void putTag(std::vector<unsigned char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::optional<AudioClip> readWav(const std::filesystem::path& file, std::string* why,
                                 bool compact) {
    // Kept 16-bit, the samples are read where the file lies mapped.
    std::shared_ptr<const FileMapping> mapped = compact ? FileMapping::open(file) : nullptr;
    // A mapping that could not be opened leaves `mapped` null, so a compact request falls back to
    // reading the whole file.
    const auto read = mapped ? std::nullopt : readFile(file);
    if (!mapped && !read) {
        say(why, fmt::format("cannot open {}", file.string()));
        return std::nullopt;
    }
    const std::span<const unsigned char> bytes = mapped ? mapped->bytes() : std::span(*read);
    const auto bad = [&](std::string_view what) {
        say(why, fmt::format("{}: {}", file.string(), what));
        return std::nullopt;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return bad("not a WAV file");
    int channels = 0, rate = 0, bits = 0, format = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    // The walk goes on past the data chunk, so the two chunks may come in either order and a
    // repeated one replaces the earlier. Fewer than 8 trailing bytes are ignored.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = u32(&bytes[at + 4]);
        const std::size_t body = at + 8;
        // Compared by subtraction: the loop condition keeps `body` within the file, so this cannot
        // wrap, whereas adding a huge size to `body` could.
        if (size > bytes.size() - body) return bad("a chunk runs past the end of the file");
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            format = u16(&bytes[body]);
            channels = u16(&bytes[body + 2]);
            rate = static_cast<int>(u32(&bytes[body + 4]));
            bits = u16(&bytes[body + 14]);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = &bytes[body];
            dataSize = size;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a 5-byte chunk
        // at 12 has its body at 20 and the next chunk at 26.
        at = body + size + (size & 1);
    }
    if (!data || format == 0) return bad("no format or no data chunk");
    // A rate of 2^31 or more turned negative in the cast above and is refused here too.
    if (format != 1 || bits != 16 || channels < 1 || channels > 2 || rate <= 0)
        return bad(fmt::format("unsupported format {} ({} bits, {} channels, {} Hz)", format, bits,
                               channels, rate));
    AudioClip clip;
    clip.name = file.stem().string();
    clip.sampleRate = rate;
    // Rounds down, dropping an incomplete last frame: 10 bytes of stereo give 2 frames.
    const std::size_t frames = dataSize / (2u * channels);
    if (compact && channels == 1) {
        // The file's bytes can serve as samples directly only if the host is little-endian and the
        // address is aligned. They must also come from the mapping, since the buffer in `read`
        // dies on return.
        if (mapped && std::endian::native == std::endian::little &&
            reinterpret_cast<std::uintptr_t>(data) % alignof(std::int16_t) == 0) {
            clip.pcm16 = {reinterpret_cast<const std::int16_t*>(data), frames};
            // The clip takes over the mapping, which has to live as long as the pcm16 view into
            // it.
            clip.pcm16Owner = std::move(mapped);
            return clip;
        }
        std::vector<std::int16_t> pcm(frames);
        for (std::size_t i = 0; i < frames; ++i)
            pcm[i] = static_cast<std::int16_t>(u16(data + 2 * i));
        clip.keep16(std::move(pcm));
        return clip;
    }
    clip.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.f;
        for (int c = 0; c < channels; ++c)
            sum += static_cast<std::int16_t>(u16(data + 2 * (i * channels + c))) / 32768.f;
        // Averages the channels, so the mix stays within -1 to 1: left 16384 and right 0 sum to
        // 0.5 and give 0.25.
        clip.samples[i] = sum / channels;
    }
    return clip;
}

bool writeWav(const std::filesystem::path& file, std::span<const float> samples, int sampleRate,
              std::string* why) {
    std::vector<unsigned char> out;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts everything after the first 8 bytes: 100 samples take 200 bytes, so this is 236 in a
    // file of 244.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate * 2));
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : samples) {
        // Clamping would let NaN through to lround, which has no defined result for it. Infinities
        // become silence as well, not full scale.
        const float c = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
        // Scaling by 32767 keeps 1.0 inside 16 bits; -1.0 becomes -32767 and 0.5 rounds from
        // 16383.5 to 16384.
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.f))));
    }
    return replaceFile(out, file, why);
}

}  // namespace lumi
