/*
 * Spawns the saved car choice once and then ties its controls to the "voff" setting. The first
 * frames look for the spawn point; a later one spawns and registers the car and schedules bbb.
 * After bbb has set onetime, frame rewrites the car's controllable flag on each pass, so a value
 * given through SetControl lasts only until the next frame.
 */
#include "game/level/PlayerVehicleSpawner.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi {

namespace {
vehicle::VehicleController* controller(const Engine& engine) {
    return engine.service<vehicle::VehicleController>();
}
}  // namespace

const OpTable& PlayerVehicleSpawner::table() {
    using P = PlayerVehicleSpawner;
    static const OpTable t("PlayerVehicleSpawner", {
                                                       op("SetPlayer", &P::SetPlayer),
                                                       op("SetControl", &P::SetControl),
                                                       op("kSetControl", &P::kSetControl),
                                                       op("SetEngine", &P::SetEngine),
                                                       op("DeRegisterPlayer", &P::DeRegisterPlayer),
                                                       op("bbb", &P::bbb),
                                                   });
    return t;
}

void PlayerVehicleSpawner::started() {
    onetimemore = false;
    // Starting raised keeps the car uncontrollable when the gate opens, until something such as
    // the lever lowers the setting.
    prefs().setInt(keys::kVoff, keys::kRaised);
    // Registers the car again half a second in; SetPlayer does nothing if there is no car by then.
    callLater(&PlayerVehicleSpawner::SetPlayer, 0.5f);
}

void PlayerVehicleSpawner::frame() {
    auto* vc = controller(engine());
    if (!spawnTransform) {
        spawnTransform = level::findShownWithTag(engine(), "spawnpointtag");
    } else if (!onetimemore && vc) {
        // The saved index is checked against the list: with three templates, -1 and 3 both give
        // null. Nothing is spawned then, the log gets one line, and the lookup repeats next frame.
        const int car = prefs().getInt(keys::kCarUnlockedPermanent);
        Object* carTemplate = car >= 0 && car < static_cast<int>(spawnVehicleTemplates.size())
                                  ? spawnVehicleTemplates[static_cast<std::size_t>(car)]
                                  : nullptr;
        if (!carTemplate) {
            if (!warned_) log().info("spawner: no car template {} to spawn", car);
            warned_ = true;
        } else {
            currentVehicle =
                vc->spawn(*carTemplate, spawnTransform->position(), spawnTransform->rotation(),
                          playerVehicle, controllable, engineRunning);
            if (currentVehicle) vc->registerPlayerVehicle(*currentVehicle);
            onetimemore = true;
            callLater(&PlayerVehicleSpawner::bbb, 1.f);
        }
    }
    // The gate stays shut for a second after spawning, leaving the car with the controllable value
    // passed to spawn.
    if (onetime) {
        // In the main menu the setting is forced back each frame, so the car there cannot be
        // driven.
        if (Engine::sameSceneName(engine().activeSceneName(), "MainMenu"))
            prefs().setInt(keys::kVoff, keys::kRaised);
        if (currentVehicle)
            currentVehicle->setControllable(prefs().getInt(keys::kVoff) != keys::kRaised);
    }
}

void PlayerVehicleSpawner::SetPlayer() {
    if (auto* vc = controller(engine()); vc && currentVehicle)
        vc->registerPlayerVehicle(*currentVehicle);
}

void PlayerVehicleSpawner::SetControl(bool on) {
    if (currentVehicle) currentVehicle->setControllable(on);
}

// Ignores its argument: either value takes control away.
void PlayerVehicleSpawner::kSetControl(bool) {
    if (currentVehicle) currentVehicle->setControllable(false);
}

void PlayerVehicleSpawner::SetEngine(bool on) {
    if (!currentVehicle) return;
    currentVehicle->setEngine(on);
    currentVehicle->setControllable(true);
}

void PlayerVehicleSpawner::DeRegisterPlayer() {
    if (auto* vc = controller(engine())) vc->deregisterPlayerVehicle();
}

}  // namespace lumi
