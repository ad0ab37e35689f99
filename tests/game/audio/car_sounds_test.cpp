// The car's own sound: engine, tyres and the parking sensor, on a real car in a small lot.

#include "game/audio/CarSounds.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/cars.hpp"
#include "scenes/sound_settings.hpp"

namespace lumi {
namespace {

TEST(CarSoundsSensor, BeepsQuickenTowardsTheObstacleAndJoinWithinThirtyCentimetres) {
    struct Case {
        float distance;  // m
        float interval;  // s; 0 steady, negative silent
    };
    const Case cases[] = {
        {0.05f, 0.f},    {0.3f, 0.f},    // within 30 cm: one steady tone
        {0.31f, 0.085f}, {0.9f, 0.39f},  // the beeps slow down with the distance
        {1.5f, 0.7f},                    // the edge of the range
        {1.51f, -1.f},   {8.f, -1.f},    // beyond it: quiet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(CarSounds::beepInterval(c.distance), c.interval, 0.01f);
    }
    for (float d = 0.32f; d < 1.48f; d += 0.01f)
        EXPECT_LT(CarSounds::beepInterval(d), CarSounds::beepInterval(d + 0.01f)) << d;
}

class CarSoundsLot : public testing::GameFixture {
protected:
    // A lot with a flat floor, the player's car at the origin facing +z with its engine
    // running, and a wall ("hurdle") `gap` m ahead of the front bumper (none when negative).
    void start(float gap) {
        makeEngine();
        controller = &engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
        prefs().setString(keys::kSoundToggle, "on");
        prefs().setFloat(keys::kSoundSlider, 1.f);
        load("Lot", [this, gap](Scene& s) {
            Object& floor = s.create("Floor");
            floor.add<BoxCollider>(Vec3(40.f, 1.f, 40.f), Vec3(0.f, -0.5f, 0.f));
            floor.add<RigidBody>(0.f, BodyKind::Static);
            Object& templates = s.create("Templates");
            templates.setShown(false);
            carTemplate = &buildCarTemplate(s, &templates, 0);
            buildCarSounds(s);
            if (gap >= 0.f) {
                Object& wall = s.create("Wall");
                wall.tag = "hurdle";
                wall.add<BoxCollider>(Vec3(6.f, 3.f, 0.2f), Vec3(0.f, 1.5f, 0.f));
                wall.add<RigidBody>(0.f, BodyKind::Static);
                wall.localPosition = Vec3(0.f, 0.f, gap + 0.1f);  // moved to the bumper below
            }
        });
        car =
            controller->spawn(*carTemplate, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f), true, true, true);
        ASSERT_NE(car, nullptr);
        if (Object* wall = engine->find("Wall")) {
            const auto& d = car->design();
            wall->localPosition.z += d.bodyCentre.z + d.bodySize.z * 0.5f;
        }
        frames(30);  // the car settles on its wheels
        engine->audio().clearHistory();
    }
    CarSounds& sounds() { return *engine->findFirst<CarSounds>(); }
    // Seconds between the beeps over `seconds` of game time; 0 when fewer than two.
    double meanBeepInterval(double seconds) {
        this->seconds(seconds);
        std::vector<long> at;
        for (const auto& s : engine->audio().history())
            if (s.clip == "park_beep") at.push_back(s.frame);
        if (at.size() < 2) return 0.0;
        return static_cast<double>(at.back() - at.front()) / (at.size() - 1) * kDt;
    }

    vehicle::VehicleController* controller = nullptr;  // the engine's
    Object* carTemplate = nullptr;
    vehicle::Car* car = nullptr;
};

TEST_F(CarSoundsLot, SensorBeepsFasterNearerTheWallAndSteadilyWhenClose) {
    struct Case {
        float gap;
        bool steady;
        bool beeps;
    };
    const Case cases[] = {{1.2f, false, true},
                          {0.6f, false, true},
                          {0.2f, true, false},
                          {3.f, false, false},
                          {-1.f, false, false}};
    double previous = 1e9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        start(c.gap);
        const double interval = meanBeepInterval(3.0);
        EXPECT_EQ(engine->find("CarSounds/Sensor/Tone")->shown(), c.steady);
        if (!c.beeps) {
            EXPECT_EQ(interval, 0.0);
            continue;
        }
        // The sensor measures the gap it sees, and beeps at that pace, to the frame.
        EXPECT_NEAR(sounds().nearestObstacle(), c.gap, 0.08f);
        EXPECT_NEAR(interval, CarSounds::beepInterval(sounds().nearestObstacle()), kDt + 1e-6);
        EXPECT_LT(interval, previous);
        previous = interval;
    }
}

TEST_F(CarSoundsLot, EngineFollowsTheRevsAndEverythingFollowsTheSwitches) {
    start(-1.f);
    Object& engineSound = *engine->find("CarSounds/Engine");
    ASSERT_TRUE(engineSound.shown());
    const AudioSource& src = *engineSound.get<AudioSource>();
    const float rpm = std::max(car->engineRpm(), car->design().idleRpm);
    EXPECT_NEAR(src.pitch, rpm / CarSounds::kEngineClipRpm, 1e-3f);
    const float idleVolume = src.volume;
    car->setVirtualInput({1.f, 0.f, 0.f, false});
    seconds(1.0);
    EXPECT_GT(src.pitch, rpm / CarSounds::kEngineClipRpm) << "revs up under throttle";
    EXPECT_GT(src.volume, idleVolume);

    // The handbrake at speed screeches; releasing it lets the squeal fade.
    car->setVirtualInput({0.f, 0.f, 0.f, true});
    frames(4);
    EXPECT_TRUE(engine->find("CarSounds/Screech")->shown());
    car->setVirtualInput({});
    seconds(1.5);
    EXPECT_FALSE(engine->find("CarSounds/Screech")->shown());

    struct Switch {
        std::string_view key;
        const char* value;
    };
    for (const Switch s : {Switch{keys::kCarSound, "off"}, Switch{keys::kSoundToggle, "off"},
                           Switch{keys::kPausedGame, "done"}}) {
        SCOPED_TRACE(s.key);
        prefs().setString(s.key, s.value);
        frames(1);
        EXPECT_FALSE(engineSound.shown());
        prefs().setString(s.key, s.key == keys::kPausedGame ? "no" : "on");
        frames(1);
        EXPECT_TRUE(engineSound.shown());
    }
}

}  // namespace
}  // namespace lumi
