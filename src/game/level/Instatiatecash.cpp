/*
 * Polls a one-shot flag each frame and restarts the bursts when it was raised.
 */
#include "game/level/Instatiatecash.hpp"

#include "game/level/Failecomplete_check.hpp"

namespace lumi {

const OpTable& Instatiatecash::table() {
    static const OpTable t("Instatiatecash", {});
    return t;
}

bool Instatiatecash::consumeSignal() {
    const bool raised = Failecomplete_check::cashonkro;
    Failecomplete_check::cashonkro = false;
    return raised;
}

void Instatiatecash::frame() {
    if (!consumeSignal()) return;
    for (Object* b : {cashbuh, cashbuh1, cashbuh2}) {
        if (!b) continue;
        // Hiding first turns the next call into a fresh showing, which restarts a running burst.
        if (b->activeSelf()) b->setShown(false);
        b->setShown(true);
    }
}

}  // namespace lumi
