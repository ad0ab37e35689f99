#include "game/garage/CameraController.hpp"
#include "game/garage/cameraMovingScript_menu.hpp"
#include "game/garage/changeangle.hpp"
#include "game/garage/customizedscript.hpp"
#include "game/garage/planeselection.hpp"
#include "game/garage/roof_slide.hpp"
#include "game/garage/showroomframe.hpp"
#include "game/menu/menu_fixture.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/livery.hpp"

namespace lumi {
namespace {

namespace parts = vehicle::parts;

class Showroom : public testing::MenuFixture {
protected:
    Object& car(int i) { return *engine->findFirst<planeselection>()->carrchanger[i]; }
    Object& roof(int i) { return *vehicle::findPart(car(i), parts::kSunroof); }
    Vec3 marker(int i, std::string_view name) {
        return vehicle::findPart(car(i), name)->localPosition;
    }
    CameraController& camera() { return *engine->findFirst<CameraController>(); }
    cameraMovingScript_menu& orbit() { return *engine->findFirst<cameraMovingScript_menu>(); }
    Object& lens() { return camera().object(); }
    // Where `world` is drawn on the screen, in pixels (origin top-left).
    Vec2 onScreen(Vec3 world) {
        const Camera& c = *lens().get<Camera>();
        const Vec2 size = engine->screenSize();
        const Vec3 v = glm::inverse(lens().rotation()) * (world - lens().position());
        const float tanHalf = std::tan(glm::radians(c.fieldOfView) * 0.5f);
        const Vec2 ndc{v.x / (v.z * tanHalf * size.x / size.y), v.y / (v.z * tanHalf)};
        return {(ndc.x + 1.f) * 0.5f * size.x, (1.f - ndc.y) * 0.5f * size.y};
    }
    // A press and release of the left button at `p` on the desktop, where the mouse is a finger.
    void clickAt(Vec2 p) {
        Input& in = engine->input();
        in.setMouseActsAsTouch(true);
        in.queueMouseMove(p);
        in.queueMouseButton(0, true);
        frames(1);
        in.queueMouseButton(0, false);
        frames(1);
    }
    void holdKeys(std::initializer_list<Key> keys, double s) {
        for (Key k : keys) engine->input().queueKey(k, true);
        seconds(s);
        for (Key k : keys) engine->input().queueKey(k, false);
        frames(1);
    }
    // The view alone: no panel or notice in front of the showroom.
    void bareShowroom() {
        at("Canvas").setShown(false);
        at("Dialogs").setShown(false);
        frames(2);
    }
    Object& nearestWheel(int c) {
        Object* best = nullptr;
        for (std::string_view name : parts::kWheels) {
            Object* w = vehicle::findPart(car(c), name);
            if (!best || glm::length(w->position() - lens().position()) <
                             glm::length(best->position() - lens().position()))
                best = w;
        }
        return *best;
    }
    void openShopTab(int tab) {
        gui().Guipanels[4]->setShown(true);
        gui().invoke("customise");
        frames(1);
        engine->findFirst<customizedscript>()->invoke("bodycar", Arg(tab));
    }
};

// The roof rests closed from the first frame, opens when the camera looks down on the car
// and closes when it looks across again; every car's own markers are its ends.
TEST_F(Showroom, SunroofFollowsTheCameraElevationBetweenTheModelsOwnEnds) {
    for (int c : {0, 3, 4}) {
        SCOPED_TRACE(c);
        makeEngine();
        provideServices();
        prefs().setInt(keys::kCarSelected, c);
        enterMenu();
        const Vec3 closed = marker(c, parts::kSunroofClosed), open = marker(c, parts::kSunroofOpen);
        EXPECT_EQ(roof(c).localPosition, closed);
        seconds(2.0);  // the showroom view is low: the roof stays shut
        EXPECT_EQ(prefs().getString(keys::kSunroofOk), "no");
        EXPECT_EQ(roof(c).localPosition, closed);

        camera().ElevationAngle = CameraController::kSunroofElevation;  // exactly 30 opens
        frames(3);
        EXPECT_EQ(prefs().getString(keys::kSunroofOk), "yes");
        EXPECT_EQ(prefs().getString(keys::kSunroofActive), "done");
        EXPECT_GT(roof(c).localPosition.y, closed.y);
        frames(RoofSlide::kLiftFrames + RoofSlide::kSlideFrames + 2);
        EXPECT_NEAR(glm::length(roof(c).localPosition - open), 0.f, 1e-5f);
        EXPECT_EQ(prefs().getString(keys::kSunroofActive), "no");

        camera().ElevationAngle = 29.f;
        frames(RoofSlide::kLiftFrames + RoofSlide::kSlideFrames + 4);
        EXPECT_NEAR(glm::length(roof(c).localPosition - closed), 0.f, 1e-5f);
        EXPECT_EQ(prefs().getString(keys::kSunroofActive), "no");
    }
}

TEST_F(Showroom, TurntableAlternatesItsPresetsAndHoldsTheSideView) {
    enterMenu();
    auto& stand = *engine->findFirst<changeangle>();
    struct Step {
        const char* key;  // the request raised, or null for none
        float yaw;
        const char* held;
    };
    const Step steps[] = {
        {"changeangle", stand.secondpoint, "second"},
        {"changeangle", stand.firstpoint, "first"},
        {"changeangleTire", stand.thirdpoint, "third"},
        {nullptr, stand.thirdpoint, "third"},  // held until the next request
        {"changeangle", stand.secondpoint, "second"},
    };
    prefs().setString(keys::kChangeAngle, "no");
    prefs().setString(keys::kChangeAngleTire, "no");
    frames(1);
    stand.aa = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.held);
        if (s.key) prefs().setString(s.key, "done");
        frames(1);
        const Vec3 forward = stand.object().localRotation * Vec3(0.f, 0.f, 1.f);
        EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), s.yaw, 0.1f);
        EXPECT_EQ(prefs().getString(keys::kCurrentWork), s.held);
        if (s.key) {
            EXPECT_EQ(prefs().getString(s.key), "no");
        }
    }
}

