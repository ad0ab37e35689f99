/*
 * Sends the restore at the start and the three buttons through apply(), which stores the scheme,
 * sets the controller's mode and switches the on-screen steering in one go, so the three stay in
 * step.
 */
#include "game/level/ControlOptions.hpp"

#include <string>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi {

const OpTable& ControlOptions::table() {
    using C = ControlOptions;
    static const OpTable t("ControlOptions", {
                                                 op("useSteeringWheel", &C::useSteeringWheel),
                                                 op("useTilt", &C::useTilt),
                                                 op("useTouchButtons", &C::useTouchButtons),
                                             });
    return t;
}

void ControlOptions::started() {
    const std::string scheme = prefs().getString(keys::kControlCheck);
    // Empty or unknown text falls back to "steeringz", and apply() writes that back, so the
    // preference holds a known scheme afterwards.
    if (scheme == "steeringz" || scheme == "tilt" || scheme == "leftright") {
        apply(scheme);
    } else {
        apply("steeringz");
    }
}

void ControlOptions::useSteeringWheel() {
    apply("steeringz");
}
void ControlOptions::useTilt() {
    apply("tilt");
}
void ControlOptions::useTouchButtons() {
    apply("leftright");
}

void ControlOptions::apply(std::string_view scheme) {
    using vehicle::MobileControl;
    prefs().setString(keys::kControlCheck, scheme);
    const MobileControl mode = scheme == "tilt"        ? MobileControl::Tilt
                               : scheme == "leftright" ? MobileControl::TouchButtons
                                                       : MobileControl::SteeringWheel;
    // Without a vehicle controller the choice is still stored and the on-screen controls still
    // change.
    if (auto* vc = engine().service<vehicle::VehicleController>()) vc->setMobileControl(mode);
    // Two separate tests rather than an either-or: for Tilt both are false, so wheels and turn
    // buttons are all hidden.
    for (Object* w : steeringWheels) level::show(w, mode == MobileControl::SteeringWheel);
    for (Object* b : turnButtons) level::show(b, mode == MobileControl::TouchButtons);
}

}  // namespace lumi
