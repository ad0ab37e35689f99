/*
 * Paints the car's secondary part along two paths. In the menu a one-shot flag gates the work; in
 * "GameFinal" it repeats on each frame while the tab pref is 1.
 */
#include "game/garage/changetexture2.hpp"

#include "game/state/keys.hpp"

namespace lumi {

const OpTable& changetexture2::table() {
    static const OpTable t("changetexture2", {});
    return t;
}

void changetexture2::created() {
    prefs().setInt(keys::kOneCheckColor, 1);
}

void changetexture2::frame() {
    if (inMenu()) {
        if (prefs().getInt(keys::kOneCheckColor) != 1) return;
        const int car = prefs().getInt(keys::kCarSelected);
        if (prefs().getInt(keys::kBodyCustomizer) == 1 && car >= 0 && car <= 4) {
            // Lowered only after the tab and car tests pass, so a request made under tab 2 or 3
            // waits. Under tab 0 changetexture1 takes the same flag instead.
            prefs().setInt(keys::kOneCheckColor, 0);
            if (auto t = garage::entry(m_MainTexture, prefs().getInt(keys::kCarSelectedColor)))
                look().paintSecondary(std::move(t));
        }
    } else if (Engine::sameSceneName(engine().activeSceneName(), "GameFinal")) {
        if (prefs().getInt(keys::kBodyCustomizer) != 1) return;
        if (auto t = garage::entry(m_MainTexture, prefs().getInt(keys::kCarSelectedColorFinal)))
            look().paintSecondary(std::move(t));
    }
}

}  // namespace lumi
