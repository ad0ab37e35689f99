#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component_lists.hpp"
#include "engine/input.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/script.hpp"

namespace lumi {

struct Texture;

// --- layout: canvas units, origin top-left, y down; anchors 0..1 of the parent rect ---

struct Rect {
    Vec2 min{0.f};
    Vec2 max{0.f};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
};

// The root of a user interface: scaled from its reference resolution to the screen.
class Canvas : public Cloneable<Canvas> {
public:
    Vec2 referenceResolution{1920.f, 1080.f};
    int sortOrder = 0;  // higher draws on top and is hit first
    // Pixels per canvas unit for a screen of `screen` pixels: the smaller of the width and
    // height ratios, so the whole reference fits on every screen shape (4:3, 21:9, portrait)
    // and the extra room goes to the anchors; at the reference's own shape both agree.
    float scaleFor(Vec2 screen) const;
};

class UiRect : public Cloneable<UiRect> {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 position{0.f};  // of the pivot, from the anchor reference point
    Vec2 size{100.f};    // added to the anchor span

    UiRect() = default;
    UiRect(Vec2 anchor, Vec2 pos, Vec2 sz)
        : anchorMin(anchor), anchorMax(anchor), position(pos), size(sz) {}
    static UiRect stretch(Vec2 inset = Vec2(0.f)) {
        UiRect r;
        r.anchorMin = Vec2(0.f);
        r.anchorMax = Vec2(1.f);
        r.size = -2.f * inset;
        return r;
    }
};

// Where a UI object goes in a window taller than it is wide (a phone held upright), in place
// of its UiRect's position, growing there by `grow` about its pivot with everything on it. The
// reference canvas fits such a window by its width, so controls a thumb works would be small
// there without it. Anchors and pivot stay the UiRect's.
class TallPlacement : public Cloneable<TallPlacement> {
public:
    Vec2 position{0.f};
    float grow = 1.f;

    TallPlacement() = default;
    TallPlacement(Vec2 pos, float by) : position(pos), grow(by) {}
};

// Screen-space layout maths, shared by pointer dispatch and drawing so that what is drawn
// is what is hit.
struct UiLayout {
    // The rect of a UI object in screen pixels; the object's local scale (x, y) scales it
    // about its pivot, times every parent's.
    static Rect screenRect(const Object& object, Vec2 screen);
    static Canvas* canvasOf(const Object& object);
    // The scale an object applies to itself and its contents at this screen: its local scale
    // (x, y), and its TallPlacement's growth in a window taller than wide.
    static Vec2 ownScale(const Object& object, Vec2 screen);
};

// The screen rects of a set of UI objects, laid out once and kept while nothing they hang on
// changes. Rects and scales are plain values that scripts write freely, so the cache keeps the
// values found on each object's way up to its canvas and compares them on every look, without
// a lookup or a layout; the tree's own changes (an object shown, hidden, re-parented, given a
// component or freed) come from the engine's tree version.
class RectCache {
public:
    // Whether the rects laid out last may be wrong now: never laid out, another screen size, a
    // changed tree, or an edited rect, scale, tall placement or canvas they depend on.
    bool stale(const Engine& engine, Vec2 screen) const;
    // Lays out `objects` at `screen`: rects()[i] is objects[i]'s screen rect.
    void layOut(const Engine& engine, const std::vector<const Object*>& objects, Vec2 screen);
    const std::vector<Rect>& rects() const { return rects_; }

private:
    // What of one object the layout reads.
    struct Values {
        Vec2 anchorMin{0.f}, anchorMax{0.f}, pivot{0.f}, position{0.f}, size{0.f};
        Vec3 scale{1.f};
        Vec2 tallPosition{0.f};
        float tallGrow = 1.f;
        Vec2 reference{0.f};
        bool operator==(const Values&) const = default;
    };
    struct Hang {
        const Object* object;
        const UiRect* rect;
        const TallPlacement* tall;
        const Canvas* canvas;
        Values seen;
    };
    static Values valuesOf(const Hang& h);

