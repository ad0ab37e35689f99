/*
 * Turns the saved failure code into readable text by polling it, so the panel needs no call when
 * the code changes.
 */
#include "game/level/resonoffailure.hpp"

#include <string>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& resonoffailure::table() {
    static const OpTable t("resonoffailure", {});
    return t;
}

void resonoffailure::writeReason(Script& script, std::string_view prefix) {
    const std::string why = script.engine().prefs().getString(keys::kFailedDueToTime);
    const char* reason = why == "hurdle" ? "Wrong Drive" : why == "yes" ? "Time Finished" : nullptr;
    // Cheap to repeat each frame, since setText writes only a text that differs and skips an
    // object without one.
    if (reason) level::setText(script.object().get<Text>(), std::string(prefix) + reason);
}

}  // namespace lumi
