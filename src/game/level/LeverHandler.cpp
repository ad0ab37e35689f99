/*
 * Keeps the levers, the remembered position and the car's gear in step. A lever's value change
 * enters at leverMoved, which mirrors it to the other levers and then applies it to the active
 * car. Separately, frame starts a timed walk through toReverse and toNeutral that changes only the
 * remembered position, not the car.
 */
#include "game/level/LeverHandler.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi {

const OpTable& LeverHandler::table() {
    using L = LeverHandler;
    static const OpTable t("LeverHandler", {
                                               op("leverMoved", &L::leverMoved),
                                               op("toReverse", &L::toReverse),
                                               op("toNeutral", &L::toNeutral),
                                           });
    return t;
}

// Only a value of 0 or less gives 0; 0.1 and 0.5 both give 1, and 0.6 gives 2.
int LeverHandler::positionOf(float value) {
    return std::clamp(static_cast<int>(std::ceil(2.f * value)), 0, 2);
}

void LeverHandler::frame() {
    if (!GameManager::keypressedonce) return;
    // Clearing the shared flag makes one key turn start one walk.
    GameManager::keypressedonce = false;
    position = 1;
    callLater(&LeverHandler::toReverse, 0.1f);
}

void LeverHandler::toReverse() {
    position = 2;
    callLater(&LeverHandler::toNeutral, 0.1f);
}

void LeverHandler::toNeutral() {
    position = 1;
}

void LeverHandler::leverMoved(float value) {
    // Setting without notifying keeps the mirrored levers from calling back into leverMoved.
    for (Scrollbar* s : levers)
        if (s && s->value() != value) s->setValueWithoutNotify(value);
    auto* vc = engine().service<vehicle::VehicleController>();
    vehicle::Car* car = vc ? vc->activePlayerVehicle() : nullptr;
    if (!car) return;
    const int p = positionOf(value);
    // Movement within one position sends the car nothing.
    if (p == position) return;
    position = p;
    car->setSemiAutomatic(true);
    Prefs& prefs = engine().prefs();
    switch (p) {
        case 0:
            prefs.setInt(keys::kVoff, 0);
            car->changeGear(0);
            car->setNeutral(false);
            break;
        case 1:
            prefs.setInt(keys::kVoff, keys::kRaised);
            car->setNeutral(true);
            break;
        default:
            prefs.setInt(keys::kVoff, 0);
            car->changeGear(vehicle::Car::kReverse);
            car->setNeutral(false);
            break;
    }
}

}  // namespace lumi
