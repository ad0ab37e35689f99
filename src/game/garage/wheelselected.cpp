/*
 * Keeps the car's tyres and chassis in line with the stored picks and tuning. Creation schedules
 * wheelcc() to record the untuned tyre scale; every frame() shows the current tyre model and
 * queues a wheelc(), which rebuilds the scale from that base and applies suspension, camber and
 * size. The base has to be read before the first rescale, which the shorter delay ensures, or the
 * tuning would be counted into it.
 */
#include "game/garage/wheelselected.hpp"

#include "game/state/keys.hpp"
#include "platform/vehicle/car.hpp"

namespace lumi {

const OpTable& wheelselected::table() {
    using W = wheelselected;
    static const OpTable t("wheelselected", {op("wheelcc", &W::wheelcc), op("wheelc", &W::wheelc)});
    return t;
}

void wheelselected::created() {
    callLater(&wheelselected::wheelcc, kRecordAfter);
    // Before the car first settles on its springs, so it never bobs to the tuned height.
    if (inLevel()) applyChassis();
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

bool wheelselected::chosenForPlay() const {
    if (!definition_) definition_ = object().get<vehicle::CarDefinition>();
    const vehicle::CarDefinition* def = definition_;
    return !def || def->garageIndex == prefs().getInt(keys::kCarUnlockedPermanent);
}

// The cached key names belong to one car number and are rebuilt when the stored number differs.
// The camber value lives under the wheelWidthP key.
const wheelselected::TuningKeys& wheelselected::tuningKeys() const {
    const int car = prefs().getInt(keys::kCarUnlockedPermanent);
    if (keys_.car != car) {
        keys_ = {car, keys::wheelWidth(car), keys::wheelHeight(car), keys::suspension(car),
                 keys::wheelWidthP(car)};
    }
    return keys_;
}

// The saved height fills the tyre size here and also the height offset in wheelc(), so physics and
// drawn tyre follow one value.
vehicle::ChassisTuning wheelselected::savedChassis() const {
    const TuningKeys& k = tuningKeys();
    return {prefs().getFloat(k.suspension), prefs().getFloat(k.camber), prefs().getFloat(k.height)};
}

// Runs about once a frame through wheelc(), so the tuning is passed on only when a value differs.
// A car not chosen for play gets the default tuning.
void wheelselected::applyChassis() {
    if (!car_) car_ = object().get<vehicle::Car>();
    vehicle::Car* car = car_;
    if (!car) return;
    const vehicle::ChassisTuning want = chosenForPlay() ? savedChassis() : vehicle::ChassisTuning{};
    const vehicle::ChassisTuning& has = car->tuning();
    if (want.suspension != has.suspension || want.camber != has.camber ||
        want.tyreSize != has.tyreSize)
        car->setTuning(want);
}

void wheelselected::wheelc() {
    if (!inMenu() && !inLevel()) return;
    vehicle::TyreTuning tuning;
    if (chosenForPlay()) {
        const TuningKeys& k = tuningKeys();
        tuning = {prefs().getFloat(k.width), prefs().getFloat(k.height)};
    }
    look().setTyreScale(vehicle::tunedTyreScale(Vec3(xvalues, Yvalues, Zvalues), tuning));
    if (inLevel()) {
        applyChassis();
    } else {
        const float camber = chosenForPlay() ? savedChassis().camber : 0.f;
        look().leanWheels(vehicle::Car::camberAngle(camber));
        // What the drawn tyre grew of its built size, about its hub.
        look().standOnTyres(Yvalues > 0.f ? tuning.height / Yvalues : 0.f);
    }
}

}  // namespace lumi
