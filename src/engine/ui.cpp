/*
 * Lays out UI objects in screen pixels, routes pointers to controls, and checks a layout for
 * faults. UiLayout::screenRect() is the base of it all: hit testing, dispatch, the back button,
 * the layout check and the rect cache all take their rects from it. A pointer event goes from
 * dispatch() through controlAt() to a control, which changes its own state and then runs its
 * Bindings. Those handlers are free to change the scene, so a held control is remembered together
 * with its object's id, and the id is looked up again before the control is used.
 */
#include "engine/ui.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/assert.hpp"
#include "engine/engine.hpp"

namespace lumi {

float Canvas::scaleFor(Vec2 screen) const {
    // A 1920x1080 reference on a 1080x1920 screen gives min(0.5625, 1.78) = 0.5625: the width fits
    // exactly and the spare height is left over.
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

Canvas* UiLayout::canvasOf(const Object& object) {
    Canvas* found = nullptr;
    // The walk starts at the object itself and goes on to the root, so a canvas nested in another
    // never wins. Null when there is no canvas on the way.
    for (const Object* o = &object; o; o = o->parent())
        if (auto* c = o->get<Canvas>()) found = c;  // the outermost canvas sets the scale
    return found;
}

namespace {
// An object's rect laid out without any local scale, and the map that every scale above
// and on it applies: screen = layout * gain + offset. Its children are laid out in its
// unscaled rect and drawn through its map, so a scaled panel shrinks with its contents.
struct Placement {
    Rect layout;
    Vec2 gain{1.f};
    Vec2 offset{0.f};
};

// `outer` is the object's outermost canvas (every ancestor up to it shares it) and `scale`
// that canvas's scale, found once per rect rather than once per ancestor.
Placement place(const Object& object, Vec2 screen, const Canvas* outer, float scale) {
    // The outermost canvas is the whole screen with an identity map: neither its own rect nor its
    // local scale counts.
    if (outer && object.get<Canvas>() == outer) return {{Vec2(0.f), screen}};
    const Object* parent = object.parent();
    const Placement up =
        parent ? place(*parent, screen, outer, scale) : Placement{{Vec2(0.f), screen}};
    const UiRect* r = object.get<UiRect>();
    // Its local scale is skipped too, which is why RectCache need not watch such an object.
    if (!r) return up;  // a plain container fills its parent

    const Rect& parentRect = up.layout;
    const Vec2 span = parentRect.size();
    const Vec2 aMin = parentRect.min + span * r->anchorMin;
    const Vec2 aMax = parentRect.min + span * r->anchorMax;
    // The anchor span is already in pixels, while the rect's size is in canvas units and needs the
    // scale. Stretched over a 1000 pixel parent with an inset of 20 at scale 1, the size is 1000 -
    // 40 = 960 and the rect runs from 20 to 980.
    const Vec2 size = (aMax - aMin) + r->size * scale;
    // Positions count from the point that lies at the pivot's share of the anchor span; with both
    // anchors equal it is simply the anchor.
    const Vec2 reference = aMin + (aMax - aMin) * r->pivot;
    const TallPlacement* tall = screen.y > screen.x ? object.get<TallPlacement>() : nullptr;
    const Vec2 pivotPoint = reference + (tall ? tall->position : r->position) * scale;
    // Its own scale (pop-in animations, a tall window's growth) acts about its pivot, inside
    // the parent's map.
    const Vec2 s = UiLayout::ownScale(object, screen);
    // Scaling by s about the pivot maps x to x * s + (pivot - pivot * s), and the parent's map
    // then goes over that. With the pivot at 480, a layout of 455 to 505, s = 2 and an identity
    // parent, the gain is 2 and the offset -480, so the rect is drawn from 430 to 530.
    return {{pivotPoint - size * r->pivot, pivotPoint + size * (Vec2(1.f) - r->pivot)},
            up.gain * s,
            (pivotPoint - pivotPoint * s) * up.gain + up.offset};
}
}  // namespace

Vec2 UiLayout::ownScale(const Object& object, Vec2 screen) {
    const Vec2 local(object.localScale.x, object.localScale.y);
    // A square window is not tall, here as in place(); the two tests must agree, or the tall
    // position and the growth would apply at different shapes.
    if (screen.y <= screen.x) return local;
    const TallPlacement* tall = object.get<TallPlacement>();
    return tall ? local * tall->grow : local;
}

Rect UiLayout::screenRect(const Object& object, Vec2 screen) {
    const Canvas* outer = canvasOf(object);
    // Without a canvas, sizes and positions are taken as pixels and the root's parent rect is the
    // whole screen.
    const Placement p = place(object, screen, outer, outer ? outer->scaleFor(screen) : 1.f);
    Rect out{p.layout.min * p.gain + p.offset, p.layout.max * p.gain + p.offset};
    // A negative scale mirrors the rect and swaps its edges. Rect::contains() needs min below max,
    // so they are put back in order.
    if (out.min.x > out.max.x) std::swap(out.min.x, out.max.x);
    if (out.min.y > out.max.y) std::swap(out.min.y, out.max.y);
    return out;
}

// Reads the live components into a plain copy. A missing component leaves the defaults, so two
// readings of an unchanged object compare equal. Whatever new field place() or ownScale() comes to
// read must be added here, or an edit to it would go unnoticed.
RectCache::Values RectCache::valuesOf(const Hang& h) {
    Values v;
    if (const UiRect* r = h.rect) {
        v.anchorMin = r->anchorMin;
        v.anchorMax = r->anchorMax;
        v.pivot = r->pivot;
        v.position = r->position;
        v.size = r->size;
    }
    v.scale = h.object->localScale;
    if (const TallPlacement* t = h.tall) {
        v.tallPosition = t->position;
        v.tallGrow = t->grow;
    }
    if (h.canvas) v.reference = h.canvas->referenceResolution;
    return v;
}

bool RectCache::stale(const Engine& engine, Vec2 screen) const {
    // The tree version has to be compared before the kept pointers are read, since a changed tree
    // may have freed what they point to.
    if (!laidOut_ || screen != screen_ || engine.treeVersion() != tree_) return true;
    // The tree is as it was, so every component kept here is still there.
    return std::any_of(hangs_.begin(), hangs_.end(),
                       [](const Hang& h) { return valuesOf(h) != h.seen; });
}

void RectCache::layOut(const Engine& engine, const std::vector<const Object*>& objects,
                       Vec2 screen) {
    // rects_ gets one entry per requested object, in the same order and with repeats, while hangs_
    // holds each object on the way up at most once, however many requested objects share it.
    hangs_.clear();
    rects_.clear();
    std::unordered_set<const Object*> visited;
    for (const Object* object : objects) {
        rects_.push_back(UiLayout::screenRect(*object, screen));
        // Up to the root, or to an object an earlier one already hangs on.
        for (const Object* o = object; o && visited.insert(o).second; o = o->parent()) {
            Hang h{o, o->get<UiRect>(), o->get<TallPlacement>(), o->get<Canvas>(), {}};
            if (!h.rect && !h.canvas) continue;  // a plain container: read for nothing
            h.seen = valuesOf(h);
            hangs_.push_back(h);
        }
    }
    laidOut_ = true;
    tree_ = engine.treeVersion();
    screen_ = screen;
}

// --- bindings ---

void Bindings::bind(Script& script, std::string_view opName, Arg arg) {
    // The name and argument type are checked when binding, so a mistake shows while the scene is
    // built and not at the first press.
    const Operation* o = script.operations().find(opName);
    LUMI_ASSERT(o != nullptr,
                (script.className() + " has no operation " + std::string(opName)).c_str());
    LUMI_ASSERT(o->takes(argTypeOf(arg)),
                (script.className() + "." + std::string(opName) + ": wrong argument type").c_str());
    list_.push_back({script, std::string(opName), std::move(arg), false});
}

void Bindings::bindValue(Script& script, std::string_view opName) {
    const Operation* o = script.operations().find(opName);
    LUMI_ASSERT(o != nullptr,
                (script.className() + " has no operation " + std::string(opName)).c_str());
    // What the control will send is not known yet; invoke() matches the value's type against the
    // operation each time.
    LUMI_ASSERT(o->takes(ArgType::Float) || o->takes(ArgType::Bool) || o->takes(ArgType::None),
                "a value binding takes a float, a bool or nothing");
    list_.push_back({script, std::string(opName), {}, true});
}

// Runs the script bindings in the order they were bound, then the plain callbacks. Only bindings
// made with bindValue() see `value`; the others send their fixed argument.
void Bindings::invoke(Engine& /*engine*/, const Arg& value) const {
    // Copy: a handler may rebind or destroy the very control being pressed.
    const auto list = list_;
    const auto callbacks = callbacks_;
    for (const auto& b : list) {
        // Resolved afresh for each binding, because an earlier handler in this same loop may have
        // destroyed the script.
        Script* s = b.target.get();
        if (!s) continue;  // its script is gone: nothing happens
        if (!b.passValue) {
            s->invoke(b.op, b.arg);
            continue;
        }
        const Operation* o = s->operations().find(b.op);
        if (!o) continue;
        // Tested first, so an operation that takes nothing runs whatever the control sends.
        // Otherwise the types must match: a toggle's bool never reaches an operation that takes
        // only a float.
        if (o->takes(ArgType::None)) {
            s->invoke(b.op);
        } else if (o->takes(ArgType::Float) && std::holds_alternative<float>(value)) {
            s->invoke(b.op, value);
        } else if (o->takes(ArgType::Bool) && std::holds_alternative<bool>(value)) {
            s->invoke(b.op, value);
        }
    }
    for (const auto& c : callbacks) c();
}

// --- controls ---

void Button::pointerUp(Engine& engine, const Rect&, Vec2, bool inside) {
    // The state is cleared before the click, because a handler may destroy this button and nothing
    // of it may be touched afterwards. `interactable` is read at the lift, so a button disabled
    // while held does not click.
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && inside && interactable) click(engine);
}

void Toggle::setIsOn(Engine& engine, bool on) {
    // Done even when the value stays the same, so that a checkmark out of step with `isOn` is put
    // right. The bindings hear only real changes.
    if (checkmark) checkmark->setShown(on);
    if (isOn == on) return;
    isOn = on;
    onValueChanged.invoke(engine, Arg{on});
}

void Toggle::pointerUp(Engine& engine, const Rect&, Vec2, bool inside) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    // As with a button, lifting outside the rect leaves the toggle as it was.
    if (wasPressed && inside && interactable) setIsOn(engine, !isOn);
}

