#pragma once

namespace lumi {

// The first connected game controller, as the driving code reads it. The desktop backend
// fills it every frame and provides it through Engine::provide<GamepadState>().
struct GamepadState {
    float steer = 0.f;     // -1 (left) .. 1 (right), dead zone removed
    float throttle = 0.f;  // 0..1
    float brake = 0.f;     // 0..1
    bool handbrake = false;
    bool connected = false;
};

}  // namespace lumi
