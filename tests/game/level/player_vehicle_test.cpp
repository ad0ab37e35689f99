/*
 * Tests the player's car from spawning to driving, together with the controls that act on it. Most
 * tests load one rig in which the spawner places a garage car, the lever's scrollbar reports to
 * the handler that sets the gear, and the speed selector changes the body's drag. They move a
 * control, let frames or seconds pass, and then read the car, the preferences and the scripts'
 * static flags. The tests of the controller elements, the control scheme and the stat bars load
 * small scenes of their own.
 */
#include <memory>

#include "engine/physics/physics.hpp"
#include "game/level/ControlOptions.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/LeverHandler.hpp"
#include "game/level/PlayerVehicleSpawner.hpp"
#include "game/level/controlleronoff.hpp"
#include "game/level/gearChange.hpp"
#include "game/level/speedcheck.hpp"
#include "game/level/speedcontroller.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/cars.hpp"
#include "scenes/shared_instances.hpp"

namespace lumi {
namespace {

// A level with the spawner, two garage cars, the gear lever and its handle, and the speed
// selector; the car drives on a ground slab.
void buildVehicleRig(Scene& s, bool withSpawnPoint) {
    // The slab is 1 unit thick and centred at y = -0.5, so its top is at y = 0 and the spawn point
    // at 0.05 lies just above it.
    buildSharedInstances(s);
    Object& ground = s.create("Ground");
    ground.add<BoxCollider>(Vec3(200.f, 1.f, 200.f), Vec3(0.f, -0.5f, 0.f));
    if (withSpawnPoint) {
        Object& spawn = s.create("Spawn");
        spawn.tag = "spawnpointtag";
        spawn.localPosition = {3.f, 0.05f, -2.f};
        spawn.setLocalEuler({0.f, 90.f, 0.f});
    }
    Object& templates = s.create("Templates");
    templates.setShown(false);
    auto& spawner = s.create("Spawner").add<PlayerVehicleSpawner>();
    // Templates are pushed in index order, so a stored car number is also the position in this
    // list: 0 and 1 exist, and 7 in a later test does not.
    for (int i = 0; i < 2; ++i) {
        Object& car = buildCarTemplate(s, &templates, i);
        car.add<Failecomplete_check>();
        spawner.spawnVehicleTemplates.push_back(&car);
    }

    Object& canvas = s.create("Canvas");
    canvas.add<Canvas>();
    auto& handler = canvas.add<LeverHandler>();
    Object& track = canvas.addChild("Lever");
    track.add<UiRect>();
    auto& bar = track.add<Scrollbar>();
    bar.direction = Direction::TopToBottom;
    // The handler's method is bound by name, and this binding is how a value set on the scrollbar
    // reaches the gearbox.
    bar.onValueChanged.bindValue(handler, "leverMoved");
    handler.levers.push_back(&bar);
    Object& knob = track.addChild("Knob");
    knob.add<UiRect>();
    auto& gear = knob.add<gearChange>();
    // The handle refers to the track that carries the Scrollbar, not to itself; its three pictures
    // are its own children.
    gear.scrolbarx = &track;
    gear.up = &knob.addChild("Up");
    gear.middle = &knob.addChild("Middle");
    gear.down = &knob.addChild("Down");

    Object& speed = canvas.addChild("Speed");
    speed.add<speedcheck>();
    // Names start at 1 to match the speed numbers, so speedset(3) belongs to "Speed3", and the
    // tests read the colour of the Text child.
    for (int i = 1; i <= 3; ++i)
        speed.addChild("Speed" + std::to_string(i)).addChild("Text").add<Text>();
}

// Adds the vehicle controller to the common fixture and offers shortcuts to the car, the lever and
// the stored gate value.
class PlayerVehicle : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The service is registered before any scene loads, so that it exists when the spawner and
        // the lever handler first run. The engine owns it and the fixture keeps only a plain
        // pointer.
        controller = &engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
    }
    // Preferences are written before load() because the spawner picks the car from them. The two
    // frames at the end let the scripts start and the car appear.
    void start(int mode = 1, int car = 1, bool withSpawnPoint = true) {
        prefs().setString(keys::kSoundToggle, "on");
        prefs().setInt(keys::kModeSelection, mode);
        prefs().setInt(keys::kCarUnlockedPermanent, car);
        load(withSpawnPoint ? "Vehicle" : "NoSpawn",
             [withSpawnPoint](Scene& s) { buildVehicleRig(s, withSpawnPoint); });
        frames(2);
    }
    // Null until a car has spawned, and again after it is deregistered, so a test that may have no
    // car must check before using it.
    vehicle::Car* car() { return controller->activePlayerVehicle(); }
    Scrollbar& lever() { return *engine->find("Canvas/Lever")->get<Scrollbar>(); }
    // The frame lets the handle and the car take up the new value before a test reads them.
    void setLever(float v) {
        lever().setValue(*engine, v);
        frames(1);
    }
    int voff() { return prefs().getInt(keys::kVoff); }
    // Returns the first picture shown, in the order Up, Middle, Down, so it would not notice two
    // shown at once.
    std::string shownPicture() {
        for (const char* p : {"Up", "Middle", "Down"})
            if (engine->find(std::string("Canvas/Lever/Knob/") + p)->shown()) return p;
        return "";
    }
    vehicle::VehicleController* controller = nullptr;  // the engine's
};

