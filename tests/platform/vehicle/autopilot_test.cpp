/*
 * Parks a car with the autopilot on a small physics course and checks where it ends up, what it
 * touched and which gears it asked for. The tests share one layout of kerb, parked cars and bay,
 * which can be closed off so that no route exists. Where the car is to drive, it first settles for
 * a moment, then the pilot is started and the rig stepped, since the pilot acts only as frames
 * run. Other tests look at the obstacles the pilot gathers and at its use of the car's inputs.
 */
#include "platform/vehicle/autopilot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "vehicle_rig.hpp"

namespace lumi::vehicle::testing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Counts the obstacles the car touches.
class Bumps : public Cloneable<Bumps, Script> {
public:
    // Borrowed from the test, which reads it after the run; while it is null nothing is recorded.
    std::vector<std::string>* hits = nullptr;
    static const OpTable& table() {
        static const OpTable t("Bumps", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }
    void contactBegan(const Contact& c) override {
        // Solid contacts are recorded by name whatever their tag, so a single brush against a car
        // or the kerb shows up in the list.
        if (hits) hits->push_back(c.other->name);
    }
    void triggerEntered(Object& other) override {
        if (hits && other.tag == "Finish") hits->push_back("finish");
    }
};

// A kerb along z = 0, two parked cars either side of an empty bay at x = 0, and a wall on the
// far side of a 7 m aisle.
void bayCourse(Scene& s, bool walledIn) {
    // Positions are box centres, so a height of half the size stands the box on the ground: the
    // kerb is 0.6 high and centred at 0.3.
    auto solid = [&](const std::string& name, Vec3 at, Vec3 size) {
        Object& o = s.create(name);
        o.tag = "hurdle";
        o.localPosition = at;
        o.add<BoxCollider>(size);
    };
    solid("kerb", {0.f, 0.3f, -0.4f}, {30.f, 0.6f, 0.4f});
    // The inner sides are at x = -1.65 and 1.65 (2.6 less half of 1.9), which leaves an opening
    // 3.3 m wide.
    solid("carLeft", {-2.6f, 0.75f, 2.5f}, {1.9f, 1.5f, 4.5f});
    solid("carRight", {2.6f, 0.75f, 2.5f}, {1.9f, 1.5f, 4.5f});
    solid("farWall", {0.f, 0.5f, 12.5f}, {30.f, 1.f, 0.4f});
    // Spans x = -2.2 to 2.2, overlapping each parked car by 0.55 m, and stands 0.35 m in front of
    // them, so no car fits past it.
    if (walledIn) solid("gate", {0.f, 0.5f, 5.3f}, {4.4f, 1.f, 0.4f});
    Object& bay = s.create("bay");
    bay.tag = "Finish";
    bay.localPosition = {0.f, 0.5f, 2.5f};
    // A trigger, not a solid: the car can drive into it, and entering it is reported through
    // triggerEntered.
    bay.add<BoxCollider>(Vec3(2.f, 1.f, 4.4f), Vec3(0.f), true);
}

struct ParkCase {
    const char* name;
    // In radians, unlike the degrees given to spawn. 0 points the nose along +z, out to the aisle;
    // pi points it at the kerb.
    float goalHeading;
    // Whether the opposite heading counts as parked too.
    bool either;
    bool expectReverse;  // the last part of the route is driven in reverse
};

class Parking : public ::testing::TestWithParam<ParkCase> {};

// Through the real physics, from the aisle into the bay, without touching anything.
TEST_P(Parking, ParksInTheBayBetweenTwoParkedCars) {
    const ParkCase& c = GetParam();
    VehicleRig rig([](Scene& s) { bayCourse(s, false); });
    Car& car = rig.spawn({-9.f, 0.f, 8.5f}, 90.f);
    std::vector<std::string> hits;
    car.object().add<Bumps>().hits = &hits;
    rig.run(0.2f, 0.02f);

    Autopilot pilot(*rig.engine);
    std::vector<bool> gears;
    // Set before start so that a gear chosen there is recorded as well. The callback does the
    // shifting itself; gear 0 is the first forward gear.
    pilot.selectGear = [&](bool reverse) {
        gears.push_back(reverse);
        car.setSemiAutomatic(true);
        car.changeGear(reverse ? Car::kReverse : 0);
    };
    pilot.start(car, {{{0.f, 2.5f}, c.goalHeading}, c.either});
    ASSERT_EQ(pilot.status(), Autopilot::Status::Driving) << pilot.reason();
    // At most 3000 steps of 0.02 s, one minute of driving; a pilot still under way after that
    // fails the Arrived check.
    for (int i = 0; i < 3000 && pilot.status() == Autopilot::Status::Driving; ++i)
        rig.run(0.02f, 0.02f);

    ASSERT_EQ(pilot.status(), Autopilot::Status::Arrived) << pilot.reason();
    const Pose2 parked = Autopilot::poseOf(car.object());
    EXPECT_NEAR(parked.position.x, 0.f, 0.35f);
    // The pose is flat: its y is the world's z.
    EXPECT_NEAR(parked.position.y, 2.5f, 0.35f);
    float off = std::fmod(std::abs(parked.heading - c.goalHeading), 2.f * kPi);
    // Takes the short way round the circle. With a goal of pi and a parked heading of -3.10 the
    // raw difference is 6.24, which becomes 0.04.
    off = std::min(off, 2.f * kPi - off);
    if (c.either) off = std::min(off, kPi - off);
    EXPECT_LT(off, 0.12f);
    EXPECT_EQ(hits, std::vector<std::string>{"finish"});  // in the bay, and nothing touched
    ASSERT_FALSE(gears.empty());
    EXPECT_EQ(gears.back(), c.expectReverse);
    EXPECT_LT(std::abs(car.forwardSpeed()), 0.05f);
    EXPECT_FLOAT_EQ(car.appliedInput().brake, 1.f);  // held there
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bays, Parking,
                         ::testing::Values(ParkCase{"noseIn", kPi, false, false},
                                           ParkCase{"tailIn", 0.f, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Autopilot, ReportsWhyThereIsNoPath) {
    VehicleRig rig([](Scene& s) { bayCourse(s, true); });
    Car& car = rig.spawn({-9.f, 0.f, 8.5f}, 90.f);
    rig.run(0.2f, 0.02f);
    Autopilot pilot(*rig.engine);
    // Either heading is allowed here, so the failure comes from the closed bay and not from the
    // way round.
    pilot.start(car, {{{0.f, 2.5f}, kPi}, true});
    EXPECT_EQ(pilot.status(), Autopilot::Status::NoPath);
    EXPECT_FALSE(pilot.reason().empty());
    EXPECT_TRUE(rig.log.contains("autopilot:"));
    rig.run(1.f, 0.02f);
    EXPECT_NEAR(car.object().position().x, -9.f, 0.01f);  // left alone
}

TEST(Autopilot, SeesTheSolidCollidersThatStandInTheWay) {
    VehicleRig rig([](Scene& s) {
        bayCourse(s, false);
        Object& tilted = s.create("ramp");
        tilted.localPosition = {8.f, 0.5f, 8.f};
        tilted.localRotation = quatFromEuler({20.f, 0.f, 0.f});
        tilted.add<BoxCollider>(Vec3(2.f, 1.f, 2.f));
        Object& sign = s.create("sign");
        // Its underside is at 3.5 m, high enough for the car to pass below.
        sign.localPosition = {6.f, 4.f, 8.f};
        sign.add<BoxCollider>(Vec3(1.f));
    });
    Car& car = rig.spawn({-9.f, 0.f, 8.5f}, 90.f);
    Autopilot pilot(*rig.engine);
    const auto obstacles = pilot.obstaclesFor(car);
    // kerb, two cars, far wall, the ramp; not the ground, the bay, the sign or the car itself.
    ASSERT_EQ(obstacles.size(), 5u);
    // The indices follow the order of creation: 1 is carLeft and 4 is the ramp. Half extents are
    // on the ground plane, so y is half the length along z.
    EXPECT_NEAR(obstacles[1].center.x, -2.6f, 1e-4f);
    EXPECT_NEAR(obstacles[1].halfExtents.x, 0.95f, 1e-4f);
    EXPECT_NEAR(obstacles[1].halfExtents.y, 2.25f, 1e-4f);
    // Tilted by 20 degrees, the box reaches cos 20 + 0.5 sin 20, about 1.11 m, along z instead of
    // 1 m.
    EXPECT_GT(obstacles[4].halfExtents.y, 1.f);  // the tilted box's ground footprint

    const CarShape shape = Autopilot::shapeOf(car.design());
    EXPECT_NEAR(shape.length, car.design().bodySize.z, 1e-5f);
    EXPECT_GT(shape.wheelbase, 2.f);
    EXPECT_NEAR(shape.rearAxleToCentre, 0.5f * shape.wheelbase, 0.01f);
}

TEST(Autopilot, DrivesOnlyThroughTheCarsControls) {
    VehicleRig rig([](Scene& s) { bayCourse(s, false); });
    Car& car = rig.spawn({-9.f, 0.f, 8.5f}, 90.f, true, false, true);  // gate shut
    rig.run(0.2f, 0.02f);
    Autopilot pilot(*rig.engine);
    pilot.start(car, {{{0.f, 2.5f}, kPi}, true});
    rig.run(2.f, 0.02f);
    // The pilot is asking for movement, as the next check shows, yet the car stays put: the pilot
    // does not push the body past the closed gate.
    EXPECT_NEAR(car.object().position().x, -9.f, 0.01f);
    EXPECT_GT(car.virtualInput().throttle + std::abs(car.virtualInput().steer), 0.f);
    pilot.stop();
    EXPECT_EQ(pilot.status(), Autopilot::Status::Idle);
    EXPECT_FLOAT_EQ(car.virtualInput().throttle, 0.f);
}

}  // namespace
}  // namespace lumi::vehicle::testing
