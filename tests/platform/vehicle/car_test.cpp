/*
 * Drives a car through the real physics with set inputs and checks how it moves: gears, shifting,
 * top speed, braking, steering, wheel placement and chassis tuning. Each test builds its own rig,
 * spawns a car and steps time with run or drive, so no state carries over between tests or between
 * the rigs made inside a loop. Limits are mostly loose bounds on position, speed or angle, so they
 * pin down behaviour and not exact tuning. Several tests first check that the car is really
 * moving, because the later checks would otherwise pass on a car that never left its place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "vehicle_rig.hpp"

namespace lumi::vehicle::testing {
namespace {

// Distance driven, as long as the car was spawned at the origin with yaw 0 and so faces +z;
// negative means backwards.
float along(const Car& car) {
    return car.object().position().z;
}

struct GearCase {
    const char* name;
    // Runs once the car has settled and before the gas goes down.
    std::function<void(Car&)> setup;
    int direction;  // +1 forwards, -1 backwards, 0 stays put
};

class Gears : public ::testing::TestWithParam<GearCase> {};

// Full gas for three seconds from rest.
TEST_P(Gears, GasMovesTheCarTheWayOfTheGear) {
    VehicleRig rig;
    Car& car = rig.spawn();
    rig.run(0.2f);
    GetParam().setup(car);
    // The input lists throttle, brake and steer in that order, so this is gas alone.
    rig.drive(car, {1.f, 0.f, 0.f, false}, 3.f);
    const float moved = along(car);
    switch (GetParam().direction) {
        case 1:
            EXPECT_GT(moved, 3.f);
            break;
        case -1:
            EXPECT_LT(moved, -3.f);
            break;
        default:
            // Both ground axes are checked, so a car creeping sideways fails as well as one that
            // rolls.
            EXPECT_NEAR(moved, 0.f, 0.02f);
            EXPECT_NEAR(car.object().position().x, 0.f, 0.02f);
    }
}

// Covers combinations as well as single settings: neutral must win over a selected reverse gear,
// and leaving neutral must give back a gear that drives forwards without another gear change.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gears,
    ::testing::Values(GearCase{"first", [](Car& c) { c.changeGear(0); }, 1},
                      GearCase{"reverse", [](Car& c) { c.changeGear(Car::kReverse); }, -1},
                      GearCase{"neutral", [](Car& c) { c.setNeutral(true); }, 0},
                      GearCase{"reverseInNeutral",
                               [](Car& c) {
                                   c.changeGear(Car::kReverse);
                                   c.setNeutral(true);
                               },
                               0},
                      GearCase{"engineOff", [](Car& c) { c.setEngine(false); }, 0},
                      GearCase{"notControllable", [](Car& c) { c.setControllable(false); }, 0},
                      GearCase{"neutralThenDrive",
                               [](Car& c) {
                                   c.setNeutral(true);
                                   c.setNeutral(false);
                               },
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Car, SpawnedCarStandsStillOnItsSprings) {
    VehicleRig rig;
    Car& car = rig.spawn({3.f, 0.f, -2.f}, 30.f);
    // Checks every 0.05 s for 3 s, starting right after the spawn, so the car has to be placed at
    // its resting height and not drop onto its springs.
    for (int i = 0; i < 60; ++i) {
        rig.run(0.05f);
        ASSERT_NEAR(car.object().position().y, 0.f, 0.01f) << i;  // no bounce
    }
    EXPECT_NEAR(car.object().position().x, 3.f, 0.01f);
    EXPECT_NEAR(yawOf(car.object()), 30.f, 0.1f);
    for (std::size_t w = 0; w < 4; ++w) EXPECT_TRUE(car.wheels()->wheelState(w).grounded);
}

// Every input at once, from every source, on a car that may not be controlled.
TEST(Car, NotControllableIgnoresEveryInputAndHoldsItsBrakes) {
    VehicleRig rig([](Scene& s) {
        Object& ui = s.create("ui");
        ui.add<DriveButton>(DriveRole::Gas, HandSet::Right).setHeld(true);
        ui.addChild("right").add<DriveButton>(DriveRole::Right, HandSet::Right);
    });
    Car& car = rig.spawn({0.f, 0.f, 0.f}, 0.f, true, false, true);
    // Without a starting speed the test could not tell held brakes from a mere lack of gas.
    car.body()->setVelocity({0.f, 0.f, 0.5f});  // rolling when the gate shuts
    rig.key(Key::Up, true);
    rig.key(Key::D, true);
    car.setVirtualInput({1.f, 0.f, 1.f, false});
    GamepadState pad;
    pad.connected = true;
    pad.throttle = 1.f;
    // The pad steers left against the key and the virtual input, which steer right; the last check
    // expects right to win once the car may be driven.
    pad.steer = -1.f;
    rig.controller->setGamepad(pad);
    rig.run(1.f);
    // Taken after a second for the brakes to work, so the following two seconds measure only
    // creeping.
    const Vec3 stopped = car.object().position();
    rig.run(2.f);
    EXPECT_LT(glm::length(car.object().position() - stopped), 0.01f);
    EXPECT_LT(std::abs(car.forwardSpeed()), 0.01f);
    EXPECT_FLOAT_EQ(car.appliedInput().throttle, 0.f);
    EXPECT_FLOAT_EQ(car.appliedInput().brake, 1.f);
    EXPECT_FLOAT_EQ(car.steerAngle(), 0.f);

    // Nothing is sent again: the inputs given while the car was locked must still be held and take
    // effect now.
    car.setControllable(true);  // the same inputs now drive it
    rig.run(2.f);
    EXPECT_GT(along(car), stopped.z + 1.f);
    EXPECT_GT(car.steerAngle(), 0.f);
}

TEST(Car, SemiAutomaticShiftsUpWithSpeedAndManualHoldsTheGear) {
    for (bool semi : {true, false}) {
        VehicleRig rig;
        Car& car = rig.spawn();
        // Little drag, so that the car gets fast enough to reach a shift.
        car.body()->drag = 0.05f;
        rig.controller->setSemiAutomatic(car, semi);
        car.setVirtualInput({1.f, 0.f, 0.f, false});
        int highest = 0;
        float speedAtFirstShift = 0.f;
        // 90 steps of 0.2 s make 18 s of full gas.
        for (int i = 0; i < 90; ++i) {
            rig.run(0.2f);
            // Holds just once, as highest leaves 0 right below. The speed is read at the end of
            // the step, so up to 0.2 s after the shift itself.
            if (car.gear() > highest && highest == 0) speedAtFirstShift = car.speedKmh();
            EXPECT_GE(car.gear(), highest) << "no shifting down while speeding up";
            highest = std::max(highest, car.gear());
        }
        if (semi) {
            EXPECT_GE(highest, 1);
            EXPECT_GT(speedAtFirstShift, 30.f);
        } else {
            EXPECT_EQ(highest, 0);
        }
        // Stopped again, it pulls away in first.
        rig.drive(car, {0.f, 1.f, 0.f, false}, 4.f);
        if (semi) {
            EXPECT_EQ(car.gear(), 0);
        }
    }
}

// The game's speed choices: drag 0.2, 0.1, 0.05 (faster and faster), and 5 at the outcome.
TEST(Car, BodyDragSetsTheTopSpeed) {
    std::vector<float> top;
    // A new car for each drag, as a speed carried over from the last run would blur the
    // comparison.
    for (float drag : {0.2f, 0.1f, 0.05f}) {
        VehicleRig rig;
        Car& car = rig.spawn();
        car.body()->drag = drag;
        // Long enough for the speed to come close to its limit; a short run would compare
        // acceleration instead.
        rig.drive(car, {1.f, 0.f, 0.f, false}, 25.f, 0.02f);
        top.push_back(car.speedKmh());
    }
    EXPECT_GT(top[0], 25.f);
    EXPECT_LT(top[0], 40.f);
    // The bounds are relative: if the first car reached 30 km/h, the second would have to pass 42,
    // and the third 5% more than the second.
    EXPECT_GT(top[1], top[0] * 1.4f);
    EXPECT_GT(top[2], top[1] * 1.05f);
}

TEST(Car, DragFiveBringsTheCarToRestWithinASecond) {
    VehicleRig rig;
    Car& car = rig.spawn();
    car.body()->drag = 0.1f;
    rig.drive(car, {1.f, 0.f, 0.f, false}, 8.f, 0.02f);
    ASSERT_GT(car.speedKmh(), 25.f);
    // No brake is asked for, so it is the drag that has to take the speed off.
    car.body()->drag = 5.f;
    rig.run(1.f, 0.02f);
    EXPECT_LT(car.speedKmh(), 1.f);
}

TEST(Car, BrakesStopTheCarAndHoldIt) {
    VehicleRig rig;
    Car& car = rig.spawn();
    rig.drive(car, {1.f, 0.f, 0.f, false}, 4.f);
    const float speed = car.forwardSpeed();
    // From a near standstill, stopping would prove nothing.
    ASSERT_GT(speed, 3.f);
    car.setVirtualInput({0.f, 1.f, 0.f, false});
    rig.run(1.5f);
    EXPECT_LT(std::abs(car.forwardSpeed()), 0.02f);
    // Coming to rest and staying there are separate checks: with the brake still on, the car may
    // shift by no more than 5 mm in the next second.
    const float z = along(car);
    rig.run(1.f);
    EXPECT_NEAR(along(car), z, 0.005f);
}

TEST(Car, SteersRightWithPositiveInputAndLessLockWhenFast) {
    VehicleRig rig;
    Car& car = rig.spawn();
    // Light gas keeps the car slow, where nearly the full lock is available.
    rig.drive(car, {0.4f, 0.f, 1.f, false}, 3.f);
    EXPECT_GT(yawOf(car.object()), 20.f);  // turned towards +x: clockwise from above
    EXPECT_GT(car.object().position().x, 0.5f);
    const float slowLock = car.steerAngle();
    // The 4 degrees of room allow for the little lock already lost at this speed.
    EXPECT_NEAR(slowLock, glm::radians(car.design().maxSteerDeg), glm::radians(4.f));

    car.body()->drag = 0.05f;
    rig.drive(car, {1.f, 0.f, 0.f, false}, 12.f, 0.02f);
    ASSERT_GT(car.speedKmh(), 45.f);
    car.setVirtualInput({1.f, 0.f, 1.f, false});
    rig.run(0.5f);
    // The steering input is the same full right as before, so only speed can account for the
    // difference. With a slow lock of 30 degrees the fast one would have to be under 27.
    EXPECT_LT(car.steerAngle(), slowLock * 0.9f);
}

TEST(Car, TurnsAtFullLockWithoutSliding) {
    VehicleRig rig;
    Car& car = rig.spawn();
    rig.drive(car, {0.3f, 0.f, -1.f, false}, 12.f, 0.02f);
    // A slow circle at full lock: the wheels roll where they point, so the middle of the rear
    // axle never moves sideways.
    const Vec3 rearAxle(0.f, 0.3f, Car::wheelsOf(car.design())[3].hub.z);
    float sideways = 0.f;
    for (int i = 0; i < 50; ++i) {
        rig.run(0.02f, 0.02f);
        // The velocity at that point includes the car's turning, which the velocity of the body
        // alone would leave out.
        const Vec3 v = car.body()->pointVelocity(car.object().transformPoint(rearAxle));
        // Keeps the worst of 50 steps, one second, so that a brief slide is not averaged away.
        sideways = std::max(sideways, std::abs(glm::dot(v, car.object().right())));
    }
    EXPECT_LT(sideways, 0.1f);
    // Rules out passing because the car stands still.
    EXPECT_GT(car.speedKmh(), 3.f);
}

// The same keys held at the same times drive the car to the same place at any frame rate.
TEST(Car, SameInputsEndInTheSamePlaceAt30_60And144Fps) {
    struct Pose {
        Vec3 position;
        float yaw;
    };
    // Plays one fixed script of keys at the given frame rate. Each stretch is a whole number of
    // frames at all three rates (1.5 s is 45, 90 or 216), so keys change at the same simulated
    // time and rounding adds no difference of its own.
    auto driveAt = [](float fps) {
        VehicleRig rig;
        Car& car = rig.spawn();
        const float dt = 1.f / fps;
        rig.run(0.5f, dt);
        rig.key(Key::Up, true);
        rig.run(2.f, dt);
        rig.key(Key::Right, true);
        rig.run(1.5f, dt);
        rig.key(Key::Right, false);
        // Steers back with a letter key after the arrow key, so both sets are in play while the
        // gas stays down.
        rig.key(Key::A, true);
        rig.run(1.f, dt);
        rig.key(Key::Up, false);
        rig.key(Key::A, false);
        rig.key(Key::Down, true);
        rig.run(1.5f, dt);
        return Pose{car.object().position(), yawOf(car.object())};
    };
    const Pose at60 = driveAt(60.f);
    // Cars that had not moved would agree at any rate.
    ASSERT_GT(glm::length(at60.position), 5.f);
    for (float fps : {30.f, 144.f}) {
        const Pose p = driveAt(fps);
        EXPECT_LT(glm::length(p.position - at60.position), 0.1f) << fps;
        EXPECT_NEAR(p.yaw, at60.yaw, 1.f) << fps;
    }
}

TEST(Car, WheelObjectsFollowTheWheels) {
    VehicleRig rig([](Scene& s) {
        Object& t = *s.find("carTemplate");
        auto* def = t.get<CarDefinition>();
        // Added to the template before the spawn; the spawned car's own wheel is then looked up by
        // name beneath it.
        for (int i = 0; i < 4; ++i) def->wheelObjects[i] = &t.addChild("wheel" + std::to_string(i));
    });
    Car& car = rig.spawn({0.f, 0.f, 0.f}, 90.f);
    // Steering without gas: the car stays in place while the wheel turns.
    rig.drive(car, {0.f, 0.f, 1.f, false}, 0.5f);
    Object* front = car.object().find("wheel1");
    ASSERT_NE(front, nullptr);
    const Vec3 hub = Car::wheelsOf(car.design())[1].hub;
    // The 3 cm leave room for the spring's travel around the designed hub.
    EXPECT_LT(glm::length(front->position() - car.object().transformPoint(hub)), 0.03f);
    // At yaw 90 the nose points along +x, so the car's right is -z. A dot product above 0.3 means
    // the wheel is turned by more than about 17 degrees.
    EXPECT_GT(glm::dot(front->forward(), -kForward), 0.3f);  // steered right of the nose (+x)
}

// The chassis tuning, set on a car already standing on its springs: the body rises or sinks
// by the tuning's amount and settles there, the springs change rate, the wheels lean their
// tops in, and the car still drives. A larger tyre rolls on its larger radius, standing on the
// road (a tyre drawn larger than its wheel would sink into it), and leaves the body's height
// as the suspension sets it.
TEST(Car, TuningMovesTheRideHeightSpringsCamberAndTyresAndTheCarStillDrives) {
    struct Case {
        const char* name;
        ChassisTuning tuning;
        float height;   // of the body against the car as designed, m
        float springs;  // rate against the design's
        float leanDeg;  // of each wheel's top towards the body
    };
    // The tuning's first value sets springs and height together: below 0 softer and higher, above
    // 0 stiffer and lower, each side with its own limit. The second is camber from 0 to 1, the
    // third how much the tyre grows as a share of its radius. Values between are linear: were the
    // stiffest springs twice the design's, 0.5 would give 1.5 times.
    const Case cases[] = {
        {"as built", {0.f, 0.f}, 0.f, 1.f, 0.f},
        {"soft and raised", {-1.f, 0.f}, Car::kRaisedBy, Car::kSoftestSprings, 0.f},
        {"stiff, lowered, full camber",
         {1.f, 1.f},
         -Car::kLoweredBy,
         Car::kStiffestSprings,
         Car::kMostCamberDeg},
        {"halfway stiff, half camber",
         {0.5f, 0.5f},
         -0.5f * Car::kLoweredBy,
         0.5f * (1.f + Car::kStiffestSprings),
         0.5f * Car::kMostCamberDeg},
        {"beyond the ends is the ends",
         {-3.f, 2.f, 1.f},
         Car::kRaisedBy,
         Car::kSoftestSprings,
         Car::kMostCamberDeg},
        {"largest tyre", {0.f, 0.f, Car::kLargestTyre}, 0.f, 1.f, 0.f},
        {"largest tyre, soft and raised",
         {-1.f, 0.f, Car::kLargestTyre},
         Car::kRaisedBy,
         Car::kSoftestSprings,
         0.f},
        {"largest tyre, stiff and lowered",
         {1.f, 0.f, Car::kLargestTyre},
         -Car::kLoweredBy,
         Car::kStiffestSprings,
         0.f},
    };
    // The expected values come from a default design, which the rig's car has to share.
    const CarDesign design;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleRig rig;
        Car& car = rig.spawn();
        rig.run(1.f);
        // Measured on the same car before tuning, so the spring's own sag cancels out and only the
        // change is compared.
        const float stock = car.object().position().y;
        car.setTuning(c.tuning);
        rig.run(2.f);
        EXPECT_NEAR(car.object().position().y - stock, c.height, 0.004f);
        const RaycastVehicle& wheels = *car.wheels();
        for (std::size_t w = 0; w < 4; ++w) {
            SCOPED_TRACE(w);
            EXPECT_NEAR(wheels.wheels[w].stiffness, design.suspensionStiffness * c.springs, 1e-3f);
            EXPECT_TRUE(wheels.wheelState(w).grounded);
            // The cap matters for the case beyond the ends, whose tyre size of 1 would otherwise
            // double the radius.
            const float radius = Car::wheelsOf(design)[w].radius *
                                 (1.f + std::min(c.tuning.tyreSize, Car::kLargestTyre));
            EXPECT_NEAR(wheels.wheels[w].radius, radius, 1e-5f);
            // Camber tips the centre a little lower than the radius.
            EXPECT_NEAR(wheels.wheelState(w).position.y, radius, 0.01f);
            EXPECT_NEAR(wheels.wheelState(w).contactPoint.y, 0.f, 1e-3f);
            const Vec3 top = wheels.wheelState(w).rotation * kUp;
            // Towards the body is +x for a wheel on the -x side and -x for one on the other, so
            // the sign flips to make inward lean positive on both.
            const float inwards = wheels.wheels[w].connection.x < 0.f ? top.x : -top.x;
            // The top is a unit vector, so its sideways part is the sine of the lean: 0.0523 is 3
            // degrees.
            EXPECT_NEAR(glm::degrees(std::asin(inwards)), c.leanDeg, 0.05f);
        }
        rig.drive(car, {1.f, 0.f, 0.f, false}, 3.f);
        EXPECT_GT(car.object().position().z, 3.f);
        // The two sides lean by equal and opposite amounts, so even full camber must not pull the
        // car off its line.
        EXPECT_NEAR(car.object().position().x, 0.f, 0.05f);
    }
}

}  // namespace
}  // namespace lumi::vehicle::testing
