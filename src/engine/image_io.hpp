#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render.hpp"

namespace lumi {

// Image files for screenshots and captures. The writers encode in memory, then replace the
// file in one rename, so a failed write never leaves half a file behind. On failure they
// return false and, when `why` is given, say why in one line.
bool writePng(const Texture& image, const std::filesystem::path& file, std::string* why = nullptr);
bool writeJpeg(const Texture& image, const std::filesystem::path& file, int quality = 90,
               std::string* why = nullptr);

// Encodes `channels` bytes per pixel (3 RGB or 4 RGBA), rows top first, `stride` bytes apart;
// empty when the encoder fails.
std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height, int channels,
                                    int stride);
std::vector<std::uint8_t> encodeJpeg(const std::uint8_t* pixels, int width, int height,
                                     int channels, int quality = 90);

// A PNG or JPEG file as an RGBA texture (row 0 at the top); nullopt when unreadable.
std::optional<Texture> readImage(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace lumi