void ValueControl::setValueWithoutNotify(float v) {
    // The value is clamped before it is quantised: a whole-number slider from 0 to 5 turns 7.2
    // into 5 and 2.6 into 3.
    value_ = quantise(std::clamp(v, minValue(), maxValue()));
    placeHandle();
}

void ValueControl::setValue(Engine& engine, float v) {
    const float before = value_;
    setValueWithoutNotify(v);
    // Compares the stored values, not the request: a whole-number slider at 2 that is asked for
    // 2.3 stays at 2 and tells nobody.
    if (value_ != before) onValueChanged.invoke(engine, Arg{value_});
}

namespace {
// How far `p` lies along the track, 0 at the end where the value is lowest. A point off the track
// gives a result below 0 or above 1, which valueAt() clamps.
float axisFraction(Direction d, const Rect& rect, Vec2 p) {
    // Keeps a rect of no width or height from dividing by zero.
    const Vec2 size = glm::max(rect.size(), Vec2(1e-3f));
    switch (d) {
        case Direction::LeftToRight:
            return (p.x - rect.min.x) / size.x;
        case Direction::RightToLeft:
            return (rect.max.x - p.x) / size.x;
        case Direction::BottomToTop:
            // Screen y grows downwards, so the bottom edge is max.y and the fraction rises as y
            // falls.
            return (rect.max.y - p.y) / size.y;
        case Direction::TopToBottom:
            return (p.y - rect.min.y) / size.y;
    }
    return 0.f;
}
}  // namespace

