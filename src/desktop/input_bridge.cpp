/*
 * Turns SDL events into calls on the engine's input queue and samples controllers. InputBridge
 * scales positions to drawable pixels and renumbers touches through fingers_, which holds the
 * fingers now down. Gamepads works in two ways: handle() opens and closes devices and queues menu
 * keys as events arrive, while poll() reads the current axes and buttons into a fresh state. A
 * controller must have come through handle() as a device-added event before poll() can see it.
 */
#include "desktop/input_bridge.hpp"

#include <algorithm>
#include <cmath>

namespace lumi::desktop {

// The three ranges rely on Key listing its letters, digits and function keys in SDL's order
// without gaps: SDLK_c is 2 past SDLK_a, so it gives Key::A + 2.
Key keyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        default:
            return Key::Unknown;
    }
}

// True tells that the kind of event is handled here, not that something was queued: key repeats,
// unmapped keys and mouse events made from touches are dropped and still return true.
bool InputBridge::handle(const SDL_Event& e, Vec2 pixelsPerPoint, Vec2 drawable) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL can repeat a touch as mouse events under this id; taken here, the finger would
            // count twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            input_.queueMouseMove(Vec2(e.motion.x, e.motion.y) * pixelsPerPoint);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            // The position goes first, so the press is queued after the place it happened at.
            // Buttons without a number still move the pointer.
            input_.queueMouseMove(Vec2(e.button.x, e.button.y) * pixelsPerPoint);
            if (button >= 0) input_.queueMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            const float amount = static_cast<float>(e.wheel.y);
            // A flipped wheel reports its values negated, so -1 is queued as 1.
            input_.queueScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -amount : amount);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN, up = e.type == SDL_FINGERUP;
            const int id = touchId(e.tfinger.fingerId, down);
            if (id == 0) return true;  // a finger we never saw go down
            // A touch at x 0.5 on a drawable 1280 wide lands at 640.
            input_.queueTouch(id, Vec2(e.tfinger.x, e.tfinger.y) * drawable, down, up);
            // Only after the release is queued, which still needs the finger's number.
            if (up) forget(e.tfinger.fingerId);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            const Key key = keyFromSdl(e.key.keysym.sym);
            if (key != Key::Unknown) input_.queueKey(key, e.type == SDL_KEYDOWN);
            return true;
        }
        default:
            return false;
    }
}

void InputBridge::releaseAll() {
    // Fingers still on the glass lose their numbers, so their later moves and lifts are ignored
    // until they go down again.
    fingers_.clear();
    input_.releaseAll();
}

int InputBridge::touchId(SDL_FingerID finger, bool create) {
    for (const auto& [f, id] : fingers_)
        if (f == finger) return id;
    if (!create) return 0;
    // With 1 and 3 in use, the next finger gets 2.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const auto& p) { return p.second == id; }))
        ++id;
    fingers_.emplace_back(finger, id);
    return id;
}

void InputBridge::forget(SDL_FingerID finger) {
    std::erase_if(fingers_, [&](const auto& p) { return p.first == finger; });
}

// --- controllers ---

Gamepads::Gamepads() {
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
    // Controllers are closed while the subsystem that owns them still runs.
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Rescales what lies past the zone, so the value grows from 0 at its edge instead of jumping: with
// a zone of 0.15, -0.575 gives 0.425 / 0.85, so -0.5. The zone must stay below 1.
float Gamepads::deadZone(float axis, float zone) {
    const float a = std::abs(axis);
    if (a <= zone) return 0.f;
    return std::copysign(std::min((a - zone) / (1.f - zone), 1.f), axis);
}

void Gamepads::handle(const SDL_Event& e, Input& input) {
    if (!ready_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // In an added event `which` is a device index, to be opened; in a removed event it is an
        // instance id, hence the different lookup below.
        if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(p);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        std::erase_if(pads_, [&](SDL_GameController* p) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != e.cdevice.which)
                return false;
            SDL_GameControllerClose(p);
            return true;
        });
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
        // Buttons are not matched to a pad, so any open controller can work the menus, though
        // poll() reads only the first.
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START ||
            e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
            input.queueKey(Key::Escape, e.type == SDL_CONTROLLERBUTTONDOWN);
        // B backs out of a menu, as a phone's back button does.
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
            input.queueKey(Key::Back, e.type == SDL_CONTROLLERBUTTONDOWN);
    }
}

void Gamepads::poll() {
    // Reset first, so unplugging the last controller leaves no throttle or steering held.
    state_ = {};
    if (pads_.empty()) return;
    // Once the first controller is removed, the next in the list takes its place.
    SDL_GameController* p = pads_.front();
    auto axis = [&](SDL_GameControllerAxis a) {
        // SDL's axes reach -32768, which divided by 32767 falls just below -1.
        return std::max(-1.f, SDL_GameControllerGetAxis(p, a) / 32767.f);
    };
    auto button = [&](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(p, b) != 0;
    };
    state_.connected = true;
    float steer = deadZone(axis(SDL_CONTROLLER_AXIS_LEFTX));
    // The D-pad overrides the stick with full lock; if both directions are down, right wins.
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) steer = -1.f;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) steer = 1.f;
    state_.steer = steer;
    state_.throttle = deadZone(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.05f);
    state_.brake = deadZone(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.05f);
    state_.handbrake =
        button(SDL_CONTROLLER_BUTTON_A) || button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
}

}  // namespace lumi::desktop
