/*
 * Each showing starts three endless spawn loops and one timer that hides the object, which ends
 * the loops.
 */
#include "game/level/cashnew.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& cashnew::table() {
    static const OpTable t("cashnew", {});
    return t;
}

void cashnew::shown() {
    startRoutine(spawnEvery(0.1, 0.1));
    startRoutine(spawnEvery(0.2, 0.2));
    // Same period as the beat above but 0.1 s later, so the two alternate: 0.2, 0.4 against 0.3,
    // 0.5.
    startRoutine(spawnEvery(0.3, 0.2));
    startRoutine(hideLater());
}

Routine cashnew::spawnEvery(double first, double period) {
    co_await seconds(first);
    // Hiding the burst stops this routine.
    for (;;) {
        spawn();
        co_await seconds(period);
    }
}

Routine cashnew::hideLater() {
    co_await seconds(kLife);
    object().setShown(false);
}

void cashnew::spawn() {
    if (cashonn) level::placeCopyAt(engine(), *cashonn, object());
}

}  // namespace lumi
