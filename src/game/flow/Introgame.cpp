/*
 * Switches the chase camera off before lifting its object, so that it cannot steer during the
 * wait, and bbb switches it back on.
 */
#include "game/flow/Introgame.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& Introgame::table() {
    static const OpTable t("Introgame", {op("bbb", &Introgame::bbb)});
    return t;
}

void Introgame::created() {
    level::setChaseCamera(&object(), false);
    object().setPosition(object().position() + Vec3(0.f, 40.f, 0.f));
    callLater(&Introgame::bbb, 1.f);
}

void Introgame::bbb() {
    level::setChaseCamera(&object(), true);
}

}  // namespace lumi
