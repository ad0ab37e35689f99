/*
 * Rewrites the text each frame from the reason in kFailedDueToTime: "yes" for the clock, "hurdle"
 * for a hit, and an empty line for any other value. For a hit, the contact body recorded by
 * Failecomplete_check is put into words through its name or its parents' names.
 */
#include "game/level/FailureDetail.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "engine/engine.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& FailureDetail::table() {
    static const OpTable t("FailureDetail", {});
    return t;
}

std::string FailureDetail::obstacleWords(const Object* hit) {
    // Course obstacles are named by kind and number.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kKinds{{
        {"Cone", "a cone"},
        {"Barrier", "a barrier"},
        {"Wall", "a wall"},
        {"Planter", "a planter"},
        {"ParkedCar", "a parked car"},
        {"Kerb", "the kerb"},
        {"Pillar", "a pillar"},
        {"Fence", "a fence"},
    }};
    // For "Body" under "ParkedCar2", the first pass matches no kind and the second cuts the
    // parent's name to "ParkedCar". A null hit skips the loop and gives "an obstacle".
    for (const Object* o = hit; o; o = o->parent()) {
        // A name without digits is kept whole, as substr() accepts npos. The comparison is with
        // the full kind, so "Wallpaper1" would not pass for "Wall".
        const std::string_view kind =
            std::string_view(o->name).substr(0, o->name.find_first_of("0123456789"));
        for (const auto& [prefix, words] : kKinds)
            if (kind == prefix) return std::string(words);
    }
    return "an obstacle";
}

void FailureDetail::frame() {
    const std::string why = prefs().getString(keys::kFailedDueToTime);
    std::string line;
    if (why == "yes") {
        line = "The clock ran out before you parked.";
    } else if (why == "hurdle") {
        line = "You hit " + obstacleWords(Failecomplete_check::pointofcontact) + ".";
    }
    level::setText(object().get<Text>(), line);
}

}  // namespace lumi
