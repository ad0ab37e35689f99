#include "engine/log.hpp"

namespace lumi {

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::openFile(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) std::fprintf(stderr, "log: cannot open %s; logging to stderr only\n", path.c_str());
}

void Log::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (!quiet_) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    if (file_) {
        std::fprintf(file_, "%.*s\n", static_cast<int>(text.size()), text.data());
        std::fflush(file_);
    }
    recent_.emplace_back(text);
    if (recent_.size() > kKept) recent_.pop_front();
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
