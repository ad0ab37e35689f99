/*
 * Shows or hides one panel and plays the click sound with it. Neither operation looks at the
 * panel's present state, so repeating one asks for the same state again and still triggers the
 * sound.
 */
#include "game/menu/settinbtn.hpp"

#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& settinbtn::table() {
    static const OpTable t("settinbtn", {
                                            op("settingpanels", &settinbtn::settingpanels),
                                            op("close", &settinbtn::close),
                                        });
    return t;
}

void settinbtn::settingpanels() {
    level::show(settingPanel, true);
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
}

void settinbtn::close() {
    level::show(settingPanel, false);
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
}

}  // namespace lumi
