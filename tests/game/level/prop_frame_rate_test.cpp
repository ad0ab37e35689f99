// The moving props keep the speeds they have at 60 frames a second on any screen: after the same
// time at 30, 60 and 144 frames a second each stands where its speed puts it. (The barrier, which
// moves once a car has stopped at its line, has its own in moveup_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include <fmt/format.h>

#include "game/level/TOGGLINGBACKANDFORTH.hpp"
#include "game/level/centerpoint.hpp"
#include "game/level/footballlookat.hpp"
#include "game/level/level_support.hpp"
#include "game/level/maxirotation.hpp"
#include "game/level/rotation_coins.hpp"
#include "game/level/waypointhandle.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

// A whole number of frames at each rate.
constexpr double kSeconds = 7.0 / 6.0;

struct PropCase {
    const char* name;
    std::function<void(Scene&)> build;   // the prop on an object named "Prop"
    std::function<float(Object&)> read;  // where it stands
    // Where it should stand after moving `t` seconds, at `clock` seconds of game time.
    std::function<float(float t, float clock)> expected;
};

void PrintTo(const PropCase& c, std::ostream* os) {
    *os << c.name;
}

float degreesBetween(Vec3 a, Vec3 b) {
    return glm::degrees(
        std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
}

const PropCase kProps[] = {
    // 20 m/s along its 30 m run, out and back, on the game's clock.
    {"Slider", [](Scene& s) { s.create("Prop").add<TOGGLINGBACKANDFORTH>(); },
     [](Object& o) { return o.localPosition.x; },
     [](float, float clock) { return level::pingPong(20.f * clock, 30.f); }},
    // 10 degrees a second, tipping down to 90 and back.
    {"Nodder", [](Scene& s) { s.create("Prop").add<maxirotation>(); },
     [](Object& o) { return degreesBetween(o.up(), kUp); },
     [](float t, float) { return level::pingPong(10.f * t, 90.f); }},
    // A degree a frame at 60: upright after 1.5 s; its 9 s phase keeps it rising meanwhile.
    {"SwingArm", [](Scene& s) { s.create("Prop").add<centerpoint>().randomcheck1 = 9; },
     [](Object& o) { return o.get<centerpoint>()->aa; },
     [](float t, float) { return std::min(90.f, 60.f * t); }},
    // Ten degrees a frame at 60 about its vertical axis.
    {"Coin", [](Scene& s) { s.create("Prop").add<rotation_coins>(); },
     [](Object& o) {
         return std::fmod(glm::degrees(std::atan2(o.forward().x, o.forward().z)) + 360.f, 360.f);
     },
     [](float t, float) { return std::fmod(600.f * t, 360.f); }},
    // Two units a frame at 60 towards a car far off.
    {"Ball",
     [](Scene& s) {
         s.create("Car").tag = "Player";
         s.find("Car")->localPosition = {0.f, 0.f, 500.f};
         s.create("Prop").add<footballlookat>();
     },
     [](Object& o) { return o.position().z; }, [](float t, float) { return 120.f * t; }},
    // 3 m/s towards its far point.
    {"Walker",
     [](Scene& s) {
         auto& w = s.create("Prop").add<waypointhandle>();
         w.waypoint = {{100.f, 0.f, 0.f}};
         w.loop = false;
     },
     [](Object& o) { return o.position().x; }, [](float t, float) { return 3.f * t; }},
};

class PropAtFrameRate : public testing::GameFixture,
                        public ::testing::WithParamInterface<std::tuple<PropCase, float>> {};

TEST_P(PropAtFrameRate, MovesAtItsSpeedOnAnyScreen) {
    const auto& [prop, fps] = GetParam();
    engine->registerScene(prop.name, prop.build);
    engine->loadScene(prop.name);
    engine->runFrames(1, 1.f / fps);  // the scene comes in at the end of this frame
    const double from = engine->clock().time();
    engine->runSeconds(kSeconds, 1.f / fps);
    const auto clock = static_cast<float>(engine->clock().time());
    const auto t = static_cast<float>(engine->clock().time() - from);
    ASSERT_NEAR(t, kSeconds, 1e-3);
    EXPECT_NEAR(prop.read(*engine->find("Prop")), prop.expected(t, clock), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Props, PropAtFrameRate,
                         ::testing::Combine(::testing::ValuesIn(kProps),
                                            ::testing::Values(30.f, 60.f, 144.f)),
                         [](const auto& info) {
                             return fmt::format("{}At{}", std::get<0>(info.param).name,
                                                static_cast<int>(std::get<1>(info.param)));
                         });

}  // namespace
}  // namespace lumi
