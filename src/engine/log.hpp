#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace lumi {

// The debug log: free-text lines, no levels. Each line goes to stderr (unless quiet) and,
// once a data folder is known, to its log file. The last lines are kept for tests.
// A line said again and again is written once, then once more as a count when another
// line comes; the file stays within a size, the older part kept as one "<file>.1".
class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Appends to `path`; a file that cannot be opened costs one stderr line, nothing more.
    // A line that would take the file past `maxBytes` first moves it to "<path>.1",
    // replacing the one there, and starts it afresh.
    void openFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kMaxFileBytes);
    void setQuiet(bool quiet) { quiet_ = quiet; }

    void line(std::string_view text);

    template <typename... Args>
    void info(fmt::format_string<Args...> format, Args&&... args) {
        line(fmt::format(format, std::forward<Args>(args)...));
    }

    // The most recent lines (at most kKept), oldest first.
    std::deque<std::string> recent() const;
    bool contains(std::string_view fragment) const;
    void clearRecent();

    static constexpr std::size_t kKept = 512;
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

private:
    void write(std::string_view text);
    void writeRepeats();

    mutable std::mutex mutex_;  // any thread may log
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::uintmax_t maxBytes_ = kMaxFileBytes;
    std::uintmax_t fileBytes_ = 0;
    bool quiet_ = false;
    std::deque<std::string> recent_;  // every line, repeats too: tests count them
    std::string last_;                // the last line written
    std::size_t repeats_ = 0;         // times it came again since
    bool written_ = false;
};

}  // namespace lumi
