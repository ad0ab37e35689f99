/*
 * Sends events to the engine's analytics service, or to the debug log when there is none, and
 * implements the service as a file of JSON lines. The file is opened on the first event and kept
 * open; a failed write closes it, so the next event goes through ensureOpen() again, which also
 * ends any half-written line. read() turns such a file back into events, without their time
 * stamps.
 */
#include "platform/analytics.hpp"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/engine.hpp"

namespace lumi {

namespace {

double systemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// True when the file is there, not empty, and its last byte ends a line.
bool endsMidLine(const std::filesystem::path& file) {
    // Opened at the end, so tellg() gives the size; it is -1 on failure and 0 for an empty file.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    // Preset to a line end, so a read that fails counts as a complete line.
    char last = '\n';
    in.get(last);
    return last != '\n';
}

}  // namespace

void logEvent(Engine& engine, std::string_view name, const EventParams& params) {
    if (Analytics* analytics = engine.service<Analytics>()) {
        analytics->logEvent(name, params);
        return;
    }
    std::string text;
    for (const auto& [key, value] : params) text += fmt::format(" {}={}", key, value);
    engine.log().info("analytics (no service): {}{}", name, text);
}

FileAnalytics::FileAnalytics(std::filesystem::path file, Log& log, std::function<double()> clock)
    : path_(std::move(file)), log_(log), clock_(clock ? std::move(clock) : systemSeconds) {}

FileAnalytics::~FileAnalytics() {
    if (out_) std::fclose(out_);
}

bool FileAnalytics::ensureOpen() {
    if (out_) return true;
    // A line cut short by a crash stays on its own, so the next event is still readable.
    const bool torn = endsMidLine(path_);
    out_ = std::fopen(path_.c_str(), "ab");
    if (!out_) {
        // `warned_` limits a run of failures to one log line; the next successful write resets it.
        if (!warned_)
            log_.info("analytics: cannot open {}; events are not recorded", path_.string());
        warned_ = true;
        return false;
    }
    if (torn) {
        log_.info("analytics: {} ended in a cut-off line; it is kept as it is", path_.string());
        std::fputc('\n', out_);
    }
    return true;
}

void FileAnalytics::logEvent(std::string_view name, const EventParams& params) {
    if (!ensureOpen()) return;
    nlohmann::json j;
    j["event"] = name;
    // Without this an event with no parameters would be written with null in place of {}.
    j["params"] = nlohmann::json::object();
    for (const auto& [key, value] : params) j["params"][key] = value;
    j["time"] = clock_();
    // Strings have their line breaks escaped, which keeps an event on one line. Bytes that are not
    // valid UTF-8 are replaced, where the default handler would throw. Example:
    // {"event":"start","params":{"level":3},"time":12.5}.
    const std::string line =
        j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size();
    if (written && std::fflush(out_) == 0) {
        warned_ = false;
        return;
    }
    if (!warned_)
        log_.info("analytics: cannot write to {}; event '{}' is lost", path_.string(), name);
    warned_ = true;
    std::fclose(out_);  // reopened for the next event
    out_ = nullptr;
}

std::vector<AnalyticsEvent> FileAnalytics::read(const std::filesystem::path& file) {
    std::vector<AnalyticsEvent> events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a cut-off line parses to a discarded value, which fails the
        // is_object() test and is skipped.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("event") || !j["event"].is_string()) continue;
        AnalyticsEvent e{j["event"].get<std::string>(), {}};
        // Missing parameters leave the map empty, and values that are not whole numbers, such as
        // 2.5, are left out while the event is kept.
        if (auto p = j.find("params"); p != j.end() && p->is_object())
            for (const auto& [key, value] : p->items())
                if (value.is_number_integer()) e.params[key] = value.get<int>();
        events.push_back(std::move(e));
    }
    return events;
}

}  // namespace lumi
