#include <gtest/gtest.h>

#include <vector>

#include "engine/random.hpp"
#include "game/level/centerpoint.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

// A swing arm's phase is drawn once, from 5 to 9 s, and every swing keeps to it: over a minute
// the arm changes direction at whole multiples of that one phase.
class SwingArm : public testing::GameFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SwingArm, KeepsThePhaseDrawnAtStart) {
    engine->random().seed(static_cast<std::uint64_t>(GetParam()));
    load("Arm", [](Scene& s) { s.create("Pivot").add<centerpoint>(); });
    frames(1);  // started
    auto& arm = *engine->find("Pivot")->get<centerpoint>();
    const int phase = arm.randomcheck1;
    EXPECT_GE(phase, 5);
    EXPECT_LE(phase, 9);
    const double start = engine->clock().time();
    std::vector<double> flips;
    bool was = arm.onetime;
    while (engine->clock().time() - start < 60.0) {
        frames(1);
        if (arm.onetime != was) flips.push_back(engine->clock().time() - start);
        was = arm.onetime;
    }
    ASSERT_GE(flips.size(), 6u);
    EXPECT_LE(flips.front(), phase + 1.5 / 60.0);
    for (std::size_t i = 1; i < flips.size(); ++i)
        EXPECT_NEAR(flips[i] - flips[i - 1], phase, 1.5 / 60.0) << i;
    EXPECT_EQ(arm.randomcheck1, phase);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SwingArm, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace lumi
