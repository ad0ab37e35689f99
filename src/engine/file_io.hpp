#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace lumi {

// Writes `bytes` next to `file`, then renames over it, so a failed write never leaves half a
// file behind. On failure returns false and, when `why` is given, says why in one line.
bool replaceFile(std::span<const unsigned char> bytes, const std::filesystem::path& file,
                 std::string* why = nullptr);

}  // namespace lumi
