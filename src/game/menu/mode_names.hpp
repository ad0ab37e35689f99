#pragma once

#include <string_view>

namespace lumi {

// The name of game mode 1..4 ("Easy", "Hard", "Time", "Random"); empty for any other value,
// which leaves every mode caption as it was.
constexpr std::string_view modeName(int mode) {
    switch (mode) {
        case 1:
            return "Easy";
        case 2:
            return "Hard";
        case 3:
            return "Time";
        case 4:
            return "Random";
        default:
            return {};
    }
}

}  // namespace lumi
