/*
 * Blinks an image through two operations that schedule each other: created() paints cyan and books
 * onecolor, which paints magenta and books secondcolor, which paints cyan and books onecolor
 * again.
 */
#include "game/garage/changetexturecolor.hpp"

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace lumi {

const OpTable& changetexturecolor::table() {
    static const OpTable t("changetexturecolor",
                           {op("onecolor", &changetexturecolor::onecolor),
                            op("secondcolor", &changetexturecolor::secondcolor)});
    return t;
}

void changetexturecolor::paint(Color c) {
    // Without an Image the colour is skipped, but the timers keep alternating.
    if (auto* image = object().get<Image>()) image->color = c;
}

void changetexturecolor::created() {
    paint(kCyan);
    callLater(&changetexturecolor::onecolor, kPeriod);
}

void changetexturecolor::onecolor() {
    paint(kMagenta);
    callLater(&changetexturecolor::secondcolor, kPeriod);
}

void changetexturecolor::secondcolor() {
    paint(kCyan);
    callLater(&changetexturecolor::onecolor, kPeriod);
}

}  // namespace lumi
