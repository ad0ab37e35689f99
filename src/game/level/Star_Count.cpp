/*
 * Reads the saved star count for the current mode and level each frame and shows the matching
 * child.
 */
#include "game/level/Star_Count.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& Star_Count::table() {
    static const OpTable t("Star_Count", {});
    return t;
}

void Star_Count::frame() {
    const Prefs& p = prefs();
    int stars = p.getInt(keys::starCount(level::mode(p), level::filedLevel(p)));
    // Any other value, such as 4, falls back to the no-star picture.
    if (stars < 1 || stars > 3) stars = 0;
    for (std::size_t i = 0; i < 4; ++i)
        level::show(object().child(i), static_cast<int>(i) == stars);
}

}  // namespace lumi