// The inverse of valueAt() for values in range. Right to left over x from 100 to 300 with values 0
// to 10, the value 2.5 has t = 0.25 and lies at x = 250; valueAt() turns 250 back into 2.5. `v`
// itself is not clamped.
Vec2 ValueControl::pointFor(const Rect& rect, float v) const {
    const float range = maxValue() - minValue();
    const float t = range > 0.f ? (v - minValue()) / range : 0.f;
    const Vec2 c = rect.center();
    switch (direction) {
        case Direction::LeftToRight:
            return {rect.min.x + t * rect.size().x, c.y};
        case Direction::RightToLeft:
            return {rect.max.x - t * rect.size().x, c.y};
        case Direction::BottomToTop:
            return {c.x, rect.max.y - t * rect.size().y};
        case Direction::TopToBottom:
            return {c.x, rect.min.y + t * rect.size().y};
    }
    return c;
}

float ValueControl::valueAt(const Rect& rect, Vec2 p) const {
    // The clamp holds the value at its end while a drag runs on past the track.
    const float t = std::clamp(axisFraction(direction, rect, p), 0.f, 1.f);
    return minValue() + t * (maxValue() - minValue());
}

void ValueControl::placeHandle() {
    if (!handle) return;
    auto* r = handle->get<UiRect>();
    if (!r) return;
    const float range = maxValue() - minValue();
    const float t = range > 0.f ? (value_ - minValue()) / range : 0.f;
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool flipped = direction == Direction::RightToLeft || direction == Direction::BottomToTop;
    // Anchors also count from the top left, so the two directions that start at the right or the
    // bottom are reversed: bottom to top at t = 0.25 puts the handle at 0.75 of the height.
    const float along = flipped ? 1.f - t : t;
    if (horizontal) {
        // Both anchors get the same value, so the span on this axis is zero and the handle's
        // length comes from its own size. The other axis is left alone.
        r->anchorMin.x = r->anchorMax.x = along;
    } else {
        r->anchorMin.y = r->anchorMax.y = along;
    }
}

