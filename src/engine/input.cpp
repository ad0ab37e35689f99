/*
 * Translates between keys and their names, and turns queued raw events into the input state of one
 * frame. The queue functions only record events; beginFrame() clears last frame's edges and
 * movement, then replays the queue in arrival order. Held keys and buttons carry over between
 * frames, while down and up flags last for one. Touches, and the left mouse button when it acts as
 * one, go through touchEvent(), which updates the touch list and the pointer events together.
 */
#include "engine/input.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace lumi {

namespace {
struct KeyNameEntry {
    Key key;
    std::string_view name;
};
// Keys outside the letter, digit and function key runs; both name lookups search this table, so
// one entry serves both directions.
constexpr KeyNameEntry kNames[] = {
    {Key::Up, "up"},           {Key::Down, "down"},
    {Key::Left, "left"},       {Key::Right, "right"},
    {Key::Space, "space"},     {Key::Enter, "enter"},
    {Key::Escape, "escape"},   {Key::Back, "back"},
    {Key::Tab, "tab"},         {Key::Backspace, "backspace"},
    {Key::LeftShift, "shift"}, {Key::RightShift, "rshift"},
    {Key::LeftCtrl, "ctrl"},   {Key::RightCtrl, "rctrl"},
    {Key::LeftAlt, "alt"},     {Key::RightAlt, "ralt"},
};
}  // namespace

std::optional<Key> keyFromName(std::string_view raw) {
    std::string name(raw);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Relies on A..Z being consecutive in Key, as the digit and function key branches do on their
    // own runs: "c" gives A + 2.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    // A lone "f" was already taken as the letter. The length limit leaves at most two digits, so
    // stoi cannot overflow: "f12" gives n = 12 and F1 + 11, while "f0" and "f13" fall through to
    // nullopt.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {  // f1..f12; longer is no key
        const std::string digits = name.substr(1);
        if (std::all_of(digits.begin(), digits.end(),
                        [](unsigned char c) { return std::isdigit(c) != 0; })) {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
        }
    }
    // Aliases accepted on input only; keyName() gives back "escape" and "enter".
    if (name == "esc") return Key::Escape;
    if (name == "return") return Key::Enter;
    for (const auto& e : kNames)
        if (e.name == name) return e.key;
    return std::nullopt;
}

std::string_view keyName(Key key) {
    // Static because the returned views point into it. Digits follow the 26 letters, so Num3 reads
    // index 26 + 3 = 29, which is '3'.
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    const int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z)
        return std::string_view(letters).substr(k - static_cast<int>(Key::A), 1);
    if (key >= Key::Num0 && key <= Key::Num9)
        return std::string_view(letters).substr(26 + k - static_cast<int>(Key::Num0), 1);
    static const std::string_view fkeys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                             "f7", "f8", "f9", "f10", "f11", "f12"};
    if (key >= Key::F1 && key <= Key::F12) return fkeys[k - static_cast<int>(Key::F1)];
    for (const auto& e : kNames)
        if (e.key == key) return e.name;
    return "unknown";
}

// touches() returns a reference, so while input is captured it needs a lasting empty list to refer
// to.
const std::vector<Touch> Input::kNoTouches;

bool Input::anyKeyDown() const {
    return !captured_ && std::any_of(down_.begin(), down_.end(), [](bool b) { return b; });
}

void Input::queueKey(Key k, bool pressed) {
    // Count is one past the last slot of the key arrays, so letting it through would make
    // beginFrame() write out of bounds.
    if (k == Key::Unknown || k == Key::Count) return;
    Event e{Event::Kind::Key};
    e.key = k;
    e.pressed = pressed;
    queue_.push_back(e);
}

void Input::queueMouseMove(Vec2 position) {
    Event e{Event::Kind::MouseMove};
    e.position = position;
    queue_.push_back(e);
}

void Input::queueMouseButton(int button, bool pressed) {
    // The button number later indexes arrays of three.
    if (button < 0 || button > 2) return;
    Event e{Event::Kind::MouseButton};
    e.id = button;
    e.pressed = pressed;
    queue_.push_back(e);
}

void Input::queueScroll(float amount) {
    Event e{Event::Kind::Scroll};
    e.amount = amount;
    queue_.push_back(e);
}

void Input::queueTouch(int id, Vec2 position, bool down, bool up) {
    Event e{Event::Kind::Touch};
    e.id = id;
    e.position = position;
    e.pressed = down;
    e.up = up;
    queue_.push_back(e);
}

