// Input state: latched once per frame from the queued events.

#include <gtest/gtest.h>

#include "engine/input.hpp"

namespace lumi {
namespace {

// The three answers Input gives about one key in one frame, compared as a whole so that a wrong
// mix of them shows up.
struct KeyState {
    bool down, held, up;
    bool operator==(const KeyState&) const = default;
};
KeyState keyState(const Input& in, Key k) {
    return {in.keyDown(k), in.key(k), in.keyUp(k)};
}

TEST(InputTest, KeysArePressedHeldAndReleasedPerFrame) {
    struct Case {
        const char* what;
        // The outer list is frames, the inner one the events queued before that frame begins.
        // {{true}, {false}} presses in the first frame and releases in the second, so the last
        // state is up only.
        std::vector<std::vector<bool>> frames;  // queued presses (true) / releases per frame
        KeyState last;                          // state in the last frame
    };
    const Case cases[] = {
        {"pressed this frame", {{true}}, {true, true, false}},
        {"held from an earlier frame", {{true}, {}}, {false, true, false}},
        {"released this frame", {{true}, {false}}, {false, false, true}},
        {"released long ago", {{true}, {false}, {}}, {false, false, false}},
        {"tapped within one frame", {{true, false}}, {true, false, true}},
        {"key repeat while held is no new press", {{true}, {true}}, {false, true, false}},
        {"release without a press is nothing", {{false}}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input in;
        for (const auto& events : c.frames) {
            for (bool pressed : events) in.queueKey(Key::Space, pressed);
            // Queued events count only from here on; everything queued since the previous call
            // lands in the same frame. That is how a tap can be both down and up without being
            // held.
            in.beginFrame();
        }
        EXPECT_EQ(keyState(in, Key::Space), c.last);
        // Follows new presses, not held keys: a key still held from an earlier frame gives false.
        EXPECT_EQ(in.anyKeyDown(), c.last.down);
        EXPECT_EQ(keyState(in, Key::A), (KeyState{false, false, false}));  // other keys untouched
    }
}

TEST(InputTest, BackIsEscapeOrTheSystemBackKey) {
    for (Key k : {Key::Escape, Key::Back}) {
        // A fresh Input for each key, so the first key, still held, cannot affect the check of the
        // second.
        Input in;
        in.queueKey(k, true);
        in.beginFrame();
        EXPECT_TRUE(in.backPressed());
        in.beginFrame();
        EXPECT_FALSE(in.backPressed());  // once per press, not while held
    }
    Input in;
    in.queueKey(Key::Enter, true);
    in.beginFrame();
    EXPECT_FALSE(in.backPressed());
}

TEST(InputTest, MouseButtonsPositionAndAxes) {
    Input in;
    in.queueMouseMove(Vec2(100.f, 100.f));
    // Gives the next frame a known starting point, (100, 100), from which its axes are measured.
    in.beginFrame();
    in.queueMouseMove(Vec2(130.f, 90.f));
    // Two moves in one frame: the last position wins, and the axes span the whole frame, 140 - 100
    // = 40 across and 100 - 80 = 20 up.
    in.queueMouseMove(Vec2(140.f, 80.f));
    in.queueMouseButton(1, true);
    in.queueScroll(2.f);
    in.beginFrame();
    EXPECT_EQ(in.mousePosition(), Vec2(140.f, 80.f));
    EXPECT_EQ(in.mouseAxes(), Vec2(40.f, 20.f));  // screen y grows down, the axis grows up
    EXPECT_FLOAT_EQ(in.scroll(), 2.f);
    EXPECT_TRUE(in.mouseButtonDown(1));
    EXPECT_TRUE(in.mouseButton(1));
    EXPECT_FALSE(in.mouseButton(0));
    EXPECT_FALSE(in.mouseButton(7));  // no such button: simply not held

    in.queueMouseButton(1, false);
    // Axes and scroll belong to a single frame, so without new movement they return to zero, while
    // the position is not an amount per frame.
    in.beginFrame();
    EXPECT_EQ(in.mouseAxes(), Vec2(0.f));
    EXPECT_FLOAT_EQ(in.scroll(), 0.f);
    EXPECT_TRUE(in.mouseButtonUp(1));
    EXPECT_FALSE(in.mouseButton(1));
}

TEST(InputTest, TouchesGoThroughTheirPhasesWithDeltas) {
    Input in;
    // The first flag marks a finger going down, the second one lifting; with both false the event
    // is a move.
    in.queueTouch(3, Vec2(10.f, 10.f), true, false);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].id, 3);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[0].delta, Vec2(0.f));

