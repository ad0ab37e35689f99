/*
 * Hides the object this script is attached to, with a click sound, when its single operation,
 * closethispanel, is called.
 */
#include "game/menu/Closethisonepanel.hpp"

#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& Closethisonepanel::table() {
    static const OpTable t("Closethisonepanel",
                           {op("closethispanel", &Closethisonepanel::closethispanel)});
    return t;
}

void Closethisonepanel::closethispanel() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    object().setShown(false);
}

}  // namespace lumi
