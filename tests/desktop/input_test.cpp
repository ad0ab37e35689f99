/*
 * Makes up SDL events and checks what the engine, its buttons and its scripts receive from them.
 * The push helpers only queue an event; it takes effect when the front end pumps the queue, which
 * step() does before running and drawing one frame. DesktopClick and DesktopInput each share one
 * desktop among their tests, so a test sizes the window and loads its own scene first. The key map
 * and gamepad tests need no window and call the translation code directly, while the last test
 * starts a desktop of its own because it quits and tears it down.
 */
#include <SDL.h>

#include "desktop/input_bridge.hpp"
#include "desktop/window.hpp"
#include "desktop_fixture.hpp"
#include "platform/browser.hpp"

namespace lumi::desktop::testing {
namespace {

// Both the button's paint and the value its pixels are compared with, so the two cannot drift
// apart.
constexpr Color kButtonColor{0.1f, 0.8f, 0.2f, 1.f};

// Takes window points, not pixels, and the casts drop the fraction: 448.7 becomes 448. SDL copies
// the event into its queue, so the local one may go out of scope.
void pushMouse(Uint32 type, Vec2 point) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(point.x);
        e.motion.y = static_cast<Sint32>(point.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(point.x);
        e.button.y = static_cast<Sint32>(point.y);
    }
    SDL_PushEvent(&e);
}

// Sets only the keycode; the scancode, modifiers and repeat count stay zero.
void pushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// SDL gives finger positions as fractions of the window, 0 to 1, unlike the whole-number mouse
// coordinates above.
void pushFinger(Uint32 type, SDL_FingerID finger, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x;
    e.tfinger.y = at.y;
    SDL_PushEvent(&e);
}

// Events in, one frame.
void step(Desktop& d) {
    // Pumping comes first so that the frame already sees the queued input, and presenting last so
    // that a capture shows its result.
    d.frontend->pumpEvents();
    d.engine->frame(1.f / 60.f);
    d.frontend->present();
}

// The click handler holds this object's address. Load it through a lambda that refers to it, as
// the tests do: handing the object itself to load() would pass a copy, and the clicks would be
// counted there.
struct ButtonScene {
    int clicks = 0;
    void operator()(Scene& s) {
        Object& canvas = s.create("Canvas");
        canvas.add<Canvas>();
        Object& b = canvas.addChild("Button");
        b.add<UiRect>(Vec2(0.7f, 0.3f), Vec2(0.f), Vec2(300.f, 120.f));
        b.add<Image>(kButtonColor, Shape::RoundedRect);
        b.add<Button>().onClick.bind([this] { ++clicks; });
    }
};

struct WindowSize {
    int width, height;
};

class DesktopClick : public DesktopTest, public ::testing::WithParamInterface<WindowSize> {};
class DesktopInput : public DesktopTest {};

// What is drawn is what is hit: the drawn button's centre, clicked through real SDL events,
// reaches the button at any window size; a click beside it does not.
TEST_P(DesktopClick, ClickAtTheDrawnButtonsCentreReachesIt) {
    Desktop& d = desktop(GetParam().width, GetParam().height);
    ButtonScene scene;
    d.load([&](Scene& s) { scene(s); });
    // The pixel positions below are worked out from this size, so a mismatch ends the test here.
    ASSERT_EQ(d.engine->screenSize(), Vec2(GetParam().width, GetParam().height));
    const Object& button = *d.engine->find("Canvas/Button");
    const Rect rect = UiLayout::screenRect(button, d.engine->screenSize());
    const Vec2 centre = rect.center();
    auto frame = d.frame();
    EXPECT_TRUE(
        near(frame->pixel(static_cast<int>(centre.x), static_cast<int>(centre.y)), kButtonColor));
    // The scene has no camera, so three pixels past the button's right edge there is only black.
    EXPECT_EQ(frame->pixel(static_cast<int>(rect.max.x) + 3, static_cast<int>(centre.y)),
              colors::kBlack);
    // Rounded corners leave the rect's very corner empty.
    EXPECT_EQ(frame->pixel(static_cast<int>(rect.min.x) + 1, static_cast<int>(rect.min.y) + 1),
              colors::kBlack);

    // The layout is in pixels but mouse events are in points: at 2 pixels per point, pixel 600 is
    // point 300.
    const Vec2 point = centre / d.frontend->window().pixelsPerPoint();
    pushMouse(SDL_MOUSEMOTION, point);
    pushMouse(SDL_MOUSEBUTTONDOWN, point);
    // The press gets a frame of its own, before the release is queued, so that the held state and
    // its tint can be checked.
    step(d);
    EXPECT_TRUE(button.get<Button>()->pressed());
    const Color pressed = d.frame()->pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // The tint multiplies the paint; 0.01 allows for about two and a half steps of an 8-bit
    // channel.
    EXPECT_NEAR(pressed.g, kButtonColor.g * button.get<Button>()->pressedTint.g, 0.01f);
    pushMouse(SDL_MOUSEBUTTONUP, point);
    step(d);
    EXPECT_EQ(scene.clicks, 1);

    // Twenty pixels past the bottom-right corner on both axes. Press and release then arrive in
    // one frame, and the count must stay at 1.
    const Vec2 beside = (rect.max + Vec2(20.f)) / d.frontend->window().pixelsPerPoint();
    pushMouse(SDL_MOUSEBUTTONDOWN, beside);
    pushMouse(SDL_MOUSEBUTTONUP, beside);
    step(d);
    EXPECT_EQ(scene.clicks, 1);
}

// The lambda names each case after its size, such as 1280x720, so a failure tells which window it
// was.
INSTANTIATE_TEST_SUITE_P(Sizes, DesktopClick,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(DesktopKeys, SdlKeysMapToEngineKeys) {
    // Ranges are sampled at their ends, both Enter keys share one engine key, and Caps Lock stands
    // for keys without a counterpart.
    const std::pair<SDL_Keycode, Key> cases[] = {
        {SDLK_a, Key::A},
        {SDLK_z, Key::Z},
        {SDLK_0, Key::Num0},
        {SDLK_9, Key::Num9},
        {SDLK_F1, Key::F1},
        {SDLK_F12, Key::F12},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Back},
        {SDLK_RETURN, Key::Enter},
        {SDLK_KP_ENTER, Key::Enter},
        {SDLK_LEFT, Key::Left},
        {SDLK_SPACE, Key::Space},
        {SDLK_RSHIFT, Key::RightShift},
        {SDLK_CAPSLOCK, Key::Unknown},
    };
    for (const auto& [sdl, key] : cases) EXPECT_EQ(keyFromSdl(sdl), key) << SDL_GetKeyName(sdl);
}

TEST_F(DesktopInput, KeysAndTouchesReachTheEngine) {
    Desktop& d = desktop(400, 300);
    ButtonScene scene;
    d.load([&](Scene& s) { scene(s); });
    Input& input = d.engine->input();

    pushKey(SDLK_AC_BACK, true);
    step(d);
    EXPECT_TRUE(input.backPressed());
    pushKey(SDLK_AC_BACK, false);
    pushKey(SDLK_LEFT, true);
    step(d);
    EXPECT_FALSE(input.key(Key::Back));
    EXPECT_TRUE(input.key(Key::Left));

    // Fingers are numbered from 1 in pixels; a finger on the button presses it like the mouse.
    const Rect rect =
        UiLayout::screenRect(*d.engine->find("Canvas/Button"), d.engine->screenSize());
    // Divided by the window's size to get the fractions SDL uses for fingers.
    const Vec2 onButton = rect.center() / Vec2(400.f, 300.f);
    pushFinger(SDL_FINGERDOWN, 9001, onButton);
    // 0.1 of 400 is 40 and 0.9 of 300 is 270, the pixels expected below. The SDL ids 9001 and 42
    // become 1 and 2, in order of arrival.
    pushFinger(SDL_FINGERDOWN, 42, {0.1f, 0.9f});
    step(d);
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[0].id, 1);
    EXPECT_EQ(input.touches()[1].id, 2);
    EXPECT_NEAR(input.touches()[1].position.x, 40.f, 0.5f);
    EXPECT_NEAR(input.touches()[1].position.y, 270.f, 0.5f);
    // The second finger stays down, and lifting the first must still count as one click.
    pushFinger(SDL_FINGERUP, 9001, onButton);
    step(d);
    EXPECT_EQ(scene.clicks, 1);

