/*
 * Supplies the flag raised by GameManager::seatbelt_fun_off() as the signal, cleared on reading;
 * the inherited frame() does the rest.
 */
#include "game/level/Instatiatecashseatbelt.hpp"

#include "game/level/GameManager.hpp"

namespace lumi {

const OpTable& Instatiatecashseatbelt::table() {
    static const OpTable t("Instatiatecashseatbelt", {});
    return t;
}

bool Instatiatecashseatbelt::consumeSignal() {
    const bool raised = GameManager::cashonkro_seatbelt;
    GameManager::cashonkro_seatbelt = false;
    return raised;
}

}  // namespace lumi