// Queues a release for whatever the last beginFrame() left held, so the releases arrive as
// ordinary up events when the next frame is latched. Nothing changes before then.
void Input::releaseAll() {
    for (std::size_t i = 0; i < kKeys; ++i)
        if (held_[i]) queueKey(static_cast<Key>(i), false);
    for (int b = 0; b < 3; ++b)
        if (mouseHeld_[b]) queueMouseButton(b, false);
    for (const auto& t : touches_)
        if (t.phase != TouchPhase::Ended) queueTouch(t.id, t.position, false, true);
}

void Input::touchEvent(int id, Vec2 pos, bool down, bool up) {
    // At most one entry exists per id. Deltas add up, so several moves within a frame give their
    // total.
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
    if (down) {
        if (it == touches_.end()) {
            touches_.push_back({id, pos, Vec2(0.f), TouchPhase::Began});
        } else {
            // A second press of a listed id restarts that entry instead of adding a duplicate.
            it->delta += pos - it->position;
            it->position = pos;
            it->phase = TouchPhase::Began;
        }
        pointerEvents_.push_back({PointerEvent::Type::Down, id, pos});
        return;
    }
    // Moves and releases of an id that was never pressed are ignored.
    if (it == touches_.end()) return;
    it->delta += pos - it->position;
    it->position = pos;
    if (up) {
        it->phase = TouchPhase::Ended;
        pointerEvents_.push_back({PointerEvent::Type::Up, id, pos});
    } else {
        // A touch that begins and moves within one frame still reads as Began, so scripts do not
        // miss its start.
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        pointerEvents_.push_back({PointerEvent::Type::Move, id, pos});
    }
}

void Input::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    mouseAxes_ = Vec2(0.f);
    scroll_ = 0.f;
    pointerEvents_.clear();
    // An ended touch stays listed for the frame that reports it and is removed here at the next
    // one. The survivors count as stationary until an event below says otherwise.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : touches_) {
        t.delta = Vec2(0.f);
        t.phase = TouchPhase::Stationary;
    }

    for (const Event& e : queue_) {
        switch (e.kind) {
            case Event::Kind::Key: {
                const auto i = idx(e.key);
                // Only a change sets an edge, so key repeat does not fire down again. A press and
                // release queued together set both down and up, and leave the key not held.
                if (e.pressed && !held_[i]) down_[i] = true;
                if (!e.pressed && held_[i]) up_[i] = true;
                held_[i] = e.pressed;
                break;
            }
            case Event::Kind::MouseMove: {
                const Vec2 d = e.position - mousePos_;
                // Screen y grows downwards and the axes grow upwards: moving from (100, 100) to
                // (110, 90) adds (10, 10).
                mouseAxes_ += Vec2(d.x, -d.y);
                mousePos_ = e.position;
                // The user interface gets mouse moves only while the left button is held, that is,
                // as drags.
                if (mouseHeld_[0]) {
                    if (mouseAsTouch_) {
                        touchEvent(0, mousePos_, false, false);
                    } else {
                        pointerEvents_.push_back(
                            {PointerEvent::Type::Move, kMousePointer, mousePos_});
                    }
                }
                break;
            }
            case Event::Kind::MouseButton: {
                const auto b = static_cast<std::size_t>(e.id);
                if (e.pressed && !mouseHeld_[b]) mouseDown_[b] = true;
                if (!e.pressed && mouseHeld_[b]) mouseUp_[b] = true;
                const bool was = mouseHeld_[b];
                mouseHeld_[b] = e.pressed;
                // Only a real change of the left button reaches the pointer events. It uses the
                // latest latched position, so a move has to be queued before the click that
                // belongs to it.
                if (b == 0 && was != e.pressed) {
                    if (mouseAsTouch_) {
                        touchEvent(0, mousePos_, e.pressed, !e.pressed);
                    } else {
                        pointerEvents_.push_back(
                            {e.pressed ? PointerEvent::Type::Down : PointerEvent::Type::Up,
                             kMousePointer, mousePos_});
                    }
                }
                break;
            }
            case Event::Kind::Scroll:
                scroll_ += e.amount;
                break;
            case Event::Kind::Touch:
                touchEvent(e.id, e.position, e.pressed, e.up);
                break;
        }
    }
    // Without this the same events would be replayed next frame.
    queue_.clear();
}

}  // namespace lumi