    // Losing focus lets go of everything held.
    SDL_Event focus{};
    // Left has been down since its press above and gets no key-up event, so only the loss of focus
    // can release it.
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    step(d);
    step(d);
    EXPECT_FALSE(input.key(Key::Left));
    // Gives focus back, as later tests in the suite use the same desktop.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    step(d);
}

// Minimising pauses the game's scripts and restoring resumes them; focus is told likewise.
TEST_F(DesktopInput, WindowStateReachesScripts) {
    struct Watcher : Cloneable<Watcher, Script> {
        std::vector<std::string> seen;
        void paused(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void focused(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    };
    Desktop& d = desktop(200, 100);
    d.load([](Scene& s) { s.create("Watcher").add<Watcher>(); });
    // Six events but four calls: gaining focus while focused and minimising twice must tell the
    // script nothing new. The sequence ends restored and focused.
    for (Uint8 event :
         {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED,
          SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    // No engine frame follows, so the scripts must be told during the pumping itself.
    d.frontend->pumpEvents();
    const auto& seen = d.engine->find("Watcher")->get<Watcher>()->seen;
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume", "blur", "focus"}));
}

// Start and Back pause or leave a level as Escape does; B steps back in a menu as a phone's
// back button does; the face buttons drive and press nothing else.
TEST(DesktopGamepad, MenuButtonsActAsTheirKeys) {
    struct Case {
        SDL_GameControllerButton button;
        bool escape, back;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_START, true, false},
        {SDL_CONTROLLER_BUTTON_BACK, true, false},
        {SDL_CONTROLLER_BUTTON_B, false, true},
        {SDL_CONTROLLER_BUTTON_A, false, false},
    };
    Gamepads pads;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        // A fresh Input for each case keeps one button's key from showing up in the next; the
        // Gamepads object is shared.
        Input input;
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = static_cast<Uint8>(c.button);
        pads.handle(e, input);
        // The event is handed over before the frame begins, so that keyDown reports it as newly
        // pressed in that frame.
        input.beginFrame();
        EXPECT_EQ(input.keyDown(Key::Escape), c.escape);
        EXPECT_EQ(input.keyDown(Key::Back), c.back);
    }
}

// The values fit a dead zone of 0.15 with the rest stretched to the full range and the sign kept:
// (0.575 - 0.15) / 0.85 = 0.5.
TEST(DesktopGamepad, DeadZoneScalesTheRest) {
    EXPECT_EQ(Gamepads::deadZone(0.1f), 0.f);
    EXPECT_EQ(Gamepads::deadZone(-0.15f), 0.f);
    EXPECT_NEAR(Gamepads::deadZone(0.575f), 0.5f, 1e-5f);
    EXPECT_NEAR(Gamepads::deadZone(-1.f), -1.f, 1e-5f);
}

// A desktop of its own: it quits, and it takes its services away when it goes.
TEST(DesktopFrontend, ProvidesItsServicesUntilItGoes) {
    Desktop d;
    LUMI_START_DESKTOP(d, 100, 100);
    EXPECT_EQ(d.engine->platform, "desktop");
    const GamepadState* pad = d.engine->service<GamepadState>();
    ASSERT_NE(pad, nullptr);
    // The service is the front end's own object, so this pointer must not be followed once the
    // front end is reset below.
    EXPECT_EQ(pad, &d.frontend->gamepad());
    EXPECT_FALSE(pad->connected);  // no controller in a test
    Browser* browser = d.engine->service<Browser>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->open("https://example.com/store"));  // off screen: logged, not opened
    EXPECT_TRUE(d.log.contains("https://example.com/store"));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A false result tells the caller's loop to stop; the engine is also asked to quit.
    EXPECT_FALSE(d.frontend->pumpEvents());
    EXPECT_TRUE(d.engine->quitRequested());

    // Only the front end goes; the engine stays alive to show that its services and renderer were
    // withdrawn and not left dangling.
    d.frontend.reset();
    EXPECT_EQ(d.engine->service<GamepadState>(), nullptr);
    EXPECT_EQ(d.engine->service<Browser>(), nullptr);
    EXPECT_EQ(d.engine->renderer(), nullptr);
}

}  // namespace
}  // namespace lumi::desktop::testing
