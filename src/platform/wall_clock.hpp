#pragma once

#include <cstdint>
#include <functional>

#include "engine/service.hpp"

namespace lumi {

class Engine;

// The calendar time the game reads for what runs on days and minutes, not frames: lives
// coming back, the daily reward. Seconds since the epoch, plus a shift that tests and the
// automation runner use to move the clock forwards or backwards.
class WallClock : public Service {
public:
    using Source = std::function<std::int64_t()>;
    // Seconds east of UTC in the local time zone at a given moment.
    using ZoneOffset = std::function<std::int64_t(std::int64_t)>;

    // The system clock in the local time zone.
    WallClock();
    WallClock(Source source, ZoneOffset zone);

    // Tests: a clock stopped at `start`, `utcOffset` seconds east of UTC; only shift() moves it.
    static std::unique_ptr<WallClock> stopped(std::int64_t start, std::int64_t utcOffset = 0);
    // Scripted runs: the system time at launch, then advancing with the engine's unscaled frame
    // time, so a run repeats frame for frame however fast the machine is.
    static std::unique_ptr<WallClock> followingFrames(Engine& engine);

    std::int64_t now() const { return source_() + shift_; }
    // The local calendar day of `t`, counted from 1970-01-01.
    std::int64_t localDay(std::int64_t t) const;
    std::int64_t today() const { return localDay(now()); }
    // Seconds from now to the start of local day `day`; negative once it has begun.
    std::int64_t secondsUntilDay(std::int64_t day) const;

    void shift(std::int64_t seconds) { shift_ += seconds; }

private:
    Source source_;
    ZoneOffset zone_;
    std::int64_t shift_ = 0;
};

// The engine's wall clock; the system clock when it has none.
std::int64_t wallNow(Engine& engine);

}  // namespace lumi