    bool laidOut_ = false;
    std::uint64_t tree_ = 0;
    Vec2 screen_{0.f};
    std::vector<Hang> hangs_;
    std::vector<Rect> rects_;
};

// What the layout check cannot tell from an object's components alone. Scenes (and the
// ad banners) set it on the objects it concerns.
class LayoutRole : public Cloneable<LayoutRole> {
public:
    // Drawn over another control on purpose (a badge on a button): not checked for overlap.
    bool overlapsByDesign = false;
    // A thing the player can press though it has no control of its own: a drawn advert
    // banner sets this on its own object. It must fit the window and keep off every other
    // control (a driving control, a button), even above a modal panel.
    bool pressable = false;
    // While shown, only the controls on it count: what lies under it cannot be reached.
    bool modal = false;
};

// The button that goes back one step from its panel: the back key (Escape, a phone's back
// button, a gamepad's B) presses it while a player could, shown with nothing over it.
class BackButton : public Cloneable<BackButton> {};

// One fault of the layout: a pressable thing partly off screen, or two that overlap.
struct LayoutFault {
    std::string path;
    std::string other;  // empty: `path` lies partly outside the window
    std::string describe() const;
};

// The shown, pressable controls of every canvas at a screen of `screen` pixels (while a
// modal panel is up, those on the topmost one, plus the banners), checked against the window
// and against each other. A control and one inside it are not an overlap.
std::vector<LayoutFault> checkLayout(const Engine& engine, Vec2 screen);

// --- graphics ---

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class Shape { Rect, RoundedRect, Circle, Ring };

class Image : public Cloneable<Image> {
public:
    Color color{1.f};
    std::shared_ptr<Texture> texture;
    Shape shape = Shape::Rect;
    float cornerRadius = 16.f;    // canvas units, rounded rect
    float ringThickness = 0.15f;  // of the radius, ring
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.f;
    bool fillClockwise = true;
    bool raycastTarget = true;  // blocks the pointer from what lies below

    Image() = default;
    explicit Image(Color c, Shape s = Shape::Rect) : color(c), shape(s) {}
};

enum class TextAlign { Left, Center, Right };

// Texts and controls keep lists (Listed<>), so a pass over all of them walks no scene tree.
class Text : public Cloneable<Text, Listed<Text, Component>> {
public:
    std::string text;
    float fontSize = 40.f;  // canvas units
    Color color{1.f};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool shadow = true;
    bool raycastTarget = false;

    Text() = default;
    Text(std::string t, float size, Color c = Color(1.f))
        : text(std::move(t)), fontSize(size), color(c) {}
};

// --- bindings: a control calls a script's operation by name ---

struct Binding {
    Ref<Script> target;
    std::string op;
    Arg arg;                 // fixed argument; for value controls, ignored when passValue
    bool passValue = false;  // a slider, scroll bar or toggle passes its value
};

class Bindings {
public:
    // Binds `script`'s operation `op`. A name the script does not have, or an argument of
    // the wrong type, is a programmer error caught here.
    void bind(Script& script, std::string_view op, Arg arg = {});
    void bindValue(Script& script, std::string_view op);
    void bind(std::function<void()> callback) { callbacks_.push_back(std::move(callback)); }
    void invoke(Engine& engine, const Arg& value = {}) const;
    bool empty() const { return list_.empty() && callbacks_.empty(); }
    const std::vector<Binding>& list() const { return list_; }

private:
    std::vector<Binding> list_;
    std::vector<std::function<void()>> callbacks_;
};

// --- controls ---

class Control : public Listed<Control, Component> {
public:
    bool interactable = true;
    bool pressed() const { return pressed_; }

    // Pointer handling, from the engine's dispatch.
    virtual void pointerDown(Engine&, const Rect&, Vec2) {}
    virtual void pointerDrag(Engine&, const Rect&, Vec2) {}
    virtual void pointerUp(Engine&, const Rect&, Vec2, bool /*inside*/) {}
    virtual void pointerCancel() { pressed_ = false; }

protected:
    bool pressed_ = false;
};

class Button : public Cloneable<Button, Control> {
public:
    Bindings onClick;
    Color normalTint{1.f};
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledTint{0.55f, 0.55f, 0.55f, 0.6f};