TEST_F(PlayerVehicle, SpawnsTheChosenCarSwitchedOffAtTheSpawnPoint) {
    start(1, 1);
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->object().get<vehicle::CarDefinition>()->garageIndex, 1);
    EXPECT_EQ(car()->object().tag, "Player");
    // The tolerance of 0.2 leaves room for movement in the frames that start() has already run.
    EXPECT_NEAR(glm::distance(car()->object().position(), Vec3(3.f, 0.05f, -2.f)), 0.f, 0.2f);
    EXPECT_EQ(voff(), 10);
    seconds(1.1);  // the gate is on from 1 s after spawning
    EXPECT_FALSE(car()->controllable());
}

TEST_F(PlayerVehicle, NoSpawnPointOrNoSuchCarSpawnsNothing) {
    start(1, 1, false);
    seconds(1.0);
    EXPECT_EQ(car(), nullptr);
    // The spawn point is back and only the car number is wrong, so this half checks the second
    // reason for not spawning.
    start(1, 7);
    seconds(1.0);
    EXPECT_EQ(car(), nullptr);
    int lines = 0;
    for (const auto& l : log.recent()) lines += l.find("no car template 7") != std::string::npos;
    EXPECT_EQ(lines, 1);  // said once, not every frame
}

TEST_F(PlayerVehicle, LeverPositionsDriveTheGearboxAndThePictureBands) {
    start();
    // Waits past the first second after spawning, from when the gate decides whether the car can
    // be controlled.
    seconds(1.1);
    struct Step {
        float value;
        int voff;
        int gear;
        bool neutral;
        const char* picture;
        const char* gearDownBack;
    };
    // The rows are one continuous run and their order matters: 0.05 keeps the Up picture only
    // because the row before it put the lever at 0. The gear and the picture change at different
    // values: 0.6 is already reverse, but the Down picture first appears in the row for 0.8.
    const Step steps[] = {
        {0.3f, 10, 0, true, "Middle", "no"},   // neutral: switched off
        {0.6f, 0, -1, false, "Middle", "no"},  // reverse, though the handle still shows the middle
        {0.8f, 0, -1, false, "Down", "done"}, {0.f, 0, 0, false, "Up", "no"},  // drive
        {0.05f, 10, 0, true, "Up", "no"},  // just off the top: neutral, the picture stays
        {0.5f, 10, 0, true, "Middle", "no"},  {1.f, 0, -1, false, "Down", "done"},
    };
    for (const auto& s : steps) {
        setLever(s.value);
        EXPECT_EQ(voff(), s.voff) << s.value;
        EXPECT_EQ(car()->gear(), s.gear) << s.value;
        EXPECT_EQ(car()->neutral(), s.neutral) << s.value;
        EXPECT_EQ(shownPicture(), s.picture) << s.value;
        EXPECT_EQ(prefs().getString(keys::kGearDownBack), s.gearDownBack) << s.value;
        EXPECT_TRUE(car()->semiAutomatic());
        // A stored value of 10 means the car is switched off, so it may be driven only in the rows
        // for drive and reverse.
        EXPECT_EQ(car()->controllable(), s.voff != 10) << s.value;
    }
    EXPECT_TRUE(gearChange::updone);
}

TEST_F(PlayerVehicle, LeverIsIgnoredWhileNoCarIsRegistered) {
    start();
    // The car stays in the scene but the controller no longer knows it, which is the state the
    // handler has to cope with. At 0.8 the lever would otherwise select reverse and store 0.
    controller->deregisterPlayerVehicle();
    auto* handler = engine->findFirst<LeverHandler>();
    setLever(0.8f);
    EXPECT_EQ(handler->position, 0);  // not even remembered
    EXPECT_EQ(voff(), 10);
}

