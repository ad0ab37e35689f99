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

vehicle::ChassisTuning wheelselected::savedChassis() const {
    const int car = prefs().getInt(keys::kCarUnlockedPermanent);
    return {prefs().getFloat(keys::suspension(car)), prefs().getFloat(keys::wheelWidthP(car))};
}

void wheelselected::applyChassis() {
    if (!car_) car_ = object().get<vehicle::Car>();
    vehicle::Car* car = car_;
    if (!car) return;
    const vehicle::ChassisTuning want = chosenForPlay() ? savedChassis() : vehicle::ChassisTuning{};
    const vehicle::ChassisTuning& has = car->tuning();
    if (want.suspension != has.suspension || want.camber != has.camber) car->setTuning(want);
}

void wheelselected::wheelc() {
    if (!inMenu() && !inLevel()) return;
    const int car = prefs().getInt(keys::kCarUnlockedPermanent);
    vehicle::TyreTuning tuning;
    if (chosenForPlay()) {
        tuning = {prefs().getFloat(keys::wheelWidth(car)),
                  prefs().getFloat(keys::wheelHeight(car))};
    }
    look().setTyreScale(vehicle::tunedTyreScale(Vec3(xvalues, Yvalues, Zvalues), tuning));
    if (inLevel()) {
        applyChassis();
    } else {
        const float camber = chosenForPlay() ? savedChassis().camber : 0.f;
        look().leanWheels(vehicle::Car::camberAngle(camber));
    }
}

}  // namespace lumi
