#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/service.hpp"

namespace lumi {

class Engine;
class Log;

// Named parameters of one event; every parameter the game sends is a whole number.
using EventParams = std::map<std::string, int, std::less<>>;

struct AnalyticsEvent {
    std::string name;
    EventParams params;
};

// The analytics event service: named custom events with named parameters. Sending never
// fails as far as the game can tell; problems go to the debug log.
class Analytics : public Service {
public:
    virtual void logEvent(std::string_view name, const EventParams& params) = 0;
};

// Sends an event through the Analytics service of `engine`; without one the event only
// reaches the debug log.
void logEvent(Engine& engine, std::string_view name, const EventParams& params);

// Tests: keeps every event in order.
class MemoryAnalytics : public Analytics {
public:
    void logEvent(std::string_view name, const EventParams& params) override {
        events_.push_back({std::string(name), params});
    }
    const std::vector<AnalyticsEvent>& events() const { return events_; }

private:
    std::vector<AnalyticsEvent> events_;
};

// The local event log: one JSON object per line, appended and flushed per event, so a
// crash loses at most the event being written and never an earlier one.
class FileAnalytics : public Analytics {
public:
    // `clock` gives the time stamp of each event (seconds since the epoch); by default the
    // system clock.
    FileAnalytics(std::filesystem::path file, Log& log, std::function<double()> clock = {});
    ~FileAnalytics() override;
    FileAnalytics(const FileAnalytics&) = delete;
    FileAnalytics& operator=(const FileAnalytics&) = delete;

    void logEvent(std::string_view name, const EventParams& params) override;
    const std::filesystem::path& file() const { return path_; }

    // Every event in `file`; lines that are not events are skipped.
    static std::vector<AnalyticsEvent> read(const std::filesystem::path& file);

private:
    bool ensureOpen();

    std::filesystem::path path_;
    Log& log_;
    std::function<double()> clock_;
    std::FILE* out_ = nullptr;
    bool warned_ = false;
};

}  // namespace lumi