    void pointerDown(Engine&, const Rect&, Vec2) override { pressed_ = true; }
    void pointerUp(Engine& engine, const Rect&, Vec2, bool inside) override;
    void click(Engine& engine) { onClick.invoke(engine); }
};

class Toggle : public Cloneable<Toggle, Control> {
public:
    bool isOn = false;
    Ref<Object> checkmark;  // shown while on
    Bindings onValueChanged;

    void setIsOn(Engine& engine, bool on);
    void pointerDown(Engine&, const Rect&, Vec2) override { pressed_ = true; }
    void pointerUp(Engine& engine, const Rect&, Vec2, bool inside) override;
};

enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// Shared by sliders and scroll bars: a value along one axis of the control's rect.
class ValueControl : public Control {
public:
    Direction direction = Direction::LeftToRight;
    Ref<Object> handle;  // placed along the track by value
    Bindings onValueChanged;

    float value() const { return value_; }
    // Sets the value (clamped) and tells the bindings if it changed.
    void setValue(Engine& engine, float v);
    void setValueWithoutNotify(float v);
    // The screen point of the value `v` inside `rect` (for a player's drag, or a test's).
    Vec2 pointFor(const Rect& rect, float v) const;
    float valueAt(const Rect& rect, Vec2 p) const;

protected:
    virtual float minValue() const { return 0.f; }
    virtual float maxValue() const { return 1.f; }
    virtual float quantise(float v) const { return v; }
    virtual void placeHandle();
    float value_ = 0.f;
};

class Slider : public Cloneable<Slider, ValueControl> {
public:
    float min = 0.f;
    float max = 1.f;
    bool wholeNumbers = false;
    Ref<Object> fill;  // its x scale follows the value

    void pointerDown(Engine& e, const Rect& r, Vec2 p) override;
    void pointerDrag(Engine& e, const Rect& r, Vec2 p) override;
    void pointerUp(Engine&, const Rect&, Vec2, bool) override { pressed_ = false; }

protected:
    float minValue() const override { return min; }
    float maxValue() const override { return max; }
    float quantise(float v) const override;
    void placeHandle() override;
};

// A scroll bar: the handle is grabbed and dragged; the value 0..1 follows it.
class Scrollbar : public Cloneable<Scrollbar, ValueControl> {
public:
    float handleSize = 0.2f;  // of the track
    Bindings onPointerDown;
    Bindings onPointerUp;

    void pointerDown(Engine& e, const Rect& r, Vec2 p) override;
    void pointerDrag(Engine& e, const Rect& r, Vec2 p) override;
    void pointerUp(Engine& e, const Rect&, Vec2, bool) override;

private:
    float grabOffset_ = 0.f;
};

// A button that reports whether it is held: pressing it holds it until the pointer lifts.
class HoldButton : public Cloneable<HoldButton, Control> {
public:
    Bindings onPress;
    Bindings onRelease;
    bool held() const { return pressed_; }
    void release() { pressed_ = false; }

    void pointerDown(Engine& engine, const Rect&, Vec2) override;
    void pointerUp(Engine& engine, const Rect&, Vec2, bool) override;
    // Hidden or taken away while held: it lets go as if the pointer had lifted.
    void pointerCancel() override {
        if (!pressed_) return;
        pressed_ = false;
        onRelease.invoke(engine());
    }
};

// Pointer dispatch: each pointer that goes down is given to the topmost shown graphic or
// control under it; if that belongs to an interactable control, the control gets the press,
// its drags and its release.
class UiSystem {
public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}
    void dispatch(const std::vector<PointerEvent>& events);
    // The topmost raycast target under `p` in screen pixels, and the control it belongs to.
    Control* controlAt(Vec2 p, Object** hitObject = nullptr) const;
    // Clicks the topmost back button that a pointer could press now; false when there is none.
    bool pressBack();
    void cancelAll();

private:
    struct Grab {
        int pointer;
        ObjectId object;
        Control* control;
    };
    Engine& engine_;
    std::vector<Grab> grabs_;
};

}  // namespace lumi
