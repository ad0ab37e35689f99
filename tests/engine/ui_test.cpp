// User interface: rect layout and pointer dispatch to buttons, toggles, sliders, scroll bars
// and hold buttons.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

// Centre of a 1920×1080 screen. A 200×100 widget placed here covers x 860 to 1060 and y 490 to
// 590, the numbers behind most offsets below.
constexpr Vec2 kCenter{960.f, 540.f};

// Drives widgets the way a player does: input is queued, a frame is run to dispatch it, and the
// bound operations write to the journal through the receiver `r`. Tests then compare calls() with
// the expected list, so an extra or missing call fails as well as a wrong one.
class UiTest : public EngineTest {
public:  // the case tables below build their widgets through these
    // Loads a fresh scene with a receiver script "r" and one canvas, then lets `build` add
    // widgets to it.
    void loadUi(const std::function<void(Scene&, Object& canvas)>& build) {
        // The counter gives each load a scene name of its own, so a test can call this in a loop.
        // The registered builder captures `build` by reference and is therefore good for this one
        // load, not for loading the same name again later.
        load("Ui" + std::to_string(++scenes_), [&](Scene& s) {
            // The receiver is made before `build` runs because the widgets bind to `*r` while they
            // are being built.
            r = &probe(s.create("Receiver"), "r");
            Object& canvas = s.create("Canvas");
            canvas.add<Canvas>();
            build(s, canvas);
        });
        // Drops what earlier scenes and this first frame wrote, so each case in a loop starts with
        // an empty list of calls.
        journal.clear();
    }
    // Anchors the widget to the middle of its parent, so `pos` is the offset from that middle in
    // canvas units, with y growing downwards. It is static so that the capture-free lambdas in the
    // tables can call it without a fixture.
    static Object& widget(Object& parent, std::string name, Vec2 pos = Vec2(0.f),
                          Vec2 size = Vec2(200.f, 100.f)) {
        Object& o = parent.addChild(std::move(name));
        o.add<UiRect>(Vec2(0.5f), pos, size);
        return o;
    }
    // A button at the middle of `parent` that calls the receiver's `op`.
    Button& button(Object& parent, std::string name, const char* op, Vec2 pos = Vec2(0.f)) {
        Object& o = widget(parent, std::move(name), pos);
        o.add<Image>();
        Button& b = o.add<Button>();
        // The operation is bound by name, so `op` has to be one that Probe lists in its table.
        // Binding "alpha" shows up in calls() as "r:alpha".
        b.onClick.bind(*r, op);
        return b;
    }
    // The move is queued ahead of the button so that the press lands at `p` and not where the
    // pointer was last; the one frame handles both.
    void press(Vec2 p) {
        engine.input().queueMouseMove(p);
        engine.input().queueMouseButton(0, true);
        frames(1);
    }
    // Leaves the button state alone: after press() this is a drag, otherwise just a hover.
    void moveTo(Vec2 p) {
        engine.input().queueMouseMove(p);
        frames(1);
    }
    // Moves first and lets go second, within one frame, so the release is judged at `p` even when
    // the pointer was elsewhere the frame before.
    void release(Vec2 p) {
        engine.input().queueMouseMove(p);
        engine.input().queueMouseButton(0, false);
        frames(1);
    }
    // Takes two frames, so the pressed state exists for a whole frame before the release.
    void click(Vec2 p) {
        press(p);
        release(p);
    }
    Rect rectOf(const Object& o) const { return UiLayout::screenRect(o, engine.screenSize()); }

    // Null until the first loadUi(), and replaced by each later one; a copy of the pointer should
    // not be kept across loads.
    Probe* r = nullptr;

private:
    int scenes_ = 0;
};

