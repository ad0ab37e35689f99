#pragma once

#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/gamepad.hpp"
#include "engine/input.hpp"

namespace lumi::desktop {

// SDL key codes to the engine's keys; Key::Unknown for the rest.
Key keyFromSdl(SDL_Keycode key);

// SDL's mouse, touch and keyboard events into the engine's input queue. The mouse reports
// in window points, touches in 0..1 of the window; both become drawable pixels here.
class InputBridge {
public:
    explicit InputBridge(Input& input) : input_(input) {}
    // Returns whether the event was an input event.
    bool handle(const SDL_Event& event, Vec2 pixelsPerPoint, Vec2 drawableSize);
    // Focus lost: nothing stays held.
    void releaseAll();

private:
    // Touches are numbered from 1 (0 is the mouse acting as a touch), lowest free first.
    int touchId(SDL_FingerID finger, bool create);
    void forget(SDL_FingerID finger);

    Input& input_;
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
};

// Game controllers through SDL's controller API: opened as they are plugged in; the first
// one drives GamepadState.
class Gamepads {
public:
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Device added and removed; Start and Back act as the Escape key, B as the back key.
    void handle(const SDL_Event& event, Input& input);
    // Reads the first controller into state().
    void poll();
    const GamepadState& state() const { return state_; }
    GamepadState& state() { return state_; }

    static float deadZone(float axis, float zone = 0.15f);

private:
    bool ready_ = false;
    std::vector<SDL_GameController*> pads_;
    GamepadState state_;
};

}  // namespace lumi::desktop
