#pragma once

#include <memory>

#include "engine/audio.hpp"
#include "engine/script.hpp"

namespace lumi {

namespace vehicle {
class Car;
}

// The player's car heard from the driver's seat: the engine, whose pitch and loudness follow
// the engine speed and the throttle; the tyres screeching under hard braking and the
// handbrake; and the parking sensor, beeping faster as either end of the car nears an
// obstacle and steadily within 30 cm. Switched by "carsound" (on unless "off"); it follows the
// effects toggle and the volume slider like every effect, and is silent while paused.
class CarSounds : public Cloneable<CarSounds, Script> {
public:
    static constexpr float kEngineClipRpm = 1500.f;  // the engine clip's own speed
    static constexpr float kSensorRange = 1.5f;      // m from a bumper: the sensor wakes
    static constexpr float kSteadyWithin = 0.3f;     // m: the beeps join into one tone
    static constexpr float kSensorTopSpeed = 4.f;    // m/s: faster than this it keeps quiet

    // Seconds between beeps with an obstacle `distance` m ahead of a bumper: 0 for the steady
    // tone, negative for silence (out of range).
    static float beepInterval(float distance);

    Ref<Object> engineSound;   // looping, pitched
    Ref<Object> screechSound;  // looping
    Ref<Object> sensorSound;   // the beeps play on its source
    Ref<Object> sensorTone;    // looping steady tone
    std::shared_ptr<AudioClip> beep;

    // The nearest obstacle seen by the sensor on the last frame (m); beyond range when none.
    float nearestObstacle() const { return nearest_; }

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;

private:
    float measureObstacles(const vehicle::Car& car) const;
    void silence();

    float nearest_ = 1e9f;
    float sinceBeep_ = 1e9f;
    float screech_ = 0.f;  // 0..1, eased so the squeal swells and fades
};

}  // namespace lumi
