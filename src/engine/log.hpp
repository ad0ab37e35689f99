#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace lumi {

// The debug log: free-text lines, no levels. Each line goes to stderr (unless quiet) and,
// once a data folder is known, to its log file. The last lines are kept for tests.
class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Appends to `path`; a file that cannot be opened costs one stderr line, nothing more.
    void openFile(const std::filesystem::path& path);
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

private:
    mutable std::mutex mutex_;  // the screenshot writer logs from its own thread
    std::FILE* file_ = nullptr;
    bool quiet_ = false;
    std::deque<std::string> recent_;
};

}  // namespace lumi
