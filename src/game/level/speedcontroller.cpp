/*
 * Animates the car stat bars. Each frame it picks up a change of car through the stored
 * preferences, copies that car's targets, moves the shown values towards them and writes these to
 * the sliders.
 */
#include "game/level/speedcontroller.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& speedcontroller::table() {
    static const OpTable t("speedcontroller", {});
    return t;
}

void speedcontroller::restart() {
    comfortintnew = brakesintnew = engineintnew = landinggearintnew = 0.f;
}

void speedcontroller::started() {
    prefs().setString(keys::kCarSelectedSpeed, keys::kNo);
    restart();
}

void speedcontroller::frame() {
    Prefs& p = prefs();
    // One-shot flag: setting it back to kNo keeps the next frame from restarting the bars again.
    if (p.getString(keys::kCarSelectedSpeed) == keys::kDone) {
        restart();
        p.setString(keys::kCarSelectedSpeed, keys::kNo);
    }
    const int car = p.getInt(keys::kCarSelected);
    // A car number outside the table leaves the previous targets in force.
    if (car >= 0 && car < static_cast<int>(carTargets.size())) {
        const auto& t = carTargets[static_cast<std::size_t>(car)];
        comfortint = t[0];
        brakesint = t[1];
        engineint = t[2];
        landinggearint = t[3];
    }
    const float dt = deltaTime();
    const std::array<float*, 4> shownValues{&comfortintnew, &brakesintnew, &engineintnew,
                                            &landinggearintnew};
    const std::array<float, 4> targets{comfortint, brakesint, engineint, landinggearint};
    const std::array<Object*, 4> bars{comfort, brakes, engine, landinggear};
    for (std::size_t i = 0; i < 4; ++i) {
        // Values only grow, so a car with lower targets needs the restart above. The last step may
        // overshoot by up to one frame's growth: at 0.8 per second and a 0.02 s frame, 0.016.
        if (*shownValues[i] <= targets[i]) *shownValues[i] += dt * kRates[i];
        if (auto* slider = bars[i] ? bars[i]->get<Slider>() : nullptr)
            slider->setValue(Component::engine(), *shownValues[i]);
    }
}

}  // namespace lumi
