#include "game/garage/wheelselected.hpp"

#include "game/state/keys.hpp"

namespace lumi {

const OpTable& wheelselected::table() {
    using W = wheelselected;
    static const OpTable t("wheelselected", {op("wheelcc", &W::wheelcc), op("wheelc", &W::wheelc)});
    return t;
}

void wheelselected::created() {
    callLater(&wheelselected::wheelcc, kRecordAfter);
}

void wheelselected::wheelcc() {
    if (!inMenu() && !inLevel()) return;
    const Vec3 base = look().tyreScale();
    xvalues = base.x;
    Yvalues = base.y;
    Zvalues = base.z;
}

void wheelselected::frame() {
    if (inMenu()) {
        look().showTyre(prefs().getInt(keys::kCarSelectedTires));
    } else if (inLevel()) {
        look().showTyre(prefs().getInt(keys::kCarSelectedTireFinal));
    }
    // One call a frame, each half a second late: about thirty wait at any time.
    callLater(&wheelselected::wheelc, kRescaleAfter);
}

void wheelselected::wheelc() {
    if (!inMenu() && !inLevel()) return;
    const int car = prefs().getInt(keys::kCarUnlockedPermanent);
    const vehicle::TyreTuning tuning{prefs().getFloat(keys::wheelWidth(car)),
                                     prefs().getFloat(keys::wheelHeight(car))};
    look().setTyreScale(vehicle::tunedTyreScale(Vec3(xvalues, Yvalues, Zvalues), tuning));
}

}  // namespace lumi
