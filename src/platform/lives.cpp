#include "platform/lives.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "engine/engine.hpp"
#include "platform/wall_clock.hpp"

namespace lumi {

Lives::Lives(Engine& engine, LivesRules rules) : engine_(engine), rules_(rules) {
    rules_.max = std::max(rules_.max, 1);
    rules_.regenSeconds = std::max(rules_.regenSeconds, 1);
}

Lives::State Lives::settle() {
    Prefs& prefs = engine_.prefs();
    const std::int64_t now = wallNow(engine_);
    // A new player starts full; a damaged count is brought into range.
    State s{prefs.has(kCountKey) ? std::clamp(prefs.getInt(kCountKey), 0, rules_.max) : rules_.max,
            now};
    if (s.count >= rules_.max) return s;
    const std::string from = prefs.getString(kWaitKey);
    std::int64_t stored = 0;
    const auto [end, ec] = std::from_chars(from.data(), from.data() + from.size(), stored);
    // A wait that starts after now means the clock went back: it stands, and no life comes
    // until the clock has passed it by a whole period, so going back and forth gains nothing.
    // No wait, an unreadable one, or one more than a day ahead (a damaged save) starts now.
    if (ec == std::errc() && end == from.data() + from.size() && stored <= now + kMaxAhead)
        s.waitFrom = stored;
    const std::int64_t back = std::max<std::int64_t>(now - s.waitFrom, 0) / rules_.regenSeconds;
    if (back >= rules_.max - s.count) {
        s.count = rules_.max;
    } else {
        s.count += static_cast<int>(back);
        s.waitFrom += back * rules_.regenSeconds;
    }
    store(s);
    return s;
}

void Lives::store(const State& s) {
    Prefs& prefs = engine_.prefs();
    prefs.setInt(kCountKey, s.count);
    // At the maximum no wait runs; the one kept is replaced when a life is next taken.
    if (s.count < rules_.max) prefs.setString(kWaitKey, std::to_string(s.waitFrom));
}

int Lives::count() {
    return settle().count;
}

bool Lives::consume() {
    State s = settle();
    if (s.count <= 0) return false;
    // The wait for a life starts when the first one of a full stock is spent.
    if (s.count == rules_.max) s.waitFrom = wallNow(engine_);
    --s.count;
    store(s);
    return true;
}

void Lives::give() {
    State s = settle();
    if (s.count >= rules_.max) return;
    ++s.count;
    store(s);
}

int Lives::secondsToNext() {
    const State s = settle();
    if (s.count >= rules_.max) return 0;
    // Longer than a period while the clock stands behind the wait.
    const std::int64_t left = s.waitFrom + rules_.regenSeconds - wallNow(engine_);
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, kMaxAhead + rules_.regenSeconds));
}

std::string Lives::livesText() {
    return std::to_string(count());
}

std::string Lives::timeToNextText() {
    if (count() >= rules_.max) return "FULL";
    const int left = secondsToNext();
    if (left >= 3600) return fmt::format("{}:{:02}:{:02}", left / 3600, left / 60 % 60, left % 60);
    return fmt::format("{:02}:{:02}", left / 60, left % 60);
}

}  // namespace lumi
