#include "game/level/LevelAutopilot.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/moving_hazard.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi {

LevelAutopilot::LevelAutopilot(const LevelAutopilot& other)
    : Cloneable(other),
      keyPrompt(other.keyPrompt),
      levers(other.levers),
      settleSeconds(other.settleSeconds) {}

LevelAutopilot::LevelAutopilot() = default;
LevelAutopilot::~LevelAutopilot() = default;

const OpTable& LevelAutopilot::table() {
    using L = LevelAutopilot;
    static const OpTable t("LevelAutopilot", {
                                                 op("engage", &L::engage),
                                                 op("disengage", &L::disengage),
                                             });
    return t;
}

void LevelAutopilot::engage() {
    engaged_ = true;
    log().info("autopilot: on");
}

void LevelAutopilot::disengage() {
    if (pilot_) pilot_->stop();
    pilot_.reset();
    if (engaged_) log().info("autopilot: off");
    engaged_ = false;
    keyTurnedAt_ = -1.0;
}

std::string LevelAutopilot::state() const {
    if (!engaged_) return "off";
    if (!pilot_) return keyTurnedAt_ < 0.0 ? "waiting for the key" : "waiting for the lever";
    switch (pilot_->status()) {
        case vehicle::Autopilot::Status::Idle:
            return "idle";
        case vehicle::Autopilot::Status::Driving:
            return pilot_->waiting() ? "waiting for a moving part" : "driving";
        case vehicle::Autopilot::Status::Arrived:
            return "parked";
        case vehicle::Autopilot::Status::NoPath:
            return "no path: " + pilot_->reason();
    }
    return "?";
}

void LevelAutopilot::selectGear(bool reverse) {
    // Through the lever of the hand on show, with its bindings, exactly as a drag would.
    for (Scrollbar* bar : levers) {
        if (!bar || !bar->object().shown()) continue;
        bar->setValue(engine(), reverse ? 1.f : 0.f);
        return;
    }
}

void LevelAutopilot::frame() {
    if (!engaged_) return;
    // Once the level is decided the brakes are held: driving on against them would only end
    // in a stuck car planning again and again until it gives up.
    const std::string outcome = prefs().getString(keys::kOutcome);
    if (outcome == "failed" || outcome == "completed" ||
        prefs().getString(keys::kFailedDueToTime) == "yes") {
        if (pilot_) pilot_->stop();
        return;
    }
    if (pilot_) return;
    if (keyTurnedAt_ < 0.0) {
        if (keyPrompt && keyPrompt->activeSelf()) return;
        keyTurnedAt_ = clock().time();
    }
    if (clock().time() - keyTurnedAt_ < settleSeconds) return;
    auto* vc = engine().service<vehicle::VehicleController>();
    vehicle::Car* car = vc ? vc->activePlayerVehicle() : nullptr;
    Object* bay = level::findShownWithTag(engine(), "Finish");
    if (!car || !bay) return;
    pilot_ = std::make_unique<vehicle::Autopilot>(engine());
    pilot_->selectGear = [this](bool reverse) { selectGear(reverse); };
    // The course's moving parts, shown ones only: a hidden course's props are not in the way.
    // The course is built before the key turns: found once here, not by a walk of the whole
    // scene twice a second.
    hazardScripts_.clear();
    for (vehicle::MovingHazard* h : engine().findAll<vehicle::MovingHazard>(true))
        if (auto* s = dynamic_cast<Script*>(h)) hazardScripts_.push_back(s->scriptId());
    pilot_->hazards = [this] {
        std::vector<const vehicle::MovingHazard*> shown;
        for (ScriptId id : hazardScripts_) {
            Script* s = engine().findScript(id);
            if (s && s->object().shown())
                if (auto* h = dynamic_cast<const vehicle::MovingHazard*>(s)) shown.push_back(h);
        }
        return shown;
    };
    pilot_->start(*car, {vehicle::Autopilot::poseOf(*bay), true});
    log().info("autopilot: {}", state());
}

}  // namespace lumi
