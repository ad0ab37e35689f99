/*
 * Reads time in seconds from a replaceable source and turns it into local calendar days. System,
 * stopped and frame-driven clocks differ only in the two functions they are built with, so the day
 * arithmetic is shared. The zone offset is looked up for the moment being converted.
 */
#include "platform/wall_clock.hpp"

#include <chrono>
#include <ctime>

#include "engine/engine.hpp"

namespace lumi {

namespace {

std::int64_t systemSeconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

std::int64_t localZoneOffset(std::int64_t t) {
    const std::time_t at = static_cast<std::time_t>(t);
    std::tm local{};
    // A failed conversion falls back to UTC.
    if (!localtime_r(&at, &local)) return 0;
    return local.tm_gmtoff;
}

// Floor division, so that moments before the epoch fall on the day before.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // For -1 / 86400 the quotient is 0 with a remainder of -1, so 1 is subtracted and the day is
    // -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

WallClock::WallClock() : WallClock(systemSeconds, localZoneOffset) {}

WallClock::WallClock(Source source, ZoneOffset zone)
    : source_(std::move(source)), zone_(std::move(zone)) {}

std::unique_ptr<WallClock> WallClock::stopped(std::int64_t start, std::int64_t utcOffset) {
    return std::make_unique<WallClock>([start] { return start; },
                                       [utcOffset](std::int64_t) { return utcOffset; });
}

std::unique_ptr<WallClock> WallClock::followingFrames(Engine& engine) {
    const std::int64_t start = systemSeconds();
    return std::make_unique<WallClock>(
        [start, &engine] {
            // The engine is held by reference and must outlive the clock.
            return start + static_cast<std::int64_t>(engine.clock().unscaledTime());
        },
        localZoneOffset);
}

std::int64_t WallClock::localDay(std::int64_t t) const {
    return floorDiv(t + zone_(t), 86400);
}

std::int64_t WallClock::secondsUntilDay(std::int64_t day) const {
    const std::int64_t t = now();
    // Both terms are local seconds: at t = 0 with offset 3600, day 1 is 82800 away.
    return day * 86400 - (t + zone_(t));
}

std::int64_t wallNow(Engine& engine) {
    if (const WallClock* c = engine.service<WallClock>()) return c->now();
    return systemSeconds();
}

}  // namespace lumi
