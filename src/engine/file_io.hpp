#pragma once

#include <filesystem>
#include <memory>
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

// A file mapped read-only: its pages are read in as they are touched, and the system may drop
// them again, so a long file held this way costs memory only where it is being read. The
// file must not shrink while mapped.
class FileMapping {
public:
    // Null when the file cannot be opened or mapped (an empty one included).
    static std::shared_ptr<const FileMapping> open(const std::filesystem::path& file);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    std::span<const unsigned char> bytes() const { return bytes_; }

private:
    explicit FileMapping(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    std::span<const unsigned char> bytes_;
};

}  // namespace lumi