// Each case stacks widgets over the screen centre and clicks there once. The expected list tells
// who got the click; an empty list means that something on top took the press and nothing below it
// was called.
TEST_F(UiTest, TopmostHitDecidesWhoIsClicked) {
    struct Case {
        const char* what;
        std::function<void(UiTest&, Object& canvas)> build;
        Events clicked;
    };
    const Case cases[] = {
        {"a lone button", [](UiTest& t, Object& c) { t.button(c, "A", "alpha"); }, {"r:alpha"}},
        {"the later sibling lies on top",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             // Both buttons share the same rect, so only their order under the canvas can decide
             // between them.
             t.button(c, "B", "beta");
         },
         {"r:beta"}},
        {"a child lies on its parent",
         [](UiTest& t, Object& c) {
             Object& a = t.button(c, "A", "alpha").object();
             t.button(a, "B", "beta");
         },
         {"r:beta"}},
        {"an icon inside a button is the button",
         [](UiTest& t, Object& c) {
             Object& a = t.button(c, "A", "alpha").object();
             // The icon is hit first but has no button of its own, so the click goes up to the
             // button that holds it.
             widget(a, "Icon").add<Image>();
         },
         {"r:alpha"}},
        {"a label over a button lets the press through",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             // Unlike the Image in the panel case below, a Text above a button does not catch the
             // pointer.
             widget(c, "Label").add<Text>("Play", 40.f);
         },
         {"r:alpha"}},
        {"a switched-off button on top takes the press and does nothing",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             // The switched-off button still counts as the topmost hit, so the press does not fall
             // through to A.
             t.button(c, "B", "beta").interactable = false;
         },
         {}},
        {"a panel image above blocks the button",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             // The panel is 1000×1000 and comes after the button, so it covers it whole. It has no
             // button above it in the tree to pass the click to, and the press ends there.
             widget(c, "Panel", Vec2(0.f), Vec2(1000.f)).add<Image>();
         },
         {}},
        {"an image that is no raycast target does not block",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             widget(c, "Glow").add<Image>().raycastTarget = false;
         },
         {"r:alpha"}},
        {"a fully transparent image does not block",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             // Color(0.f) sets alpha to zero too; the image stays a raycast target, so
             // transparency alone is what lets the press through.
             widget(c, "Clear").add<Image>(Color(0.f));
         },
         {"r:alpha"}},
        {"a hidden button is not hit",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             t.button(c, "B", "beta").object().setShown(false);
         },
         {"r:alpha"}},
        {"a button under a hidden parent is not hit",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             Object& popup = widget(c, "Popup", Vec2(0.f), Vec2(1000.f));
             t.button(popup, "B", "beta");
             // B itself is still switched on; it is out of reach because a parent is hidden. The
             // popup carries no image, so B is the one thing in it that could have blocked A.
             popup.setShown(false);
         },
         {"r:alpha"}},
        {"a higher canvas sort order lies on top, whatever the order of making",
         [](UiTest& t, Object& c) {
             // Raises the first canvas above the one made after it, which keeps the default order.
             // Without this line the later canvas would be expected on top.
             c.get<Canvas>()->sortOrder = 5;
             t.button(c, "A", "alpha");
             Object& later = c.scene()->create("Later");
             later.add<Canvas>();
             t.button(later, "B", "beta");
         },
         {"r:alpha"}},
        {"a blocking panel on a higher canvas guards a lower one",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             Object& dialog = c.scene()->create("Dialog");
             dialog.add<Canvas>().sortOrder = 1;
             // The shade covers the full 1920×1080 and has no button, so it blocks across canvases
             // just as a panel does within one.
             widget(dialog, "Shade", Vec2(0.f), Vec2(1920.f, 1080.f)).add<Image>();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadUi([&](Scene&, Object& canvas) { c.build(*this, canvas); });
        click(kCenter);
        EXPECT_EQ(calls(), c.clicked);
    }
}

// Runs three gestures on one button without clearing the journal, so the single call expected at
// the end also proves that the first two added none.
TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheButton) {
    Button* b = nullptr;
    loadUi([&](Scene&, Object& c) { b = &button(c, "A", "alpha"); });
    // x becomes 1260, well past the button's right edge at 1060.
    const Vec2 outside = kCenter + Vec2(300.f, 0.f);

    press(kCenter);
    EXPECT_TRUE(b->pressed());
    release(outside);  // slid off before letting go
    EXPECT_FALSE(b->pressed());
    EXPECT_TRUE(calls().empty());

    press(outside);  // pressed elsewhere, let go on the button
    release(kCenter);
    EXPECT_TRUE(calls().empty());

    // Leaving the button does not cancel the press for good: what counts is where it began and
    // where it ends.
    press(kCenter);  // slid off and back on
    moveTo(outside);
    release(kCenter);
    EXPECT_EQ(calls(), (Events{"r:alpha"}));
}