float Slider::quantise(float v) const {
    return wholeNumbers ? std::round(v) : v;
}

void Slider::placeHandle() {
    // The override still has to place the handle; the fill is an addition to it.
    ValueControl::placeHandle();
    if (!fill) return;
    const float range = max - min;
    // The fill shrinks about its own pivot, so the pivot decides which end stays put. The x scale
    // is used whatever the slider's direction.
    fill->localScale.x = range > 0.f ? (value_ - min) / range : 0.f;
}

void Slider::pointerDown(Engine& e, const Rect& r, Vec2 p) {
    pressed_ = true;
    // A press anywhere on the track moves the value there at once; there is no grab offset as on a
    // scroll bar.
    setValue(e, valueAt(r, p));
}

void Slider::pointerDrag(Engine& e, const Rect& r, Vec2 p) {
    if (pressed_) setValue(e, valueAt(r, p));
}

void Scrollbar::pointerDown(Engine& e, const Rect& r, Vec2 p) {
    pressed_ = true;
    // Grabbing the handle keeps the offset; a press on the track jumps there.
    const float at = valueAt(r, p);
    // With a handle size of 0.2 the reach is 0.15. At value 0.5 a press at 0.6 is a grab with
    // offset -0.1, so the value stays 0.5, and a drag to 0.8 then gives 0.7. A press at 0.9 is out
    // of reach and jumps to 0.9.
    grabOffset_ = std::abs(at - value_) <= handleSize * 0.5f + 0.05f ? value_ - at : 0.f;
    setValue(e, at + grabOffset_);
    onPointerDown.invoke(e);
}

void Scrollbar::pointerDrag(Engine& e, const Rect& r, Vec2 p) {
    // The sum may leave the range, and setValue() clamps it.
    if (pressed_) setValue(e, valueAt(r, p) + grabOffset_);
}

void Scrollbar::pointerUp(Engine& e, const Rect&, Vec2, bool) {
    pressed_ = false;
    onPointerUp.invoke(e);
}

void HoldButton::pointerDown(Engine& engine, const Rect&, Vec2) {
    // Set before the handlers run, so one that asks held() gets true.
    pressed_ = true;
    onPress.invoke(engine);
}

void HoldButton::pointerUp(Engine& engine, const Rect&, Vec2, bool) {
    // release() or a cancel may have let go already; the later lift must not report a second
    // release.
    if (!pressed_) return;
    pressed_ = false;
    onRelease.invoke(engine);
}

// --- dispatch ---

namespace {
bool isRaycastTarget(const Object& o) {
    // A control takes the pointer with no graphic of its own, whereas an image must be at least
    // partly visible and a text has to opt in.
    if (!o.get<UiRect>()) return false;
    if (o.get<Control>()) return true;
    if (auto* img = o.get<Image>(); img && img->raycastTarget && img->color.a > 0.f) return true;
    if (auto* txt = o.get<Text>(); txt && txt->raycastTarget) return true;
    return false;
}

// Depth first in drawing order; the last hit is the topmost.
void hitTest(const Object& o, Vec2 screen, Vec2 p, const Object*& top) {
    // Hiding an object takes everything below it out of the test.
    if (!o.shown()) return;
    if (isRaycastTarget(o) && UiLayout::screenRect(o, screen).contains(p)) top = &o;
    // Children are tested even when the parent was missed, since they may reach outside its rect.
    // They come after it, so a child that is hit replaces its parent.
    for (const auto& c : o.children()) hitTest(*c, screen, p, top);
}
}  // namespace

