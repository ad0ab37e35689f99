/*
 * Moves whole files between disk and memory, and maps files so that they can be read in place.
 * Replacing, reading and mapping are independent of each other and share no state. Failure comes
 * back as false, nullopt or null rather than as a thrown file error.
 */
#include "engine/file_io.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>

namespace lumi {

bool replaceFile(std::span<const unsigned char> bytes, const std::filesystem::path& file,
                 std::string* why) {
    // Hands back false so that a failing path can report and return in one statement.
    const auto say = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    // The temporary stays in the target's own folder, because a rename cannot cross file systems:
    // "a.png" is written as "a.png.part".
    std::filesystem::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return say(fmt::format("cannot write {}", file.string()));
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // Copied out first, since the remove below overwrites ec.
        const std::string reason = ec.message();
        std::filesystem::remove(temp, ec);
        return say(fmt::format("cannot write {}: {}", file.string(), reason));
    }
    return true;
}

std::optional<std::vector<unsigned char>> readFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);  // fails on a folder
    if (ec) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // An unopened stream fails here too. An empty file passes and gives an empty vector, not
    // nullopt.
    if (!in) return std::nullopt;
    return bytes;
}

std::shared_ptr<const FileMapping> FileMapping::open(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // mmap refuses a zero length and lseek gives -1 on failure, so both end up as MAP_FAILED.
    void* at = size > 0
                   ? ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0)
                   : MAP_FAILED;
    ::close(fd);  // the mapping keeps the file
    if (at == MAP_FAILED) return nullptr;
    return std::shared_ptr<const FileMapping>(
        new FileMapping({static_cast<const unsigned char*>(at), static_cast<std::size_t>(size)}));
}

FileMapping::~FileMapping() {
    ::munmap(const_cast<unsigned char*>(bytes_.data()), bytes_.size());
}

}  // namespace lumi