// Covers two ways a press can lose its button half way: switched off, which is judged at the
// release, and hidden, which drops the press itself.
TEST_F(UiTest, ButtonHiddenOrSwitchedOffWhilePressedDoesNotClick) {
    Button* b = nullptr;
    loadUi([&](Scene&, Object& c) { b = &button(c, "A", "alpha"); });
    press(kCenter);
    b->interactable = false;
    release(kCenter);
    EXPECT_TRUE(calls().empty());

    b->interactable = true;
    press(kCenter);
    b->object().setShown(false);
    // The frame gives the pointer dispatch a chance to see that the button is hidden and to let go
    // of it.
    frames(1);
    EXPECT_FALSE(b->pressed());  // let go when hidden
    // Shown again before the release, so the pointer is over a visible, interactable button. It
    // still must not click, because the press was dropped while it was hidden.
    b->object().setShown(true);
    release(kCenter);
    EXPECT_TRUE(calls().empty());
}

TEST_F(UiTest, TouchClicksLikeTheMouse) {
    loadUi([&](Scene&, Object& c) { button(c, "A", "alpha"); });
    // The first argument is the finger's id, which has to match between the two calls; the flags
    // say that the touch began and that it ended.
    engine.input().queueTouch(1, kCenter, true, false);
    frames(1);
    engine.input().queueTouch(1, kCenter, false, true);
    frames(1);
    EXPECT_EQ(calls(), (Events{"r:alpha"}));
}

TEST_F(UiTest, ToggleFlipsOnEachClickAndShowsItsCheckmark) {
    Toggle* t = nullptr;
    loadUi([&](Scene&, Object& c) {
        Object& o = widget(c, "Sound");
        t = &o.add<Toggle>();
        t->checkmark = &widget(o, "Check");
        // Hidden by hand to match a toggle that starts switched off; the first click is then seen
        // to show it.
        t->checkmark->setShown(false);
        // bindValue hands the new state to the operation as its argument, where bind calls an
        // operation that takes none.
        t->onValueChanged.bindValue(*r, "setFlag");
    });
    click(kCenter);
    EXPECT_TRUE(t->isOn);
    EXPECT_TRUE(r->lastFlag);
    EXPECT_TRUE(t->checkmark->shown());
    click(kCenter);
    EXPECT_FALSE(t->isOn);
    EXPECT_FALSE(r->lastFlag);
    EXPECT_FALSE(t->checkmark->shown());
    EXPECT_EQ(calls(), (Events{"r:flag", "r:flag"}));

    // The toggle is off at this point, so a click that got through would turn it on and fail the
    // check.
    t->interactable = false;
    click(kCenter);
    EXPECT_FALSE(t->isOn);
}

