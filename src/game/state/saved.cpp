/*
 * Brings saved numbers into range as they are read, leaving the stored value untouched; addCash()
 * is the one function here that writes.
 */
#include "game/state/saved.hpp"

#include <algorithm>

#include "engine/prefs.hpp"
#include "game/state/keys.hpp"

namespace lumi::saved {

int progress(const Prefs& prefs, int mode) {
    return std::clamp(prefs.getInt(keys::levels(mode)), 0, kLevelCount);
}

int filedLevel(const Prefs& prefs) {
    return std::clamp(prefs.getInt(keys::kTimerCheck), 0, kLevelCount);
}

int cash(const Prefs& prefs, std::string_view key) {
    return std::clamp(prefs.getInt(key), 0, kMaxCash);
}

int addCash(Prefs& prefs, std::string_view key, long long amount) {
    // The sum is formed in long long and then clamped: 999,999,990 plus 50 stores 999,999,999. A
    // payment above the balance is not refused but empties it, so 20 less 30 stores 0.
    const long long sum = std::clamp(static_cast<long long>(cash(prefs, key)) + amount, 0LL,
                                     static_cast<long long>(kMaxCash));
    prefs.setInt(key, static_cast<int>(sum));
    return static_cast<int>(sum);
}

}  // namespace lumi::saved
