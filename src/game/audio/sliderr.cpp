/*
 * Each frame shows num on the slider and then raises it, so the starting value is seen first.
 */
#include "game/audio/sliderr.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace lumi {

const OpTable& sliderr::table() {
    static const OpTable t("sliderr", {});
    return t;
}

void sliderr::frame() {
    if (Slider* s = slider ? slider->get<Slider>() : nullptr)
        s->setValueWithoutNotify(static_cast<float>(num));
    num = std::min(num + 1, kTop);
}

}  // namespace lumi
