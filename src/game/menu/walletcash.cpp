/*
 * Formats the saved total afresh each frame, grouping its digits before they reach the text.
 */
#include "game/menu/walletcash.hpp"

#include <cstdlib>

#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

const OpTable& walletcash::table() {
    static const OpTable t("walletcash", {});
    return t;
}

std::string walletcash::grouped(int amount) {
    // Widening before llabs matters for INT_MIN, whose absolute value does not fit an int.
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(amount)));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come are a multiple of three: in 25000 that is
        // i = 2, with three left. The i > 0 test keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return amount < 0 ? "-" + out : out;
}

void walletcash::frame() {
    level::setText(object().get<Text>(), grouped(saved::cash(prefs(), keys::kTotalCash)));
}

}  // namespace lumi