// Returns null both when nothing was hit and when the hit graphic leads to no usable control.
// `hitObject` tells these apart: it gets the graphic itself, or null if nothing was hit.
Control* UiSystem::controlAt(Vec2 p, Object** hitObject) const {
    std::vector<Canvas*> canvases = engine_.findAll<Canvas>(false);
    // Drawing order (sort order, then scene order); the last drawn is hit first.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (UiLayout::canvasOf(canvas->object()) != canvas)
            continue;  // nested canvases draw with their root
        const Object* top = nullptr;
        hitTest(canvas->object(), engine_.screenSize(), p, top);
        // A canvas with nothing under the point lets it through to the one drawn before it.
        if (!top) continue;
        if (hitObject) *hitObject = const_cast<Object*>(top);
        // The press goes to the nearest control at or above the graphic that was hit.
        for (const Object* o = top; o; o = o->parent())
            if (auto* c = o->get<Control>()) return c->interactable ? c : nullptr;
        // A graphic without a control still stops the press, which is how a panel's background
        // shields what lies below.
        return nullptr;
    }
    if (hitObject) *hitObject = nullptr;
    return nullptr;
}

// Events are handled in order, with at most one grab per pointer, so several fingers can each hold
// a control. Drags and the lift go to the control that took the press, wherever the pointer is by
// then.
void UiSystem::dispatch(const std::vector<PointerEvent>& events) {
    const Vec2 screen = engine_.screenSize();
    for (const PointerEvent& e : events) {
        auto grab = std::find_if(grabs_.begin(), grabs_.end(),
                                 [&](const Grab& g) { return g.pointer == e.pointer; });
        Control* grabbed = nullptr;
        if (grab != grabs_.end()) {
            // The control's pointer is used only after its object has been found by id and is
            // still shown.
            Object* o = engine_.findById(grab->object);
            if (o && o->shown()) grabbed = grab->control;
        }
        switch (e.type) {
            case PointerEvent::Type::Down: {
                if (grab != grabs_.end()) grabs_.erase(grab);
                Control* c = controlAt(e.position);
                if (!c) break;
                // Recorded before the control hears of the press, so the grab is already in the
                // list while its handlers run.
                grabs_.push_back({e.pointer, c->object().id(), c});
                c->pointerDown(engine_, UiLayout::screenRect(c->object(), screen), e.position);
                break;
            }
            case PointerEvent::Type::Move:
                if (grabbed)
                    grabbed->pointerDrag(engine_, UiLayout::screenRect(grabbed->object(), screen),
                                         e.position);
                break;
            case PointerEvent::Type::Up:
                if (grabbed) {
                    // Laid out at the moment of the lift, so `inside` is judged against where the
                    // control is now and not where it was pressed.
                    const Rect r = UiLayout::screenRect(grabbed->object(), screen);
                    grabbed->pointerUp(engine_, r, e.position, r.contains(e.position));
                }
                if (grab != grabs_.end()) {
                    grabs_.erase(std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) {
                        return g.pointer == e.pointer;
                    }));
                }
                break;
        }
    }
    // A control hidden while held lets go.
    std::erase_if(grabs_, [&](const Grab& g) {
        Object* o = engine_.findById(g.object);
        if (o && o->shown()) return false;
        // An object that is gone took its control with it, so only a hidden one can be told.
        if (o) g.control->pointerCancel();
        return true;
    });
}

// --- layout check ---

std::string LayoutFault::describe() const {
    if (other.empty()) return fmt::format("'{}' lies partly outside the window", path);
    return fmt::format("'{}' overlaps '{}'", path, other);
}

