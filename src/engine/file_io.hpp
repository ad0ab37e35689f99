#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumi {

// Writes `bytes` next to `file`, then renames over it, so a failed write never leaves half a
// file behind. On failure returns false and, when `why` is given, says why in one line.
bool replaceFile(std::span<const unsigned char> bytes, const std::filesystem::path& file,
                 std::string* why = nullptr);

// The whole file in one read (a byte-wise stream copy is slow in the debug and sanitizer
// builds, and every scene reads its sounds); nothing when it cannot be opened or read.
std::optional<std::vector<unsigned char>> readFile(const std::filesystem::path& file);

}  // namespace lumi
