#pragma once

#include <string_view>

namespace lumi {
class Prefs;
}

// Progress and cash as the game uses them, read from the save through here: a damaged or
// edited save can hold any int, and every value is brought into its range where it is
// read, so that no sum or count further on can overflow.
namespace lumi::saved {

inline constexpr int kLevelCount = 104;  // levels of each mode
// Most cash a wallet holds; far below INT_MAX, so counters that step past their target
// for a frame stay in range.
inline constexpr int kMaxCash = 999'999'999;

// Levels completed in `mode`: 0 … kLevelCount.
int progress(const Prefs& prefs, int mode);
// The level filed to play: 0 (none) … kLevelCount.
int filedLevel(const Prefs& prefs);
// A cash key (total or current): 0 … kMaxCash.
int cash(const Prefs& prefs, std::string_view key);
// Adds `amount` (negative to pay) to a cash key, saturating at 0 and kMaxCash; the new value.
int addCash(Prefs& prefs, std::string_view key, long long amount);

}  // namespace lumi::saved
