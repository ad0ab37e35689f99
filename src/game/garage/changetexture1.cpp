#include "game/garage/changetexture1.hpp"

#include "game/state/keys.hpp"

namespace lumi {

const OpTable& changetexture1::table() {
    static const OpTable t("changetexture1", {});
    return t;
}

void changetexture1::apply(int colour) {
    if (auto tex = garage::entry(m_MainTexture, colour)) look().paint(std::move(tex));
}

void changetexture1::created() {
    onebool = false;
    prefs().setInt(keys::kOneCheckColor, 1);
}

// A car brought on show wears the pick too, not only the car on show when it was made.
void changetexture1::shown() {
    if (inMenu()) apply(prefs().getInt(keys::kCarSelectedColor));
}

void changetexture1::frame() {
    if (inMenu()) {
        if (prefs().getInt(keys::kOneCheckColor) != 1) return;
        const int car = prefs().getInt(keys::kCarSelected);
        if (prefs().getInt(keys::kBodyCustomizer) == 0 && car >= 0 && car <= 4) {
            prefs().setInt(keys::kOneCheckColor, 0);
            apply(prefs().getInt(keys::kCarSelectedColor));
        }
    } else if (inLevel() && !onebool) {
        apply(prefs().getInt(keys::kCarSelectedColorFinal));
        onebool = true;
    }
}

}  // namespace lumi