namespace {
struct Pressable {
    const Object* object;
    Rect rect;
    bool banner;
    bool mayOverlap;
};

// A flag set on a parent covers everything on it; the object itself counts as well.
bool marked(const Object& o, bool LayoutRole::*flag) {
    for (const Object* p = &o; p; p = p->parent())
        if (auto* role = p->get<LayoutRole>(); role && role->*flag) return true;
    return false;
}

// Depth first in drawing order, shown objects only.
void collectPressable(const Object& o, Vec2 screen, std::vector<Pressable>& out,
                      const Object*& modal) {
    if (!o.shown()) return;
    const auto* role = o.get<LayoutRole>();
    // The walk follows the drawing order, so the last one assigned is the topmost modal panel.
    if (role && role->modal) modal = &o;
    const auto* control = o.get<Control>();
    const bool banner = role && role->pressable;
    if (o.get<UiRect>() && (banner || (control && control->interactable))) {
        const Rect r = UiLayout::screenRect(o, screen);
        // Something scaled down to nothing, as at the start of a pop-in, can be neither pressed
        // nor overlapped.
        if (r.size().x > 0.f && r.size().y > 0.f)
            out.push_back({&o, r, banner, marked(o, &LayoutRole::overlapsByDesign)});
    }
    for (const auto& c : o.children()) collectPressable(*c, screen, out, modal);
}

bool related(const Object& a, const Object& b) {
    return a.isDescendantOf(b) || b.isDescendantOf(a);
}
}  // namespace

std::vector<LayoutFault> checkLayout(const Engine& engine, Vec2 screen) {
    std::vector<Canvas*> canvases = engine.findAll<Canvas>(false);
    // The same order as in controlAt(), so the modal panel found last is the one the player sees
    // on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<Pressable> all;
    const Object* modal = nullptr;
    for (Canvas* canvas : canvases)
        if (UiLayout::canvasOf(canvas->object()) == canvas)
            collectPressable(canvas->object(), screen, all, modal);
    if (modal) {
        std::erase_if(all, [&](const Pressable& p) {
            // The modal object itself stays in as well, in case it is pressable.
            return !p.banner && p.object != modal && !p.object->isDescendantOf(*modal);
        });
    }
    // A pixel of slack: rounding at the window's edge and between neighbours is no fault.
    constexpr float kSlack = 1.f;
    std::vector<LayoutFault> faults;
    for (const Pressable& p : all) {
        // An edge at -1 passes and one at -1.5 is a fault; on a 1920 pixel wide screen the right
        // edge may reach 1921.
        if (p.rect.min.x < -kSlack || p.rect.min.y < -kSlack || p.rect.max.x > screen.x + kSlack ||
            p.rect.max.y > screen.y + kSlack)
            faults.push_back({p.object->path(), {}});
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Starting after i compares each pair once and nothing with itself.
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const Pressable& a = all[i];
            const Pressable& b = all[j];
            if (a.mayOverlap || b.mayOverlap || related(*a.object, *b.object)) continue;
            const Vec2 lo = glm::max(a.rect.min, b.rect.min);
            const Vec2 hi = glm::min(a.rect.max, b.rect.max);
            // The shared area must be more than a pixel on both axes. Spans 0 to 100 and 99.5 to
            // 200 share half a pixel and pass; 0 to 100 and 90 to 200 share 10 and count if the
            // other axis does too.
            if (hi.x - lo.x > kSlack && hi.y - lo.y > kSlack)
                faults.push_back({a.object->path(), b.object->path()});
        }
    }
    return faults;
}

bool UiSystem::pressBack() {
    const Vec2 screen = engine_.screenSize();
    Button* best = nullptr;
    int bestOrder = 0;
    // Of those a press at their centre would reach, the one drawn last: the innermost step.
    for (BackButton* back : engine_.findAll<BackButton>(false)) {
        auto* button = back->object().get<Button>();
        if (!button || !button->interactable) continue;
        // The full hit test has to lead back to this very button, so one covered by another panel,
        // or with its centre off every canvas, is passed over.
        if (controlAt(UiLayout::screenRect(back->object(), screen).center()) != button) continue;
        const Canvas* canvas = UiLayout::canvasOf(back->object());
        const int order = canvas ? canvas->sortOrder : 0;
        // On equal sort orders the later one in findAll()'s order wins.
        if (!best || order >= bestOrder) {
            best = button;
            bestOrder = order;
        }
    }
    // Clicked only after the loop, since its handlers may change the very objects being searched.
    if (best) best->click(engine_);
    return best != nullptr;
}

void UiSystem::cancelAll() {
    for (const Grab& g : grabs_)
        if (engine_.findById(g.object)) g.control->pointerCancel();
    grabs_.clear();
}

}  // namespace lumi