// Keys orbit and zoom the follow camera up to its limits and no further; the orbit wraps.
TEST_F(Showroom, FollowCameraKeysStopAtTheLimitsAndTheOrbitWraps) {
    enterMenu();
    bareShowroom();
    CameraController& c = camera();
    struct Case {
        std::initializer_list<Key> keys;
        double seconds;
        float elevation, distance;  // NaN: not checked
    };
    const float any = std::nanf("");
    const Case cases[] = {
        {{Key::Up}, 3.0, c.MaxElevationAngle, any},  // 180 degrees asked, 85 given
        {{Key::Down}, 3.0, c.MinElevationAngle, any},
        // With shift the same keys zoom and leave the elevation alone.
        {{Key::LeftShift, Key::Down}, 3.0, c.MinElevationAngle, c.MaxFollowDistance},
        {{Key::LeftShift, Key::Up}, 3.0, c.MinElevationAngle, c.MinFollowDistance},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.seconds);
        holdKeys(k.keys, k.seconds);
        if (!std::isnan(k.elevation)) {
            EXPECT_FLOAT_EQ(c.ElevationAngle, k.elevation);
        }
        if (!std::isnan(k.distance)) {
            EXPECT_FLOAT_EQ(c.FollowDistance, k.distance);
        }
    }
    engine->input().queueScroll(-100.f);  // far past the limit
    frames(1);
    EXPECT_FLOAT_EQ(c.FollowDistance, c.MaxFollowDistance);

    c.OrbitalAngle = 350.f;
    holdKeys({Key::Right}, 0.5);  // 30 degrees on, past 360
    EXPECT_GE(c.OrbitalAngle, 0.f);
    EXPECT_LT(c.OrbitalAngle, 30.f);
    holdKeys({Key::Left}, 0.5);
    EXPECT_GT(c.OrbitalAngle, 330.f);
    EXPECT_LE(c.OrbitalAngle, 360.f);
    EXPECT_EQ(CameraController::wrapOrbit(10.f, -20.f), 350.f);
    EXPECT_EQ(CameraController::wrapOrbit(350.f, 20.f), 10.f);
}