    in.queueTouch(3, Vec2(15.f, 10.f), false, false);
    // The delta runs from the position at the end of the previous frame: 20 - 10 = 10 and 4 - 10 =
    // -6. Unlike the mouse axes, y keeps the screen's direction here.
    in.queueTouch(3, Vec2(20.f, 4.f), false, false);
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches()[0].delta, Vec2(10.f, -6.f));  // the frame's moves add up
    EXPECT_EQ(in.touches()[0].position, Vec2(20.f, 4.f));

    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touches()[0].delta, Vec2(0.f));

    // A second finger joins while the first lifts.
    in.queueTouch(4, Vec2(50.f, 50.f), true, false);
    // The lifted touch stays listed for this frame so that its Ended phase can be seen, and it
    // keeps its place ahead of the new one. Hence two touches, although only one finger is still
    // down.
    in.queueTouch(3, Vec2(20.f, 4.f), false, true);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::Began);

    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);  // an ended touch is gone the frame after
    EXPECT_EQ(in.touches()[0].id, 4);

    // Moving or lifting a finger that is not down is ignored.
    in.queueTouch(9, Vec2(1.f), false, false);
    in.queueTouch(9, Vec2(1.f), false, true);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 1);
}

TEST(InputTest, TouchesAndMouseBecomePointerEvents) {
    using T = PointerEvent::Type;
    Input in;
    in.queueMouseMove(Vec2(5.f, 5.f));  // a hover is no pointer event
    in.queueMouseButton(0, true);
    // With the button held this move does count, unlike the hover before the press. The events
    // come out in the order they were queued, mouse and touch together.
    in.queueMouseMove(Vec2(6.f, 5.f));
    in.queueTouch(2, Vec2(9.f), true, false);
    in.beginFrame();
    const auto& ev = in.pointerEvents();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].type, T::Down);
    EXPECT_EQ(ev[0].pointer, Input::kMousePointer);
    // The press carries no position of its own; it takes the one from the last move queued before
    // it.
    EXPECT_EQ(ev[0].position, Vec2(5.f, 5.f));
    EXPECT_EQ(ev[1].type, T::Move);
    EXPECT_EQ(ev[2].pointer, 2);
    in.beginFrame();
    EXPECT_TRUE(in.pointerEvents().empty());
}

TEST(InputTest, MouseCanActAsTouchZero) {
    Input in;
    in.setMouseActsAsTouch(true);
    in.queueMouseMove(Vec2(10.f, 20.f));
    in.queueMouseButton(0, true);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].id, 0);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[0].position, Vec2(10.f, 20.f));
    EXPECT_TRUE(in.mouseButton(0));  // still a mouse button too
    // One event, under touch id 0: the press is not reported a second time under the mouse
    // pointer.
    ASSERT_EQ(in.pointerEvents().size(), 1u);
    EXPECT_EQ(in.pointerEvents()[0].pointer, 0);

    in.queueMouseMove(Vec2(16.f, 20.f));
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches()[0].delta, Vec2(6.f, 0.f));

    in.queueMouseButton(0, false);
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTest, ReleaseAllLetsGoOfEverythingHeld) {
    Input in;
    in.queueKey(Key::Up, true);
    in.queueMouseButton(0, true);
    in.queueTouch(1, Vec2(3.f), true, false);
    in.beginFrame();
    in.releaseAll();  // focus lost: nothing stays stuck down
    // The releases show as ordinary ones in this frame, so code waiting for keyUp or an Ended
    // touch still gets its notice.
    in.beginFrame();
    EXPECT_TRUE(in.keyUp(Key::Up));
    EXPECT_FALSE(in.key(Key::Up));
    EXPECT_FALSE(in.mouseButton(0));
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
}

TEST(KeyNameTest, NamesReadBothWays) {
    struct Case {
        const char* name;
        // Empty when the name must be refused. Several names may give one key, as escape and Esc
        // do.
        std::optional<Key> key;
    };
    const Case cases[] = {
        {"a", Key::A},
        {"Z", Key::Z},  // any case
        {"7", Key::Num7},
        {"f1", Key::F1},
        {"F12", Key::F12},
        {"escape", Key::Escape},
        {"Esc", Key::Escape},
        {"return", Key::Enter},
        {"back", Key::Back},
        {"shift", Key::LeftShift},
        {"f13", std::nullopt},
        {"f0", std::nullopt},
        {"f", Key::F},
        {"f99999999999999999999", std::nullopt},  // a typo in a script line, not a crash
        {"f1x", std::nullopt},
        {"", std::nullopt},
        {"\xc3\xa9", std::nullopt},  // not ASCII
        {"spacebar", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyFromName(c.name), c.key);
        if (c.key) {
            // Compares keys, not text, because the name written back may differ from the one read:
            // Esc and escape share a key but keyName gets only the key. Refused names have no key
            // to write back.
            EXPECT_EQ(keyFromName(keyName(*c.key)), c.key);
        }
    }
}

}  // namespace
}  // namespace lumi
