#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/service.hpp"

namespace lumi {

class Engine;

// How many lives there can be and how fast one comes back (settings.json, "lives").
struct LivesRules {
    int max = 5;
    int regenSeconds = 600;
};

// The lives service: a count of lives that come back one by one on a wall-clock timer, up
// to a maximum. Its state lives in the preference store (the count and the moment the
// running wait began), so lives come back while the game is closed, and a write of a life
// commits with whatever else its frame wrote (a reward flag, say) in one transaction.
//
// The clock is the engine's WallClock. Moved backwards, it never makes a life: the running
// wait stands until the clock has passed it again (a day at most). Moved forwards, it brings
// back as many lives as the time allows, never more than the maximum.
//
// The reward dispatch pays a life with give(); the lives panel and the wheel's spin control
// take one with consume().
class Lives : public Service {
public:
    Lives(Engine& engine, LivesRules rules);

    // Preference keys: the count (int) and the start of the running wait (a string of
    // seconds since the epoch, which an int would not hold past 2038).
    static constexpr std::string_view kCountKey = "livesCount";
    static constexpr std::string_view kWaitKey = "livesWaitFrom";
    // Furthest a wait may lie ahead of the clock before it is taken for damage.
    static constexpr std::int64_t kMaxAhead = 24 * 3600;

    int count();
    int max() const { return rules_.max; }
    // Takes one life; false (and nothing changes) at zero.
    bool consume();
    // Adds one life unless the maximum is reached.
    void give();
    // Seconds until the next life comes back; 0 when full.
    int secondsToNext();

    // The count in decimal digits ("3").
    std::string livesText();
    // "04:59" until the next life, "FULL" at the maximum.
    std::string timeToNextText();

    // Brings back the lives the clock allows (once a frame, and before every answer).
    void update(float) override { settle(); }

private:
    struct State {
        int count;
        std::int64_t waitFrom;
    };
    State settle();
    void store(const State& s);

    Engine& engine_;
    LivesRules rules_;
};

}  // namespace lumi
