/*
 * Runs a real engine through VehicleRig and checks what the vehicle controller passes on to cars.
 * The usual path is: spawn a car from the template, feed keys, on-screen controls, tilt or a
 * gamepad state, run some frames, then read appliedInput() or the car's position. Frames must run
 * between input and check, because a physics step applies what an earlier frame read. Tests that
 * need buttons or steering wheels hand addControls to the rig as its extra scene builder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/vehicle/chase_camera.hpp"
#include "vehicle_rig.hpp"

namespace lumi::vehicle::testing {
namespace {

// Both hand sets of on-screen controls and a steering wheel in each.
void addControls(Scene& s) {
    Object& ui = s.create("controls");
    const char* sets[2] = {"right", "left"};
    for (int k = 0; k < 2; ++k) {
        const HandSet set = k ? HandSet::Left : HandSet::Right;
        // The names given here are path segments that button() and wheel() look up later, for
        // example "controls/left/gas".
        Object& group = ui.addChild(sets[k]);
        const std::pair<const char*, DriveRole> roles[] = {
            {"gas", DriveRole::Gas},     {"brake", DriveRole::Brake},    {"left", DriveRole::Left},
            {"right", DriveRole::Right}, {"hand", DriveRole::Handbrake}, {"gear", DriveRole::Gear}};
        for (auto [name, role] : roles) group.addChild(name).add<DriveButton>(role, set);
        group.addChild("wheel").add<SteeringWheel>(set);
    }
}

// Takes a path below "controls", such as "right/gear". Neither lookup is checked for null, so the
// rig must have been built with addControls.
DriveButton& button(VehicleRig& rig, const std::string& path) {
    return *rig.engine->find("controls/" + path)->get<DriveButton>();
}
SteeringWheel& wheel(VehicleRig& rig, const std::string& set) {
    return *rig.engine->find("controls/" + set + "/wheel")->get<SteeringWheel>();
}

TEST(VehicleController, SpawnsACopyOfTheTemplateAtThePoseWithTheFlags) {
    VehicleRig rig;
    Car& car = rig.spawn({5.f, 0.f, 7.f}, 90.f, true, false, false);
    EXPECT_NE(&car.object(), rig.engine->find("carTemplate"));
    // The rig hides its template, so a plain clone would be hidden too; spawning has to show the
    // copy.
    EXPECT_TRUE(car.object().shown());
    EXPECT_EQ(car.object().tag, "Player");
    EXPECT_EQ(rig.controller->activePlayerVehicle(), &car);
    EXPECT_FALSE(rig.controller->controllable(car));
    EXPECT_FALSE(car.engineRunning());
    EXPECT_NEAR(car.object().position().x, 5.f, 1e-4f);
    EXPECT_NEAR(yawOf(car.object()), 90.f, 1e-3f);
    EXPECT_NE(car.body(), nullptr);
    EXPECT_NE(car.wheels(), nullptr);

    // The player and controllable flags are now the other way round, so both values of each are
    // covered.
    Car& other = rig.spawn({-5.f, 0.f, 0.f}, 0.f, false, true, true);
    EXPECT_EQ(rig.controller->activePlayerVehicle(), &car);  // not registered
    EXPECT_NE(other.object().tag, "Player");
    EXPECT_TRUE(other.controllable());
}

TEST(VehicleController, SpawningSomethingThatIsNoCarIsLogged) {
    VehicleRig rig([](Scene& s) { s.create("crate"); });
    // The crate has no CarDefinition. Although the player flag is true, the failed spawn must
    // leave no vehicle registered.
    EXPECT_EQ(rig.controller->spawn(*rig.engine->find("crate"), Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f),
                                    true, true, true),
              nullptr);
    EXPECT_TRUE(rig.log.contains("not a car template"));
    EXPECT_EQ(rig.controller->activePlayerVehicle(), nullptr);
}

TEST(VehicleController, OnlyThePlayerVehicleHearsTheControls) {
    VehicleRig rig;
    Car& a = rig.spawn({-4.f, 0.f, 0.f}, 0.f, true);
    Car& b = rig.spawn({4.f, 0.f, 0.f}, 0.f, false);
    rig.key(Key::W, true);
    rig.run(1.5f);
    EXPECT_GT(a.object().position().z, 0.3f);
    EXPECT_NEAR(b.object().position().z, 0.f, 0.01f);

    // W is still held from above, so b has to pick up the input without a new key event.
    rig.controller->registerPlayerVehicle(b);
    EXPECT_EQ(rig.controller->activePlayerVehicle(), &b);
    rig.run(1.5f);
    EXPECT_GT(b.object().position().z, 0.3f);

    rig.controller->deregisterPlayerVehicle();
    EXPECT_EQ(rig.controller->activePlayerVehicle(), nullptr);
    // The key is still down here, so zero throttle can only come from the car no longer being
    // registered.
    rig.run(0.1f);
    EXPECT_FLOAT_EQ(b.appliedInput().throttle, 0.f);

    rig.controller->registerPlayerVehicle(a);
    // Destroyed while registered: the controller must not go on returning a pointer to the dead
    // car.
    rig.engine->destroy(a.object());
    EXPECT_EQ(rig.controller->activePlayerVehicle(), nullptr);  // a destroyed car is none
}

TEST(VehicleController, EngineGearsAndNeutralGoThroughToTheCar) {
    VehicleRig rig;
    Car& car = rig.spawn({0.f, 0.f, 0.f}, 0.f, true, true, false);
    auto& vc = *rig.controller;
    rig.key(Key::Up, true);
    rig.run(1.f);
    EXPECT_NEAR(car.object().position().z, 0.f, 0.01f);  // engine off

    vc.setEngine(car, true);
    EXPECT_TRUE(car.engineRunning());
    vc.setSemiAutomatic(car, true);
    // Up stays held; with reverse chosen the same key now drives the car towards -z.
    vc.changeGear(car, Car::kReverse);
    rig.run(1.5f);
    EXPECT_LT(car.object().position().z, -0.3f);
    EXPECT_EQ(car.gear(), Car::kReverse);

    // The car is still rolling backwards when neutral is set, so it is braked to a stop before its
    // position is taken. The 0.01 tolerance below then measures only what gas does in neutral.
    vc.setNeutral(car, true);
    rig.run(1.5f);
    rig.key(Key::Up, false);
    rig.key(Key::Down, true);  // stop, then gas in neutral stays put
    rig.run(1.f);
    rig.key(Key::Down, false);
    rig.key(Key::Up, true);
    const float z = car.object().position().z;
    rig.run(1.f);
    EXPECT_NEAR(car.object().position().z, z, 0.01f);

    vc.setNeutral(car, false);
    // Forward gears count from 0. Up has been held since the neutral check, so the car pulls away
    // as soon as a gear is in.
    vc.changeGear(car, 0);
    rig.run(1.5f);
    EXPECT_GT(car.object().position().z, z + 0.3f);

    // Taking control away blocks neither the gear change nor its range check: gear 9 still ends as
    // the last index of gearRatios.
    vc.setControllable(car, false);
    EXPECT_FALSE(vc.controllable(car));
    vc.changeGear(car, 9);  // no such gear: the top one, with a log line
    EXPECT_EQ(car.gear(), static_cast<int>(car.design().gearRatios.size()) - 1);
    EXPECT_TRUE(rig.log.contains("no gear 9"));
}

// One row of the table below: `act` feeds a single input source while `mode` picks the source
// listened to, so a source that does not match the mode must give 0.
struct SteerCase {
    const char* name;
    MobileControl mode;
    std::function<void(VehicleRig&)> act;
    float steer;  // the car's steering input that results
};

class MobileControls : public ::testing::TestWithParam<SteerCase> {};

TEST_P(MobileControls, OnlyTheChosenSteeringInputFeedsTheCar) {
    VehicleRig rig(addControls);
    Car& car = rig.spawn();
    rig.controller->setMobileControl(GetParam().mode);
    EXPECT_EQ(rig.controller->mobileControl(), GetParam().mode);
    GetParam().act(rig);
    rig.run(0.1f);
    EXPECT_NEAR(car.appliedInput().steer, GetParam().steer, 0.01f);
}

auto holdRight = [](VehicleRig& rig) { button(rig, "right/right").setHeld(true); };
// Returns the action instead of running it. The tilt is captured by value because the closure is
// called long after this function has returned.
auto tilt = [](float t) { return [t](VehicleRig& rig) { rig.engine->input().setTilt(t); }; };
auto turnWheel = [](VehicleRig& rig) {
    auto& w = wheel(rig, "right");
    // Held first, since a released wheel springs back to the centre while frames run. The lock is
    // at 270 degrees, so 135 gives a steering input of 0.5.
    w.setHeld(true);
    w.setAngle(135.f);
};

// The ignored tilt is 0.8, well outside the dead zone, so its 0 shows that the mode shut it out.
// In tilt mode the value is not passed on as it is: -0.56 arrives as -0.5 and 0.1 as 0. The last
// argument names each test after its row, so the names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Modes, MobileControls,
    ::testing::Values(SteerCase{"buttonsUseButtons", MobileControl::TouchButtons, holdRight, 1.f},
                      SteerCase{"buttonsIgnoreTilt", MobileControl::TouchButtons, tilt(0.8f), 0.f},
                      SteerCase{"buttonsIgnoreWheel", MobileControl::TouchButtons, turnWheel, 0.f},
                      SteerCase{"tiltUsesTilt", MobileControl::Tilt, tilt(-0.56f), -0.5f},
                      SteerCase{"tiltDeadZone", MobileControl::Tilt, tilt(0.1f), 0.f},
                      SteerCase{"tiltIgnoresButtons", MobileControl::Tilt, holdRight, 0.f},
                      SteerCase{"wheelUsesWheel", MobileControl::SteeringWheel, turnWheel, 0.5f},
                      SteerCase{"wheelIgnoresButtons", MobileControl::SteeringWheel, holdRight,
                                0.f}),
    [](const auto& info) { return std::string(info.param.name); });

struct HandCase {
    const char* name;
    const char* preference;  // "leftrightcheck"; nullptr: never set
    const char* heldSet;
    bool drives;
};

class HandSets : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandSets, TheSetOfThePlayersHandFeedsTheCar) {
    VehicleRig rig(addControls);
    // A null preference leaves the key unwritten, which tests the default instead of a stored
    // value.
    if (GetParam().preference)
        rig.engine->prefs().setString("leftrightcheck", GetParam().preference);
    Car& car = rig.spawn();
    rig.controller->setButtonHeld(button(rig, std::string(GetParam().heldSet) + "/gas"), true);
    rig.controller->setButtonHeld(button(rig, std::string(GetParam().heldSet) + "/hand"), true);
    rig.run(0.1f);
    // Gas and handbrake are checked together because the whole set is switched, not single
    // buttons.
    EXPECT_FLOAT_EQ(car.appliedInput().throttle, GetParam().drives ? 1.f : 0.f);
    EXPECT_EQ(car.appliedInput().handbrake, GetParam().drives);
}

// With nothing stored the right set drives; otherwise the stored word names the set, and holding
// buttons of the other one does nothing.
INSTANTIATE_TEST_SUITE_P(Sets, HandSets,
                         ::testing::Values(HandCase{"defaultRight", nullptr, "right", true},
                                           HandCase{"defaultIgnoresLeft", nullptr, "left", false},
                                           HandCase{"right", "right", "right", true},
                                           HandCase{"leftUsesLeft", "left", "left", true},
                                           HandCase{"leftIgnoresRight", "left", "right", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleController, HeldButtonsActAsPressedAndTellTheirBindings) {
    VehicleRig rig(addControls);
    Car& car = rig.spawn();
    int presses = 0, releases = 0;
    auto& brake = button(rig, "right/brake");
    brake.onPress.bind([&] { ++presses; });
    brake.onRelease.bind([&] { ++releases; });
    rig.controller->setButtonHeld(brake, true);
    // Holding a button that is already held must not call onPress again; the count of 1 at the end
    // depends on it.
    rig.controller->setButtonHeld(brake, true);
    EXPECT_TRUE(brake.held());
    rig.run(0.1f);
    EXPECT_FLOAT_EQ(car.appliedInput().brake, 1.f);
    rig.controller->setButtonHeld(brake, false);
    rig.run(0.1f);
    EXPECT_FLOAT_EQ(car.appliedInput().brake, 0.f);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

TEST(VehicleController, GearButtonFlipsBetweenFirstAndReverse) {
    VehicleRig rig(addControls);
    Car& car = rig.spawn();
    auto& gear = button(rig, "right/gear");
    gear.setHeld(true);
    rig.run(0.2f);  // held over several frames: one press
    EXPECT_EQ(car.gear(), Car::kReverse);
    // Some frames pass with the button up, so the next hold is a fresh press and flips the gear
    // from reverse back to 0.
    gear.setHeld(false);
    rig.run(0.05f);
    gear.setHeld(true);
    rig.run(0.05f);
    EXPECT_EQ(car.gear(), 0);
}

TEST(VehicleController, SteeringWheelTurnsByDragAndSpringsBack) {
    VehicleRig rig(addControls);
    rig.spawn();
    auto& w = wheel(rig, "right");
    // The centre is (100, 100) and y grows downwards. Each drag below moves a quarter turn about
    // it, short enough for the direction to be unambiguous.
    const Rect r{{0.f, 0.f}, {200.f, 200.f}};
    w.pointerDown(*rig.engine, r, {100.f, 0.f});    // top
    w.pointerDrag(*rig.engine, r, {200.f, 100.f});  // a quarter turn clockwise
    w.pointerDrag(*rig.engine, r, {100.f, 200.f});  // and another
    EXPECT_NEAR(w.angle(), 180.f, 0.01f);
    EXPECT_NEAR(w.value(), 180.f / 270.f, 1e-4f);
    rig.run(0.5f);
    EXPECT_NEAR(w.angle(), 180.f, 0.01f);  // still held
    // Three more quarter turns would bring 180 to 450 degrees; the angle stops at 270.
    w.pointerDrag(*rig.engine, r, {0.f, 100.f});
    w.pointerDrag(*rig.engine, r, {100.f, 0.f});
    w.pointerDrag(*rig.engine, r, {200.f, 100.f});  // past the lock
    EXPECT_NEAR(w.angle(), 270.f, 0.01f);
    // Release starts the return: over 100 degrees are gone after 0.2 s, and after 0.7 s the angle
    // is exactly 0, not merely close to it.
    w.pointerUp(*rig.engine, r, {200.f, 100.f}, true);
    rig.run(0.2f);
    EXPECT_LT(w.angle(), 270.f - 100.f);
    rig.run(0.5f);
    EXPECT_FLOAT_EQ(w.angle(), 0.f);
}

TEST(VehicleController, ControlsOfASceneStillLoadingDoNotDrive) {
    VehicleRig rig;
    rig.engine->registerScene("next", [](Scene& s) {
        s.create("gas").add<DriveButton>(DriveRole::Gas, HandSet::Right).setHeld(true);
    });
    Car& car = rig.spawn();
    // The car has to outlive the scene change, or there would be nothing left to read the throttle
    // from.
    rig.engine->keepAcrossScenes(car.object());
    // One physics step a frame; a step applies what the previous frame read.
    const float dt = Clock::kFixedStep;
    rig.engine->loadSceneAsync("next");
    rig.engine->frame(dt);  // built at its end, not yet live
    rig.engine->frame(dt);  // read while staged; live at its end
    // This frame reads the now live button, but its physics step still applies the reading made
    // while the scene was staged, hence 0. The frame after it applies the 1.
    rig.engine->frame(dt);
    EXPECT_FLOAT_EQ(car.appliedInput().throttle, 0.f);
    rig.engine->frame(dt);
    EXPECT_FLOAT_EQ(car.appliedInput().throttle, 1.f);
}

TEST(VehicleController, GamepadHookDrives) {
    VehicleRig rig;
    Car& car = rig.spawn();
    GamepadState pad;
    pad.connected = true;
    pad.throttle = 0.5f;
    pad.steer = -0.25f;
    rig.controller->setGamepad(pad);
    rig.run(0.1f);
    // Both values arrive unscaled; negative steer is to the left, as the right button gives +1.
    EXPECT_FLOAT_EQ(car.appliedInput().throttle, 0.5f);
    EXPECT_FLOAT_EQ(car.appliedInput().steer, -0.25f);
}

TEST(VehicleController, ChaseCameraFollowsThePlayerUntilSwitchedOff) {
    VehicleRig rig([](Scene& s) { s.create("camera").add<ChaseCamera>(); });
    Car& car = rig.spawn({0.f, 0.f, 0.f}, 90.f);  // facing +x
    Object& cam = *rig.engine->find("camera");
    auto* chase = cam.get<ChaseCamera>();
    rig.run(0.1f);
    EXPECT_NEAR(cam.position().x, -chase->distance, 0.1f);  // behind the car
    EXPECT_NEAR(cam.position().y, chase->height, 0.1f);
    // A dot product above 0.8 allows about 37 degrees between the view and +x, which leaves room
    // for looking down at the car.
    EXPECT_GT(glm::dot(cam.forward(), kRight), 0.8f);  // looking at it

    car.setVirtualInput({1.f, 0.f, 0.f, false});
    rig.run(4.f);
    // The expected range is the hypotenuse of distance and height; the wide tolerance allows for
    // trailing a moving car.
    EXPECT_NEAR(glm::length(cam.position() - car.object().position()),
                glm::length(Vec3(chase->distance, chase->height, 0.f)), 1.5f);

    rig.controller->setChaseCameraEnabled(*chase, false);
    const Vec3 parked = cam.position();
    // The virtual input was not reset, so the car is still being driven while the switched-off
    // camera must keep exactly its position.
    rig.run(1.f);
    EXPECT_EQ(cam.position(), parked);
}

}  // namespace
}  // namespace lumi::vehicle::testing