// Follows one drag from press to release, then sets values from code. The size of `r->floats`
// counts the notices, which come on a change of value and not on each frame or event.
TEST_F(UiTest, SliderFollowsTheDragAndTellsItsBindings) {
    Slider* s = nullptr;
    Object* handle = nullptr;
    Object* fill = nullptr;
    loadUi([&](Scene&, Object& c) {
        Object& o = widget(c, "Volume", Vec2(0.f), Vec2(1000.f, 40.f));
        s = &o.add<Slider>();
        handle = &widget(o, "Handle", Vec2(0.f), Vec2(40.f));
        fill = &widget(o, "Fill");
        s->handle = handle;
        s->fill = fill;
        s->onValueChanged.bindValue(*r, "setFloat");
    });
    // Taken once and reused: dragging moves the handle and the fill but not the slider's own rect.
    const Rect track = rectOf(s->object());
    press(s->pointFor(track, 0.25f));
    EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
    moveTo(s->pointFor(track, 0.75f));
    // Lands at x 1960, as the 1000 wide track ends at 1460. The value stops at 1, and the drag
    // goes on although the pointer is off the track.
    moveTo(track.max + Vec2(500.f, 0.f));  // dragged past the end: clamped
    release(track.max + Vec2(500.f, 0.f));
    EXPECT_FLOAT_EQ(s->value(), 1.f);
    // Press, first move and second move give one notice each. The release is at the same point as
    // the last move, so it adds no fourth.
    ASSERT_EQ(r->floats.size(), 3u);
    EXPECT_NEAR(r->floats[0], 0.25f, 1e-4f);
    EXPECT_NEAR(r->floats[1], 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(r->floats[2], 1.f);
    // The handle is placed through its anchor and the fill through its scale, both set to the
    // value's share of the range.
    EXPECT_FLOAT_EQ(handle->get<UiRect>()->anchorMin.x, 1.f);
    EXPECT_FLOAT_EQ(fill->localScale.x, 1.f);

    moveTo(s->pointFor(track, 0.5f));  // not pressed: no change
    EXPECT_FLOAT_EQ(s->value(), 1.f);

    // Whole numbers over a range; setting without notice stays quiet.
    s->min = 0.f;
    s->max = 10.f;
    s->wholeNumbers = true;
    // 3.4 rounds to 3, which is 3/10 of the range, so the fill scale is 0.3. This is the fourth
    // notice.
    s->setValue(engine, 3.4f);
    EXPECT_FLOAT_EQ(s->value(), 3.f);
    EXPECT_NEAR(fill->localScale.x, 0.3f, 1e-5f);
    s->setValueWithoutNotify(8.f);
    EXPECT_EQ(r->floats.size(), 4u);
    // The quiet call above has already stored 8, so this one finds nothing to change, and the
    // count stays at 4.
    s->setValue(engine, 8.f);  // unchanged: no call
    EXPECT_EQ(r->floats.size(), 4u);
}

TEST_F(UiTest, ScrollbarHandleIsGrabbedAndDragged) {
    Scrollbar* bar = nullptr;
    loadUi([&](Scene&, Object& c) {
        Object& o = widget(c, "Bar", Vec2(0.f), Vec2(40.f, 800.f));
        bar = &o.add<Scrollbar>();
        // Value 0 is at the top of the track and 1 at the bottom.
        bar->direction = Direction::TopToBottom;
        bar->onValueChanged.bindValue(*r, "setFloat");
        bar->onPointerDown.bind(*r, "alpha");
        bar->onPointerUp.bind(*r, "beta");
    });
    const Rect track = rectOf(bar->object());
    // Grab the handle a little off its middle: the value keeps that offset while dragging.
    press(bar->pointFor(track, 0.05f));
    // The press is on the handle, so it grabs without moving it: the value stays 0 and no "float"
    // is written.
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    moveTo(bar->pointFor(track, 0.55f));
    // The grab was 0.05 off, and that offset is taken away again: 0.55 - 0.05 = 0.5.
    EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
    release(bar->pointFor(track, 0.55f));
    EXPECT_EQ(calls(), (Events{"r:alpha", "r:float", "r:beta"}));

    // A press on the track away from the handle jumps there.
    journal.clear();
    // The handle was left at 0.5, so 0.9 is clear of it. There is no grab offset here, and the
    // value is the pressed point itself.
    click(bar->pointFor(track, 0.9f));
    EXPECT_NEAR(bar->value(), 0.9f, 1e-4f);
}

TEST_F(UiTest, HoldButtonIsHeldWhilePressed) {
    HoldButton* gas = nullptr;
    loadUi([&](Scene&, Object& c) {
        gas = &widget(c, "Gas").add<HoldButton>();
        gas->onPress.bind(*r, "alpha");
        gas->onRelease.bind(*r, "beta");
    });
    press(kCenter);
    EXPECT_TRUE(gas->held());
    // No input arrives in these frames. The hold lasts by itself, and onPress does not repeat, as
    // the single "r:alpha" below shows.
    frames(10);
    EXPECT_TRUE(gas->held());
    moveTo(kCenter + Vec2(500.f, 0.f));  // the thumb slid off the pedal: still held
    EXPECT_TRUE(gas->held());
    release(kCenter + Vec2(500.f, 0.f));
    EXPECT_FALSE(gas->held());
    EXPECT_EQ(calls(), (Events{"r:alpha", "r:beta"}));

    // Two fingers, two pedals: each holds its own.
    HoldButton* brake =
        &widget(*engine.find("Canvas"), "Brake", Vec2(-500.f, 0.f)).add<HoldButton>();
    // The pedals cover x 860 to 1060 and 360 to 560, so each finger is on one of them. Both
    // touches begin in the same frame, told apart by id.
    engine.input().queueTouch(1, kCenter, true, false);
    engine.input().queueTouch(2, kCenter - Vec2(500.f, 0.f), true, false);
    frames(1);
    EXPECT_TRUE(gas->held());
    EXPECT_TRUE(brake->held());
    // Lifts finger 2 alone; the brake lets go while finger 1 keeps the gas held.
    engine.input().queueTouch(2, kCenter - Vec2(500.f, 0.f), false, true);
    frames(1);
    EXPECT_TRUE(gas->held());
    EXPECT_FALSE(brake->held());
}

// --- layout ---

// A bare engine with one canvas, for the layout maths alone.
class UiLayoutTest : public ::testing::Test {
protected:
    UiLayoutTest() { log.setQuiet(true); }
    // The order of these members matters: the engine is built with the log, the canvas lives in
    // the engine, and the Canvas script sits on that object.
    Log log;
    Engine engine{log, nullptr};
    Object& canvas = engine.persistentScene().create("Canvas");
    Canvas& canvasRoot = canvas.add<Canvas>();
};

// The rect comes from the anchors' span plus the size, set by the pivot at the anchor plus the
// position. Bottom-right row: anchor (1920, 1080) plus (-20, -30) puts the pivot corner at (1900,
// 1050), and taking off 100×50 gives a min of (1800, 1000). For the inset row, 1920 - 20 leaves a
// width of 1900, from 10 to 1910.
TEST_F(UiLayoutTest, RectFromAnchorsPivotSizeAndOffsetScalesWithTheScreen) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Vec2 scale;
        Rect at1080;  // on a 1920×1080 screen
    };
    // Each row: anchorMin, anchorMax, pivot, position, size, scale, then the rect at 1080p.
    // clang-format off
    const Case cases[] = {
        {"centred",
         {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {1, 1}, {{860, 490}, {1060, 590}}},
        {"top-left corner",
         {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {1, 1}, {{20, 30}, {120, 80}}},
        {"bottom-right corner",
         {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {1, 1}, {{1800, 1000}, {1900, 1050}}},
        {"pivot at its bottom-left",
         {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {200, 100}, {1, 1}, {{960, 440}, {1160, 540}}},
        {"stretched with an inset",
         {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {1, 1}, {{10, 10}, {1910, 1070}}},
        {"a bar across the top",
         {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 120}, {1, 1}, {{0, 0}, {1920, 120}}},
        {"own scale grows it about its pivot",
         {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {2, 2}, {{760, 440}, {1160, 640}}},
        {"mirrored scale keeps min below max",
         {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {-1, 1},
         {{860, 490}, {1060, 590}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object& o = canvas.addChild(c.what);
        UiRect& r = o.add<UiRect>();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.position = c.position;
        r.size = c.size;
        o.localScale = Vec3(c.scale, 1.f);
        for (Vec2 screen : {Vec2(1920.f, 1080.f), Vec2(1280.f, 720.f)}) {
            // One factor serves both axes because the two screens have the same shape: 1280/1920
            // and 720/1080 are both 2/3.
            const float k = screen.x / 1920.f;  // 1280×720 is the same rect at two thirds
            const Rect got = UiLayout::screenRect(o, screen);
            EXPECT_NEAR(got.min.x, c.at1080.min.x * k, 1e-3f) << screen.x;
            EXPECT_NEAR(got.min.y, c.at1080.min.y * k, 1e-3f) << screen.x;
            EXPECT_NEAR(got.max.x, c.at1080.max.x * k, 1e-3f) << screen.x;
            EXPECT_NEAR(got.max.y, c.at1080.max.y * k, 1e-3f) << screen.x;
        }
    }
}

TEST_F(UiTest, ParentScaleShrinksChildrenWithIt) {
    Object* panel = nullptr;
    Object* child = nullptr;
    loadUi([&](Scene&, Object& c) {
        panel = &widget(c, "Panel", Vec2(0.f), Vec2(800.f, 400.f));
        child = &button(*panel, "Ok", "alpha", Vec2(200.f, 0.f)).object();
        child->get<UiRect>()->size = Vec2(100.f);
    });
    // Halves the child's offset as well as its size: the centre goes from 960 + 200 to 960 + 100 =
    // 1060, and the width from 100 to 50, giving x 1035 to 1085.
    panel->localScale = Vec3(0.5f, 0.5f, 1.f);  // half way through a pop-in
    const Rect r = rectOf(*child);
    EXPECT_NEAR(r.min.x, 1035.f, 1e-3f);
    EXPECT_NEAR(r.max.x, 1085.f, 1e-3f);
    EXPECT_NEAR(r.min.y, 515.f, 1e-3f);
    EXPECT_NEAR(r.max.y, 565.f, 1e-3f);

    // Scaled to nothing (before the pop-in starts), its buttons cannot be pressed.
    panel->localScale = Vec3(0.f, 0.f, 1.f);
    // The child's centre at full scale. The same point is clicked again once the scale is back,
    // which shows that the scale and not the aim made the first click miss.
    click(Vec2(1160.f, 540.f));
    EXPECT_TRUE(calls().empty());
    panel->localScale = Vec3(1.f);
    click(Vec2(1160.f, 540.f));
    EXPECT_EQ(calls(), (Events{"r:alpha"}));
}

TEST_F(UiLayoutTest, TheReferenceFitsEveryScreenShape) {
    // A panel as large as the reference, and a button kept in the bottom-right corner.
    Object& whole = canvas.addChild("Whole");
    whole.add<UiRect>(Vec2(0.5f), Vec2(0.f), Vec2(1920.f, 1080.f));
    Object& corner = canvas.addChild("Corner");
    // Anchor and pivot are both the bottom-right corner, so the position is the margin from the
    // screen's own corner.
    corner.add<UiRect>(Vec2(1.f), Vec2(-20.f, -20.f), Vec2(200.f, 100.f)).pivot = Vec2(1.f);
    for (Vec2 screen : {Vec2(800, 600), Vec2(1920, 1080), Vec2(2520, 1080), Vec2(720, 1280),
                        Vec2(600, 800), Vec2(3840, 2160)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        const Rect w = UiLayout::screenRect(whole, screen);
        EXPECT_GE(w.min.x, -1e-3f);
        EXPECT_GE(w.min.y, -1e-3f);
        EXPECT_LE(w.max.x, screen.x + 1e-3f);
        EXPECT_LE(w.max.y, screen.y + 1e-3f);
        // One side of the reference always meets the screen's; the other has room to spare.
        EXPECT_NEAR(std::max(w.size().x / screen.x, w.size().y / screen.y), 1.f, 1e-4f);
        const Rect c = UiLayout::screenRect(corner, screen);
        // The margin shrinks with the canvas, but the corner stays the real one. At 2520×1080 the
        // scale is 1 and the button ends at x 2500, while the centred reference panel spans 300 to
        // 2220.
        const float k = canvasRoot.scaleFor(screen);
        EXPECT_NEAR(c.max.x, screen.x - 20.f * k, 1e-3f);
        EXPECT_NEAR(c.max.y, screen.y - 20.f * k, 1e-3f);
    }
}

// A window taller than wide moves an object with a tall placement there and grows it about
// its pivot, with what is on it; any other shape keeps its rect.
TEST_F(UiLayoutTest, ATallWindowMovesAndGrowsWhatHasATallPlacement) {
    Object& pad = canvas.addChild("Pad");
    pad.add<UiRect>(Vec2(1.f), Vec2(-20.f, -20.f), Vec2(200.f, 100.f)).pivot = Vec2(1.f);
    // The offset takes the place of the rect's own position, and the factor multiplies its size,
    // both in tall windows alone.
    pad.add<TallPlacement>(Vec2(-40.f, -60.f), 2.f);
    Object& icon = pad.addChild("Icon");
    icon.add<UiRect>(Vec2(0.5f), Vec2(0.f), Vec2(50.f));
    struct Case {
        Vec2 screen;
        bool tall;
    };
    // The square window is the boundary case: equal sides do not count as tall.
    for (const Case c : {Case{{1920, 1080}, false}, Case{{1080, 1080}, false},
                         Case{{720, 1280}, true}, Case{{600, 800}, true}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        // At 720×1280 this is 720/1920 = 0.375, so the pad is 200 × 0.375 × 2 = 150 wide and ends
        // 40 × 0.375 = 15 short of the right edge.
        const float k = canvasRoot.scaleFor(c.screen);
        const Vec2 from = c.tall ? Vec2(40.f, 60.f) : Vec2(20.f);  // the corner's margin
        const float grow = c.tall ? 2.f : 1.f;
        const Rect r = UiLayout::screenRect(pad, c.screen);
        EXPECT_NEAR(r.max.x, c.screen.x - from.x * k, 1e-3f);
        EXPECT_NEAR(r.max.y, c.screen.y - from.y * k, 1e-3f);
        EXPECT_NEAR(r.size().x, 200.f * k * grow, 1e-3f);
        EXPECT_NEAR(r.size().y, 100.f * k * grow, 1e-3f);
        // The icon has no placement of its own; it doubles and stays centred because it sits on
        // the pad.
        const Rect i = UiLayout::screenRect(icon, c.screen);
        EXPECT_NEAR(i.size().x, 50.f * k * grow, 1e-3f);
        EXPECT_NEAR(i.center().x, r.center().x, 1e-3f);
        EXPECT_NEAR(i.center().y, r.center().y, 1e-3f);
        EXPECT_FLOAT_EQ(UiLayout::ownScale(pad, c.screen).x, grow);
    }
}

// Rects laid out once hold until something they hang on changes, and each such change is
// seen at the next look: every value on the way to the canvas and every change of the tree.
TEST_F(UiLayoutTest, CachedRectsHoldUntilAnythingTheyHangOnChanges) {
    struct Case {
        const char* what;
        // The screen is passed by reference so that a case can change it like any other input of
        // the layout.
        std::function<void(Object& panel, Object& button, Object& elsewhere, Vec2& screen)> change;
        bool stale;
    };
    const Case cases[] = {
        {"nothing", [](Object&, Object&, Object&, Vec2&) {}, false},
        {"a rect elsewhere moved",
         [](Object&, Object&, Object& o, Vec2&) { o.get<UiRect>()->position.x += 50.f; }, false},
        {"its own offset",
         [](Object&, Object& b, Object&, Vec2&) { b.get<UiRect>()->position.y = 40.f; }, true},
        {"its size", [](Object&, Object& b, Object&, Vec2&) { b.get<UiRect>()->size.x = 10.f; },
         true},
        {"an ancestor's anchor",
         [](Object& p, Object&, Object&, Vec2&) { p.get<UiRect>()->anchorMin = Vec2(0.f); }, true},
        {"an ancestor's pivot",
         [](Object& p, Object&, Object&, Vec2&) { p.get<UiRect>()->pivot = Vec2(0.f); }, true},
        {"an ancestor's scale (a pop-in)",
         [](Object& p, Object&, Object&, Vec2&) { p.localScale = Vec3(0.5f, 0.5f, 1.f); }, true},
        {"hidden", [](Object&, Object& b, Object&, Vec2&) { b.setShown(false); }, true},
        {"an ancestor hidden", [](Object& p, Object&, Object&, Vec2&) { p.setShown(false); }, true},
        {"moved to another parent", [](Object&, Object& b, Object& o, Vec2&) { b.setParent(&o); },
         true},
        {"a tall placement given to an ancestor",
         [](Object& p, Object&, Object&, Vec2&) { p.add<TallPlacement>(Vec2(0.f), 2.f); }, true},
        {"the canvas's reference",
         [this](Object&, Object&, Object&, Vec2&) {
             // Changes the fixture's shared canvas and not the case's own objects, which is why
             // the loop sets the reference back at the start of each case.
             canvasRoot.referenceResolution = Vec2(1280.f, 720.f);
         },
         true},
        {"another screen", [](Object&, Object&, Object&, Vec2& s) { s = Vec2(720.f, 1280.f); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvasRoot.referenceResolution = Vec2(1920.f, 1080.f);
        Object& panel = canvas.addChild("Panel");
        panel.add<UiRect>(Vec2(0.5f), Vec2(100.f, 0.f), Vec2(800.f, 400.f));
        // Puts an object without a UiRect between panel and button, so a change to the panel has
        // to be noticed through it.
        Object& plain = panel.addChild("Plain");  // no rect of its own: fills its parent
        Object& button = plain.addChild("Button");
        button.add<UiRect>(Vec2(1.f, 0.f), Vec2(-20.f, 20.f), Vec2(200.f, 100.f));
        Object& elsewhere = canvas.addChild("Elsewhere");
        elsewhere.add<UiRect>(Vec2(0.f), Vec2(0.f), Vec2(100.f));
        Vec2 screen(1920.f, 1080.f);
        RectCache cache;
        EXPECT_TRUE(cache.stale(engine, screen));  // never laid out
        cache.layOut(engine, {&button}, screen);
        // Stops the test here on failure: if the cache were stale before the change, the check
        // after it would prove nothing.
        ASSERT_FALSE(cache.stale(engine, screen));
        c.change(panel, button, elsewhere, screen);
        EXPECT_EQ(cache.stale(engine, screen), c.stale);
        // Lays out again in every case, stale or not, so that the cached rect can be compared
        // exactly with one worked out afresh.
        cache.layOut(engine, {&button}, screen);
        EXPECT_FALSE(cache.stale(engine, screen));
        const Rect now = UiLayout::screenRect(button, screen);
        EXPECT_EQ(cache.rects().at(0).min, now.min);
        EXPECT_EQ(cache.rects().at(0).max, now.max);
        engine.destroy(panel);
        // Both trees have to go, since one case has moved the button out of the panel and under
        // this object.
        engine.destroy(elsewhere);
        engine.frame(kDt);
    }
}

// Builds a scene per case and compares the descriptions checkLayout gives, in order. An empty list
// means that the check must stay silent.
TEST_F(UiTest, LayoutCheckNamesControlsOffScreenOrOverlapping) {
    using Build = std::function<void(UiTest&, Object & canvas)>;
    struct Case {
        const char* what;
        Build build;
        std::vector<std::string> faults;
    };
    // The explicit return type keeps this a reference; the cases add their buttons to the object
    // itself.
    auto modal = [](Object& c) -> Object& {
        Object& m = widget(c, "Modal", Vec2(0.f), Vec2(1920.f, 1080.f));
        m.add<LayoutRole>().modal = true;
        return m;
    };
    auto banner = [](Object& parent, Vec2 pos) {
        Object& b = widget(parent, "Banner", pos);
        b.add<Image>();
        // The banner has no button, so this mark is what makes it count as a control.
        b.add<LayoutRole>().pressable = true;
    };
    const Case cases[] = {
        {"two buttons apart",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha", Vec2(-300.f, 0.f));
             t.button(c, "B", "beta", Vec2(300.f, 0.f));
         },
         {}},
        {"two buttons touching edge to edge",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha", Vec2(-100.f, 0.f));
             // A ends at x 960, where B begins. A shared edge has no area and is no overlap.
             t.button(c, "B", "beta", Vec2(100.f, 0.f));
         },
         {}},
        {"one button half over another",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha", Vec2(0.f, 0.f));
             // B covers x 960 to 1160 and y 540 to 640, so the two share a 100×50 corner.
             t.button(c, "B", "beta", Vec2(100.f, 50.f));
         },
         {"'Canvas/A' overlaps 'Canvas/B'"}},
        {"a button past the right edge",
         [](UiTest& t, Object& c) { t.button(c, "A", "alpha", Vec2(900.f, 0.f)); },
         {"'Canvas/A' lies partly outside the window"}},
        {"a badge marked as drawn over its button",
         [](UiTest& t, Object& c) {
             Button& a = t.button(c, "A", "alpha");
             // Covers a corner of A but carries no mark: it is A's own child. The sticker below is
             // a sibling, overlaps both, and is excused by its mark, which is needed on one of the
             // two sides alone.
             t.button(a.object(), "Badge", "beta", Vec2(100.f, -50.f));
             t.button(c, "Sticker", "beta", Vec2(50.f, 0.f))
                 .object()
                 .add<LayoutRole>()
                 .overlapsByDesign = true;
         },
         {}},
        {"hidden, or not interactable, or a plain picture",
         [](UiTest& t, Object& c) {
             t.button(c, "A", "alpha");
             t.button(c, "Hidden", "beta").object().setShown(false);
             t.button(c, "Off", "beta").interactable = false;
             // All four widgets share one rect, so any of the last three being counted as a
             // control would be reported against A.
             widget(c, "Picture").add<Image>();
         },
         {}},
        {"under a modal panel only the panel's controls count",
         [modal](UiTest& t, Object& c) {
             t.button(c, "Under", "alpha");
             Object& m = modal(c);
             t.button(m, "Ok", "beta");
             // Covers x 910 to 1110 against Ok's 860 to 1060. "Under" lies beneath both but is
             // left out, so this pair is the one fault.
             t.button(m, "Cancel", "beta", Vec2(50.f, 0.f));
         },
         {"'Canvas/Modal/Ok' overlaps 'Canvas/Modal/Cancel'"}},
        {"a banner counts, above a modal panel too",
         [modal, banner](UiTest& t, Object& c) {
             Object& m = modal(c);
             t.button(m, "Ok", "beta");
             // Covers y 550 to 650 and so meets Ok between 550 and 590. It is a sibling of the
             // modal panel and comes after it, which is why the panel does not shut it out as it
             // does "Under".
             banner(c, Vec2(0.f, 60.f));
         },
         {"'Canvas/Modal/Ok' overlaps 'Canvas/Banner'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadUi([&](Scene&, Object& canvas) { c.build(*this, canvas); });
        std::vector<std::string> got;
        for (const auto& f : checkLayout(engine, engine.screenSize())) got.push_back(f.describe());
        EXPECT_EQ(got, c.faults);
    }
}

}  // namespace
}  // namespace lumi::test