// A click on a tyre makes it the target and the view swings out to its side; a click on
// the stand brings the first view back.
TEST_F(Showroom, ClickingATyreTargetsItAndTheStandBringsTheOverviewBack) {
    enterMenu();
    bareShowroom();
    Object* overview = camera().CameraTarget.get();
    Object& wheel = nearestWheel(0);
    Object& pick = *wheel.find("TyrePick");
    clickAt(onScreen(wheel.position()));
    ASSERT_EQ(camera().CameraTarget.get(), &pick);
    seconds(3.0);
    // Seen from its own side: the camera is out beyond the wheel, not across the car.
    const Vec3 out = glm::normalize(wheel.position() - car(0).position());
    EXPECT_GT(glm::dot(glm::normalize(lens().position() - wheel.position()), out), 0.3f);

    // A drag is a turn, not a click: the target stays.
    Input& in = engine->input();
    in.queueMouseMove(onScreen(car(0).position()) + Vec2(0.f, 40.f));
    in.queueMouseButton(0, true);
    frames(1);
    in.queueMouseMove(onScreen(car(0).position()) + Vec2(80.f, 40.f));
    frames(1);
    in.queueMouseButton(0, false);
    frames(1);
    EXPECT_EQ(camera().CameraTarget.get(), &pick);

    camera().OrbitalAngle = 40.f;
    // The stand's top near its edge, on the camera's side of the car.
    Vec3 toEye = lens().position() - car(0).position();
    toEye.y = 0.f;
    clickAt(onScreen(car(0).position() + glm::normalize(toEye) * 2.8f + Vec3(0.f, 0.4f, 0.f)));
    EXPECT_EQ(camera().CameraTarget.get(), overview);
    EXPECT_EQ(camera().OrbitalAngle, 0.f);
}

// The middle button pans a stand-in target with the view; smoothing is off while it does.
TEST_F(Showroom, MiddleButtonPansAStandInTarget) {
    enterMenu();
    bareShowroom();
    const Vec3 start = camera().CameraTarget->position();
    Input& in = engine->input();
    in.queueKey(Key::LeftShift, true);
    in.queueMouseMove(Vec2(400.f, 400.f));
    frames(1);
    in.queueMouseButton(2, true);
    frames(1);
    in.queueMouseMove(Vec2(500.f, 400.f));  // 100 pixels right
    frames(1);
    Object* stand = camera().CameraTarget.get();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->name, "Camera Target");
    EXPECT_FALSE(camera().MovementSmoothing);
    const Vec3 moved = stand->position() - start;
    EXPECT_NEAR(glm::length(moved), 100.f * CameraController::kPanPerPixel, 1e-4f);
    EXPECT_LT(glm::dot(moved, lens().right()), 0.f);  // the scene follows the hand
}

// Opening the shop moves the car into the room the panel leaves; the side view closes in
// on the nearest tyre there, beside the panel and not under it. A tyre looked at before
// gives way to the whole car.
TEST_F(Showroom, ShopFramesTheCarAndTheTyreBesideItsPanel) {
    enterMenu();
    at("Dialogs").setShown(false);
    frames(2);
    Object* overview = camera().CameraTarget.get();
    camera().CameraTarget = nearestWheel(0).find("TyrePick");
    const Rect panel =
        UiLayout::screenRect(at("Canvas/Garage/Customise/Shop"), engine->screenSize());
    for (int tab : {0, 2}) {
        SCOPED_TRACE(tab);
        openShopTab(tab);
        seconds(3.0);
        EXPECT_EQ(camera().CameraTarget.get(), overview);
        const Vec2 p = onScreen(tab == 2 ? nearestWheel(0).position() : car(0).position());
        EXPECT_GT(p.x, panel.min.x * 0.3f);
        EXPECT_LT(p.x, panel.min.x * 0.7f);  // about the middle of the free room
        EXPECT_NEAR(p.y, engine->screenSize().y * 0.5f, engine->screenSize().y * 0.15f);
    }
    engine->findFirst<customizedscript>()->invoke("backfromcustomize");
    seconds(3.0);
    EXPECT_NEAR(onScreen(camera().CameraTarget->position()).x, engine->screenSize().x * 0.5f, 2.f);
}

// On a tall window the view widens so the whole car fits across it, and the shop, at the
// top there, frames the tyre in the room below the panel.
TEST_F(Showroom, TallWindowShowsTheWholeCarAndTheTyreUnderTheShop) {
    engine->setScreenSize(Vec2(720.f, 1280.f));
    enterMenu();
    at("Dialogs").setShown(false);
    gui().Guipanels[4]->setShown(true);
    seconds(3.0);
    const Vec2 size = engine->screenSize();
    for (std::string_view name : parts::kWheels) {
        const Vec2 p = onScreen(vehicle::findPart(car(0), name)->position());
        EXPECT_GT(p.x, 0.f) << name;
        EXPECT_LT(p.x, size.x) << name;
    }
    const Rect panel = UiLayout::screenRect(at("Canvas/Garage/Customise/Shop"), size);
    openShopTab(2);
    seconds(3.0);
    const Vec2 tyre = onScreen(nearestWheel(0).position());
    EXPECT_NEAR(tyre.x, size.x * 0.5f, size.x * 0.15f);
    EXPECT_NEAR(tyre.y, (panel.max.y + size.y) * 0.5f, size.y * 0.1f);
}

