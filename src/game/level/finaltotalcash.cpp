/*
 * Adds the level's cash and a bonus to the saved total, then counts the text up to the new total.
 * created holds frame back until LATEokk runs after kWait; the next frame does the banking, and
 * later frames only count.
 */
#include "game/level/finaltotalcash.hpp"

#include <array>
#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

int finaltotalcash::stepFor(int target) {
    // Upper bound of each band and its step.
    static constexpr std::array<std::pair<int, int>, 10> kSteps{{
        {1'000, 80},
        {5'000, 500},
        {20'000, 900},
        {50'000, 2'000},
        {100'000, 5'000},
        {200'000, 10'000},
        {500'000, 40'000},
        {1'000'000, 50'000},
        {5'000'000, 100'000},
        {10'000'000, 500'000},
    }};
    // The bands ascend and the first that fits wins: 1,000 steps by 80, 1,001 by 500.
    for (const auto& [upTo, step] : kSteps)
        if (target <= upTo) return step;
    return 1'000'000;  // beyond the table: still a brisk count
}

const OpTable& finaltotalcash::table() {
    static const OpTable t("finaltotalcash", {op("LATEokk", &finaltotalcash::LATEokk)});
    return t;
}

void finaltotalcash::created() {
    onetime = true;
    onetimestart = true;
    Counterz = 0;
    Counz = 0;
    callLater(&finaltotalcash::LATEokk, kWait);
}

void finaltotalcash::shown() {
    Counterz = 0;
    Counz = 0;
}

void finaltotalcash::LATEokk() {
    onetime = false;
    onetimestart = false;
}

void finaltotalcash::frame() {
    if (onetimestart) return;
    Prefs& p = prefs();
    if (!onetime) {
        // Set as the cash is banked, since frame runs again and must not add it twice.
        onetime = true;
        // Widening to long long before adding the bonus keeps the sum from overflowing an int.
        const int total =
            saved::addCash(p, keys::kTotalCash,
                           static_cast<long long>(saved::cash(p, keys::kCurrentCash)) + kBonus);
        Counterz = total;
    }
    if (Counz < Counterz) {
        // The step depends on the target, not the number shown: 1,200 counts 500, 1,000, 1,500,
        // then settles at 1,200.
        Counz += stepFor(Counterz);
        p.setString(keys::kCoinSound, "s_on");
    } else {
        Counz = Counterz;
        p.setString(keys::kCoinSound, "s_off");
    }
    level::setText(object().get<Text>(), std::to_string(Counz));
}

}  // namespace lumi
