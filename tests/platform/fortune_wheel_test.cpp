#include "platform/fortune_wheel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/support/engine_fixture.hpp"

namespace lumi {
namespace {

using test::kDt;

TEST(FortuneWheelOdds, ADrawPicksBySharesOfTheWeights) {
    struct Case {
        std::vector<int> weights;
        float u;
        int sector;
    };
    const Case cases[] = {
        {{1, 0, 3}, 0.f, 0},      {{1, 0, 3}, 0.2499f, 0},
        {{1, 0, 3}, 0.25f, 2},  // sector 1 weighs nothing: never picked
        {{1, 0, 3}, 0.999f, 2},   {{1, 0, 3}, 1.f, 2},
        {{0, 5, -2, 5}, 0.5f, 3},  // a negative weight counts as none
        {{0, 0}, 0.5f, -1},       {{}, 0.5f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FortuneWheel::pick(c.weights, c.u), c.sector) << "u = " << c.u;
}

TEST(FortuneWheelGeometry, ThePointerReadsTheSectorOfTheDiscUnderIt) {
    struct Case {
        float clockwise;  // the disc's turn
        int count;
        int sector;
    };
    const Case cases[] = {
        {0.f, 12, 0},   // sector 0 starts at 12 o'clock
        {1.f, 12, 11},  // turned clockwise, the last sector comes under the pointer
        {359.f, 12, 0}, {330.f, 12, 1},        {329.f, 12, 1}, {331.f, 12, 0},
        {-30.f, 4, 0},  {720.f + 100.f, 4, 2}, {10.f, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FortuneWheel::sectorAt(c.clockwise, c.count), c.sector) << c.clockwise;
}

class FortuneWheelSpin : public test::EngineTest {
protected:
    // A wheel of `weights.size()` sectors; each sector's hit event records its index.
    void makeWheel(const std::vector<int>& weights, float spinSeconds = 0.5f) {
        load("Wheel", [&, weights, spinSeconds](Scene& s) {
            Object& canvas = s.create("Canvas");
            canvas.add<Canvas>();
            Object& root = canvas.addChild("Wheel");
            root.add<UiRect>(UiRect(Vec2(0.5f), Vec2(0.f), Vec2(600.f)));
            Object& disc = root.addChild("Disc");
            disc.add<UiRect>(UiRect::stretch());
            recorder = &probe(root, "hits");
            wheel = &root.add<FortuneWheel>();
            for (std::size_t i = 0; i < weights.size(); ++i) {
                WheelSector sector;
                sector.label = std::to_string(i);
                sector.weight = weights[i];
                sector.onHit.bind(*recorder, "setInt", static_cast<int>(i));
                wheel->sectors.push_back(std::move(sector));
            }
            wheel->spinSeconds = spinSeconds;
            wheel->build(disc, 300.f, 40.f);
        });
    }
    // Spins and steps until the wheel stops; the frames it took.
    int spinToStop() {
        wheel->spin();
        int n = 0;
        while (wheel->spinning() && n < 100000) {
            frames(1);
            ++n;
        }
        return n;
    }
    // The sector whose drawn wedge covers 12 o'clock, from the wedges' own turns: each wedge
    // is filled clockwise from its own 12 o'clock over its share of the disc.
    int wedgeUnderPointer() {
        Object& disc = *wheel->disc;
        const std::size_t n = wheel->sectors.size();
        const float span = 360.f / static_cast<float>(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Quat turn = disc.localRotation * disc.child(i)->localRotation;
            const Vec3 x = turn * kRight;
            const float clockwise = -glm::degrees(std::atan2(x.y, x.x));
            float pointer = std::fmod(-clockwise, 360.f);
            if (pointer < 0.f) pointer += 360.f;
            if (pointer < span) return static_cast<int>(i);
        }
        return -1;
    }

    test::Probe* recorder = nullptr;
    FortuneWheel* wheel = nullptr;
};

// Whatever sector the wheel lands on, the event that fires is the one of the wedge drawn
// under the pointer, and the disc stays where it stopped.
TEST_F(FortuneWheelSpin, TheSectorShownUnderThePointerIsTheOnePaid) {
    makeWheel(std::vector<int>(12, 1));
    for (int spin = 0; spin < 30; ++spin) {
        const int before = recorder->count("int");
        spinToStop();
        ASSERT_EQ(recorder->count("int"), before + 1);
        EXPECT_EQ(recorder->lastInt, wedgeUnderPointer()) << "spin " << spin;
        EXPECT_EQ(wheel->lastHit(), recorder->lastInt);
        const float stopped = wheel->discAngle();
        frames(10);
        EXPECT_FLOAT_EQ(wheel->discAngle(), stopped);
    }
}

TEST_F(FortuneWheelSpin, TheOddsAreTheSectorsWeights) {
    makeWheel({1, 0, 3, 0}, 0.05f);
    std::map<int, int> hits;
    for (int spin = 0; spin < 400; ++spin) {
        spinToStop();
        ++hits[recorder->lastInt];
    }
    EXPECT_EQ(hits.count(1), 0u);
    EXPECT_EQ(hits.count(3), 0u);
    // 1 : 3, within what 400 seeded draws can stray.
    EXPECT_NEAR(static_cast<double>(hits[2]) / 400.0, 0.75, 0.07);
}

TEST_F(FortuneWheelSpin, ASpinEasesOutOverItsTimeAndASecondOneWhileItRunsIsRefused) {
    makeWheel(std::vector<int>(8, 1), 3.f);
    wheel->spin();
    std::vector<float> turned{wheel->discAngle()};
    float total = 0.f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        if (i == 30) wheel->spin();  // ignored: the running spin keeps its target and its end
        float step = wheel->discAngle() - turned.back();
        if (step < 0.f) step += 360.f;
        total += step;
        turned.push_back(wheel->discAngle());
    }
    EXPECT_GT(total, 360.f);  // fast at first: more than a turn in its first second
    int n = 60;
    float lastStep = 0.f;
    while (wheel->spinning()) {
        const float before = wheel->discAngle();
        frames(1);
        ++n;
        lastStep = std::fmod(wheel->discAngle() - before + 360.f, 360.f);
    }
    EXPECT_NEAR(n, 3.f / kDt, 2.f);  // it ends when its time is up, not later for the 2nd press
    EXPECT_LT(lastStep, 0.1f);       // and comes to rest gently
    EXPECT_EQ(recorder->count("int"), 1);
}

}  // namespace
}  // namespace lumi
