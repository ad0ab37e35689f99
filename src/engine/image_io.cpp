/*
 * Converts between textures in memory and PNG or JPEG files. Writing runs in three steps: the
 * texture's size is checked, stb encodes it into a byte vector, and replaceFile puts those bytes
 * on disk. The encoders signal failure with an empty vector, which the storing step turns into a
 * message. Reading goes the other way and expands whatever the file holds to four channels.
 */
#include "engine/image_io.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "engine/file_io.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace lumi {

namespace {

void say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

// The callback stb calls with encoded output. It may run several times for one image, so it adds
// to the vector passed as context rather than replacing its contents.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool usable(const Texture& image, const std::filesystem::path& file, std::string* why) {
    // Four bytes per pixel are required, so a 2x2 image must hold exactly 16; a shorter buffer
    // would make the encoder read past its end. Widening the width first keeps the product out of
    // int arithmetic.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        say(why, fmt::format("cannot write {}: the image is empty or malformed ({}x{}, {} bytes)",
                             file.string(), image.width, image.height, image.rgba.size()));
        return false;
    }
    return true;
}

bool store(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file,
           std::string* why) {
    // An empty result must stop here, or the existing file would be replaced by an empty one.
    if (bytes.empty()) {
        say(why, fmt::format("cannot write {}: the encoder failed", file.string()));
        return false;
    }
    return replaceFile(bytes, file, why);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height, int channels,
                                    int stride) {
    std::vector<std::uint8_t> bytes;
    if (!pixels || width <= 0 || height <= 0) return bytes;
    // Output already appended before a failure is dropped, so callers only need to test for empty.
    if (!stbi_write_png_to_func(append, &bytes, width, height, channels, pixels, stride))
        bytes.clear();
    return bytes;
}

std::vector<std::uint8_t> encodeJpeg(const std::uint8_t* pixels, int width, int height,
                                     int channels, int quality) {
    std::vector<std::uint8_t> bytes;
    if (!pixels || width <= 0 || height <= 0) return bytes;
    // Quality is forced into 1..100, so 150 encodes as 100. JPEG has no alpha, and stb ignores a
    // fourth channel.
    if (!stbi_write_jpg_to_func(append, &bytes, width, height, channels, pixels,
                                std::clamp(quality, 1, 100)))
        bytes.clear();
    return bytes;
}

bool writePng(const Texture& image, const std::filesystem::path& file, std::string* why) {
    if (!usable(image, file, why)) return false;
    return store(encodePng(image.rgba.data(), image.width, image.height, 4, image.width * 4), file,
                 why);
}

bool writeJpeg(const Texture& image, const std::filesystem::path& file, int quality,
               std::string* why) {
    if (!usable(image, file, why)) return false;
    return store(encodeJpeg(image.rgba.data(), image.width, image.height, 4, quality), file, why);
}

std::optional<Texture> readImage(const std::filesystem::path& file, std::string* why) {
    const std::vector<unsigned char> bytes = readFile(file).value_or(std::vector<unsigned char>{});
    // A missing, unreadable or empty file gets the same message.
    if (bytes.empty()) {
        say(why, fmt::format("cannot read {}", file.string()));
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks stb for RGBA output whatever the file holds; `channels` receives the file's
    // own count and is not used.
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        say(why, fmt::format("cannot read {}: {}", file.string(), stbi_failure_reason()));
        return std::nullopt;
    }
    Texture image;
    image.width = w;
    image.height = h;
    image.name = file.filename().string();
    // The pixels are copied into the texture because stb's buffer must be given back with
    // stbi_image_free.
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace lumi
