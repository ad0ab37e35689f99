/*
 * Writes lines to stderr and to a file that is moved aside when the next line would pass its
 * limit. The public calls here take the mutex, while the private writers expect it held and must
 * not lock it again. A line enters the recent list before it is counted as a repeat or written.
 */
#include "engine/log.hpp"

#include <system_error>

namespace lumi {

Log::~Log() {
    std::lock_guard lock(mutex_);
    writeRepeats();
    if (file_) std::fclose(file_);
}

void Log::openFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    std::lock_guard lock(mutex_);
    // A pending count belongs to the line above it, so it goes to the old file before the switch.
    writeRepeats();
    if (file_) std::fclose(file_);
    path_ = path;
    maxBytes_ = maxBytes;
    std::error_code ec;
    fileBytes_ = std::filesystem::exists(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    // A failed file_size returns the largest uintmax_t, which would upset the running count.
    if (ec) fileBytes_ = 0;
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) std::fprintf(stderr, "log: cannot open %s; logging to stderr only\n", path.c_str());
}

void Log::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    recent_.emplace_back(text);
    if (recent_.size() > kKept) recent_.pop_front();
    // Three times "a" and then "b" writes a, "(the line above 2 more times)", b; the recent list
    // gets all four.
    if (written_ && text == last_) {
        ++repeats_;
        return;
    }
    writeRepeats();
    write(text);
    last_ = text;
    written_ = true;
}

void Log::writeRepeats() {
    if (repeats_ == 0) return;
    const std::string count =
        fmt::format("(the line above {} more time{})", repeats_, repeats_ == 1 ? "" : "s");
    repeats_ = 0;
    write(count);
}

void Log::write(std::string_view text) {
    if (!quiet_) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    if (!file_) return;
    const std::uintmax_t bytes = text.size() + 1;
    // With a limit of 100 and 90 bytes used, 9 characters plus newline fit; 10 start a new file.
    // An empty file takes even an oversized line.
    if (fileBytes_ > 0 && fileBytes_ + bytes > maxBytes_) {
        std::fclose(file_);
        std::filesystem::path older = path_;
        older += ".1";
        std::error_code ec;
        std::filesystem::rename(path_, older, ec);
        // "w": should the move fail, the file still starts afresh rather than grow.
        file_ = std::fopen(path_.c_str(), "w");
        fileBytes_ = 0;
        if (!file_) {
            std::fprintf(stderr, "log: cannot reopen %s; logging to stderr only\n", path_.c_str());
            return;
        }
    }
    std::fprintf(file_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(file_);
    fileBytes_ += bytes;
}

std::deque<std::string> Log::recent() const {
    std::lock_guard lock(mutex_);
    return recent_;
}

bool Log::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : recent_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void Log::clearRecent() {
    std::lock_guard lock(mutex_);
    recent_.clear();
}

}  // namespace lumi