TEST_F(PlayerVehicle, KeyTurnSweepsTheLeverAndLeavesTheCarInNeutral) {
    start();
    seconds(1.1);
    gearChange::updone = false;  // this rig shows the lever before the key, at the top
    // Both flags are raised because two scripts each consume one: the handle takes the first and
    // the lever handler the second.
    GameManager::keypressed_start = true;
    GameManager::keypressedonce = true;
    frames(1);
    EXPECT_EQ(lever().value(), 0.f);
    EXPECT_FALSE(GameManager::keypressed_start);  // consumed by the handle
    EXPECT_FALSE(GameManager::keypressedonce);    // and by the lever handler
    // The sweep is sampled close to its steps: still 0 after about 0.95 s, 0.5 by 1.05 s, 0.9 by
    // 1.55 s and 0.5 again by 2.05 s. On the way 0.9 engages reverse, and the final 0.5 is
    // neutral, so the car ends switched off.
    seconds(0.95);
    EXPECT_EQ(lever().value(), 0.f);
    seconds(0.1);
    EXPECT_EQ(lever().value(), 0.5f);
    seconds(0.5);
    EXPECT_EQ(lever().value(), 0.9f);
    EXPECT_EQ(voff(), 0);
    EXPECT_EQ(car()->gear(), -1);
    seconds(0.5);
    EXPECT_EQ(lever().value(), 0.5f);
    EXPECT_EQ(voff(), 10);
    EXPECT_TRUE(car()->neutral());
    EXPECT_FALSE(car()->controllable());
    EXPECT_FALSE(gearChange::updone);  // the sweep does not count as the player's push

    // The player pushes the lever to the top: first gear, drivable.
    setLever(0.f);
    EXPECT_EQ(voff(), 0);
    EXPECT_EQ(car()->gear(), 0);
    EXPECT_FALSE(car()->neutral());
    EXPECT_TRUE(car()->controllable());
    EXPECT_TRUE(gearChange::updone);
}

TEST_F(PlayerVehicle, SpeedButtonsSetTheCarsDragAfterAFifthOfASecond) {
    struct Case {
        int mode;
        int firstSpeed;
        float firstDrag;
    };
    // Mode 1 begins at speed 1 with drag 0.2, the other three modes at speed 2 with drag 0.1. A
    // higher speed number means less drag, down to 0.05 for speed 3.
    for (const Case c : {Case{1, 1, 0.2f}, Case{2, 2, 0.1f}, Case{3, 2, 0.1f}, Case{4, 2, 0.1f}}) {
        start(c.mode);
        seconds(0.3);
        EXPECT_EQ(speedcheck::spped_btn_test_CLICK, c.firstSpeed);
        EXPECT_FLOAT_EQ(car()->body()->drag, c.firstDrag) << c.mode;
        Object* chosen =
            engine->find("Canvas/Speed/Speed" + std::to_string(c.firstSpeed) + "/Text");
        EXPECT_EQ(chosen->get<Text>()->color, colors::kSelected);
    }
    auto* selector = engine->findFirst<speedcheck>();
    // The loop has left the mode 4 scene loaded, so the change is from speed 2 to speed 3. The
    // drag is still 0.1 after 0.15 s and is 0.05 after 0.25 s, which brackets the delay of 0.2 s.
    selector->speedset(3);
    seconds(0.15);
    EXPECT_FLOAT_EQ(car()->body()->drag, 0.1f);
    seconds(0.1);
    EXPECT_FLOAT_EQ(car()->body()->drag, 0.05f);
    EXPECT_FALSE(speedcheck::spped_btn_test);  // consumed
    EXPECT_EQ(engine->find("Canvas/Speed/Speed3/Text")->get<Text>()->color, colors::kSelected);
    // The earlier choice has to return to white, so that one speed at a time looks selected.
    EXPECT_EQ(engine->find("Canvas/Speed/Speed2/Text")->get<Text>()->color, colors::kWhite);
}

TEST_F(PlayerVehicle, ControllerElementsAppearThreeSecondsIn) {
    load("Elements", [](Scene& s) {
        auto& c = s.create("Host").add<controlleronoff>();
        // Six elements are supplied, one more than the script shows, so that the last one proves
        // the limit.
        for (int i = 0; i < 6; ++i) {
            Object& o = s.create("E" + std::to_string(i));
            o.setShown(false);
            c.controllerelementsz.push_back(&o);
        }
    });
    // The checks at 2.9 s and 3.1 s enclose the moment of appearance.
    seconds(2.9);
    EXPECT_FALSE(engine->find("E0")->shown());
    seconds(0.2);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(engine->find("E" + std::to_string(i))->shown()) << i;
    EXPECT_FALSE(engine->find("E5")->shown());  // only the first five
}