// No physics holds the showroom car up: at every tyre size it stands on its tyres, body where
// it was, as the driven car does on its springs.
TEST_F(Showroom, TheCarStandsOnItsTyresAtEveryTyreSize) {
    enterMenu();
    prefs().setInt(keys::kCarUnlockedPermanent, 0);
    Object& shown = car(0);
    const Vec3 body = shown.position();
    const auto specs = vehicle::Car::wheelsOf(shown.get<vehicle::CarDefinition>()->design);
    const float sizes[] = {0.f, 0.07f, vehicle::Car::kLargestTyre, 0.f};  // and back to stock
    for (float size : sizes) {
        SCOPED_TRACE(size);
        prefs().setFloat(keys::wheelHeight(0), size);
        seconds(1.0);
        EXPECT_EQ(shown.position(), body);
        const vehicle::Livery look(shown);
        ASSERT_EQ(look.tyreHolders().size(), 4u);
        for (std::size_t w = 0; w < 4; ++w) {
            SCOPED_TRACE(w);
            const Object& wheel = *vehicle::findPart(shown, parts::kWheels[w]);
            const float radius = specs[w].radius * look.tyreHolders()[w]->localScale.y;
            EXPECT_NEAR(radius, specs[w].radius * (1.f + size), 1e-5f);
            // The tyre's lowest point, in the car's own space, is the stock tyre's.
            EXPECT_NEAR(wheel.localPosition.y - radius, specs[w].hub.y - specs[w].radius, 1e-5f);
        }
    }
}

TEST(ClampAngle, WrapsOneTurnThenClamps) {
    struct Case {
        float angle, expected;
    };
    const Case cases[] = {
        {-400.f, -40.f},  // one turn added
        {400.f, 40.f},    // one turn taken off
        {-100.f, -80.f},  // clamped to the pitch limit
        {100.f, 80.f},   {30.f, 30.f}, {-370.f, -10.f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(cameraMovingScript_menu::ClampAngle(c.angle, -80.f, 80.f), c.expected)
            << c.angle;
}

// The free orbit takes over where the follow camera left the view, pinches the distance by
// the finger's travel, and keeps the pitch within its limits.
TEST_F(Showroom, FreeOrbitTakesOverWithoutAJumpPinchesAndClampsThePitch) {
    enterMenu();
    bareShowroom();
    const Vec3 eye = lens().position();
    const Quat look = lens().rotation();
    const int clicked = clicks();
    engine->findFirst<showroomframe>()->invoke("freeview");
    ASSERT_FALSE(camera().enabled());
    frames(1);
    EXPECT_EQ(clicks(), clicked + 1);
    EXPECT_NEAR(glm::length(lens().position() - eye), 0.f, 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(lens().rotation(), look)), 1.f, 1e-4f);

    // Fingers 100 pixels further apart in one frame.
    Input& in = engine->input();
    in.queueTouch(1, Vec2(600.f, 500.f), true, false);
    in.queueTouch(2, Vec2(700.f, 500.f), true, false);
    frames(1);
    const float before = orbit().desiredDistance;
    in.queueTouch(1, Vec2(550.f, 500.f), false, false);
    in.queueTouch(2, Vec2(750.f, 500.f), false, false);
    frames(1);
    EXPECT_NEAR(orbit().desiredDistance, before - 100.f * kDt * orbit().zoomRate * 0.0025f * before,
                1e-4f);
    in.queueTouch(1, Vec2(550.f, 500.f), false, true);
    in.queueTouch(2, Vec2(750.f, 500.f), false, true);
    frames(2);

    // One finger dragged far down: the pitch stops at its limit.
    in.queueTouch(3, Vec2(600.f, 100.f), true, false);
    frames(1);
    for (int i = 1; i <= 20; ++i) {
        in.queueTouch(3, Vec2(600.f, 100.f + 200.f * static_cast<float>(i)), false, false);
        frames(1);
    }
    EXPECT_FLOAT_EQ(orbit().yDeg, static_cast<float>(orbit().yMinLimit));
    in.queueTouch(3, Vec2(600.f, 4100.f), false, true);
    frames(1);

    // The shop frames the car with the follow view, so it takes the camera back.
    at("Canvas").setShown(true);
    openShopTab(0);
    frames(2);
    EXPECT_TRUE(camera().enabled());
    EXPECT_FALSE(orbit().enabled());
}

}  // namespace
}  // namespace lumi
