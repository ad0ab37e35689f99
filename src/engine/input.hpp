#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math.hpp"

namespace lumi {

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Up,
    Down,
    Left,
    Right,
    Space,
    Enter,
    Escape,
    Back,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// "escape", "space", "up", "a", "f11", "back" …; nullopt for an unknown name.
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    Vec2 position{0.f};  // screen pixels, origin top-left, y down
    Vec2 delta{0.f};
    TouchPhase phase = TouchPhase::Began;
};

// A pointer event for the user interface: the mouse (id kMousePointer) and every touch.
struct PointerEvent {
    enum class Type { Down, Move, Up };
    Type type;
    int pointer;
    Vec2 position;
};

// The input state of one frame. Backends (and the automation runner) queue raw events
// between frames; beginFrame() latches them, so every script sees the same state all frame.
class Input {
public:
    static constexpr int kMousePointer = -1;

    // --- read by scripts ---
    // While the input is captured (a full-screen advert is up) scripts read no keys, buttons,
    // axes, touches or tilt; the pointer events still reach the user interface on top.
    bool key(Key k) const { return !captured_ && held_[idx(k)]; }
    bool keyDown(Key k) const { return !captured_ && down_[idx(k)]; }
    bool keyUp(Key k) const { return !captured_ && up_[idx(k)]; }
    bool anyKeyDown() const;
    // The back key: Escape on a desktop, the system back button on a phone.
    bool backPressed() const { return keyDown(Key::Escape) || keyDown(Key::Back); }

    bool mouseButton(int button) const {
        return !captured_ && button >= 0 && button < 3 && mouseHeld_[button];
    }
    bool mouseButtonDown(int button) const {
        return !captured_ && button >= 0 && button < 3 && mouseDown_[button];
    }
    bool mouseButtonUp(int button) const {
        return !captured_ && button >= 0 && button < 3 && mouseUp_[button];
    }
    Vec2 mousePosition() const { return mousePos_; }
    // Mouse movement this frame in pixels (x right, y up, as axes read), and the wheel.
    Vec2 mouseAxes() const { return captured_ ? Vec2(0.f) : mouseAxes_; }
    float scroll() const { return captured_ ? 0.f : scroll_; }
    const std::vector<Touch>& touches() const { return captured_ ? kNoTouches : touches_; }
    int touchCount() const { return static_cast<int>(touches().size()); }
    // Device tilt for tilt steering, -1..1 (left..right); a desktop has none.
    float tilt() const { return captured_ ? 0.f : tilt_; }
    bool captured() const { return captured_; }
    void setCaptured(bool captured) { captured_ = captured; }
    const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }

    // --- fed between frames ---
    void queueKey(Key k, bool pressed);
    void queueMouseMove(Vec2 position);
    void queueMouseButton(int button, bool pressed);
    void queueScroll(float amount);
    void queueTouch(int id, Vec2 position, bool down, bool up);
    void setTilt(float tilt) { tilt_ = tilt; }
    // The mouse's left button also acts as touch 0 (desktop).
    void setMouseActsAsTouch(bool on) { mouseAsTouch_ = on; }
    void releaseAll();

    void beginFrame();

private:
    struct Event {
        enum class Kind { Key, MouseMove, MouseButton, Scroll, Touch } kind;
        Key key = Key::Unknown;
        bool pressed = false;
        bool up = false;
        int id = 0;
        Vec2 position{0.f};
        float amount = 0.f;
    };
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    void touchEvent(int id, Vec2 pos, bool down, bool up);

    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    Vec2 mousePos_{0.f};
    Vec2 mouseAxes_{0.f};
    float scroll_ = 0.f;
    float tilt_ = 0.f;
    bool mouseAsTouch_ = false;
    bool captured_ = false;
    static const std::vector<Touch> kNoTouches;
    std::vector<Touch> touches_;
    std::vector<PointerEvent> pointerEvents_;
    std::vector<Event> queue_;
};

}  // namespace lumi