TEST_F(PlayerVehicle, StoredControlSchemeSetsTheMobileMode) {
    struct Case {
        const char* stored;
        vehicle::MobileControl mode;
        bool wheelShown, buttonsShown;
        const char* storedAfter;
    };
    // The wheel is shown only in steering wheel mode and the turn buttons only in touch mode, so
    // tilt hides both. The last column is what the preference must hold after the script's first
    // frame.
    const Case cases[] = {
        {"steeringz", vehicle::MobileControl::SteeringWheel, true, false, "steeringz"},
        {"tilt", vehicle::MobileControl::Tilt, false, false, "tilt"},
        {"leftright", vehicle::MobileControl::TouchButtons, false, true, "leftright"},
        {"", vehicle::MobileControl::SteeringWheel, true, false, "steeringz"},
    };
    for (const auto& c : cases) {
        // The scheme is stored before each load, because every case starts a new scene whose
        // script reads it.
        prefs().setString(keys::kControlCheck, c.stored);
        load("Options", [](Scene& s) {
            auto& o = s.create("Host").add<ControlOptions>();
            o.steeringWheels.push_back(&s.create("Wheel"));
            o.turnButtons.push_back(&s.create("Left"));
        });
        frames(1);
        EXPECT_EQ(controller->mobileControl(), c.mode) << c.stored;
        EXPECT_EQ(engine->find("Wheel")->shown(), c.wheelShown) << c.stored;
        EXPECT_EQ(engine->find("Left")->shown(), c.buttonsShown) << c.stored;
        EXPECT_EQ(prefs().getString(keys::kControlCheck), c.storedAfter);
    }
    // No frame runs between the call and the checks, so choosing a scheme must change the
    // controller and the preference at once.
    engine->findFirst<ControlOptions>()->useTilt();
    EXPECT_EQ(controller->mobileControl(), vehicle::MobileControl::Tilt);
    EXPECT_EQ(prefs().getString(keys::kControlCheck), "tilt");
}

// --- the garage's stat bars ---

void buildStatBars(Scene& s) {
    Object& c = s.create("Canvas");
    c.add<Canvas>();
    // Each row is looked up by car number and lists comfort, brakes, engine and landing gear in
    // that order. The zero rows for cars 0 and 2 keep car 3 at index 3.
    auto& bars = c.add<speedcontroller>();
    // The scene fills these from the car table; the test's own cars 1 and 3.
    bars.carTargets = {{0.f, 0.f, 0.f, 0.f},
                       {0.6f, 0.7f, 0.8f, 0.8f},
                       {0.f, 0.f, 0.f, 0.f},
                       {0.9f, 0.3f, 0.9f, 0.6f}};
    // The two arrays run in parallel: the entry at i is the field that receives the slider object
    // named at i, so both must keep the same order.
    Ref<Object>* fields[] = {&bars.comfort, &bars.brakes, &bars.engine, &bars.landinggear};
    const char* names[] = {"Comfort", "Brakes", "Engine", "Gear"};
    for (int i = 0; i < 4; ++i) {
        Object& o = c.addChild(names[i]);
        o.add<UiRect>();
        o.add<Slider>();
        *fields[i] = &o;
    }
}

TEST_F(PlayerVehicle, StatBarsGrowToTheCarsValuesAndRestartWhenTheCarChanges) {
    prefs().setInt(keys::kCarSelected, 1);
    load("Garage", buildStatBars);
    // Long enough for the slowest bar: landing gear grows by about 0.2 a second and needs some 4 s
    // to reach 0.8.
    seconds(6.0);
    auto value = [&](const char* name) {
        return engine->find(std::string("Canvas/") + name)->get<Slider>()->value();
    };
    EXPECT_NEAR(value("Comfort"), 0.6f, 0.02f);
    EXPECT_NEAR(value("Gear"), 0.8f, 0.02f);

    // The new car number comes with a "done" signal. The script answers by setting the signal back
    // to "no" and starting the bars again from 0.
    prefs().setInt(keys::kCarSelected, 3);
    prefs().setString(keys::kCarSelectedSpeed, "done");
    frames(1);
    EXPECT_EQ(prefs().getString(keys::kCarSelectedSpeed), "no");
    EXPECT_LT(value("Comfort"), 0.02f);  // from 0 again
    seconds(0.5);
    // Each grows at its own rate: comfort fastest, landing gear slowest.
    EXPECT_NEAR(value("Comfort"), 0.4f, 0.03f);
    // About 0.2 a second for half a second gives 0.1, while comfort at about 0.8 a second has
    // reached 0.4.
    EXPECT_NEAR(value("Gear"), 0.1f, 0.03f);
    seconds(6.0);
    const struct {
        const char* bar;
        float target;
    } targets[] = {{"Comfort", 0.9f}, {"Brakes", 0.3f}, {"Engine", 0.9f}, {"Gear", 0.6f}};
    for (const auto& t : targets) {
        // A bar grows in whole frame steps and may pass its target by the last one. The fastest
        // step is 0.8 / 60, about 0.013, so comfort may end between 0.9 and roughly 0.913; the
        // extra 0.0001 absorbs rounding.
        EXPECT_GE(value(t.bar), t.target - 1e-4f) << t.bar;
        EXPECT_LE(value(t.bar), t.target + 0.8f / 60.f + 1e-4f) << t.bar;  // at most one step over
    }
}

}  // namespace
}  // namespace lumi
