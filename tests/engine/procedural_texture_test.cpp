#include "engine/procedural_texture.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace lumi {
namespace {

float difference(Color a, Color b) {
    const Color d = glm::abs(a - b);
    return d.r + d.g + d.b + d.a;
}

// Tiling patterns join without a seam: across the wrap, neighbours differ no more than
// neighbours inside do.
TEST(ProceduralTexture, RepeatingPatternsTileWithoutSeams) {
    const std::pair<const char*, std::function<std::shared_ptr<Texture>()>> cases[] = {
        {"asphalt", [] { return textures::asphalt(128, 3); }},
        {"grass", [] { return textures::grass(128, 3); }},
        {"concrete", [] { return textures::concrete(128, 3); }},
        {"stripes",
         [] { return textures::diagonalStripes(128, colors::kWhite, colors::kBlack, 4); }},
    };
    for (const auto& [name, make] : cases) {
        const auto t = make();
        ASSERT_TRUE(t->repeat) << name;
        float inside = 0.f, seam = 0.f;
        for (int y = 0; y < t->height; ++y) {
            inside += difference(t->pixel(t->width / 2, y), t->pixel(t->width / 2 + 1, y));
            seam += difference(t->pixel(t->width - 1, y), t->pixel(0, y));
        }
        EXPECT_LT(seam, inside * 1.6f + 1.f) << name;
    }
}

TEST(ProceduralTexture, SameArgumentsSamePixels) {
    EXPECT_EQ(textures::asphalt(64, 9)->rgba, textures::asphalt(64, 9)->rgba);
    EXPECT_NE(textures::asphalt(64, 9)->rgba, textures::asphalt(64, 10)->rgba);
}

TEST(ProceduralTexture, BayMarkingOutlinesThreeSidesAndLeavesTheInsideClear) {
    const Color paint{1.f, 0.8f, 0.1f, 1.f};
    const auto t = textures::bayMarking(100, 200, paint, 0.1f);
    EXPECT_EQ(t->width, 100);
    EXPECT_EQ(t->height, 200);
    EXPECT_FALSE(t->repeat);
    EXPECT_GT(t->pixel(4, 100).a, 0.8f);   // left line
    EXPECT_GT(t->pixel(95, 100).a, 0.8f);  // right line
    EXPECT_GT(t->pixel(50, 4).a, 0.8f);    // far line, at the top
    EXPECT_EQ(t->pixel(50, 196).a, 0.f);   // the near side is open
    EXPECT_EQ(t->pixel(50, 100).a, 0.f);
    // Clear texels keep the paint's colour, so filtering never darkens the edges.
    EXPECT_NEAR(t->pixel(50, 100).r, paint.r, 0.01f);
    EXPECT_NEAR(t->pixel(50, 100).g, paint.g, 0.01f);
}

TEST(ProceduralTexture, DecalsAreShapesOnClear) {
    const auto arrow = textures::arrowDecal(64);
    EXPECT_GT(arrow->pixel(32, 10).a, 0.9f);  // the head, near the top
    EXPECT_GT(arrow->pixel(32, 50).a, 0.9f);  // the shaft
    EXPECT_EQ(arrow->pixel(5, 50).a, 0.f);    // beside the shaft
    EXPECT_EQ(arrow->pixel(10, 4).a, 0.f);    // beside the tip
    const auto target = textures::targetDecal(64);
    EXPECT_GT(target->pixel(32, 32).a, 0.9f);  // the dot
    EXPECT_EQ(target->pixel(32, 18).a, 0.f);   // between dot and ring
    EXPECT_GT(target->pixel(32, 6).a, 0.9f);   // the ring
}

TEST(ProceduralTexture, FlagsAndCheckersUseTheirColours) {
    const Color red{1.f, 0.f, 0.f, 1.f}, blue{0.f, 0.f, 1.f, 1.f};
    const auto bands = textures::flag(30, 30, {red, colors::kWhite, blue});
    EXPECT_EQ(bands->pixel(15, 2), red);
    EXPECT_EQ(bands->pixel(15, 15), colors::kWhite);
    EXPECT_EQ(bands->pixel(15, 28), blue);
    const auto columns = textures::flag(30, 30, {red, blue}, true);
    EXPECT_EQ(columns->pixel(2, 15), red);
    EXPECT_EQ(columns->pixel(28, 15), blue);
    const auto board = textures::checker(8, 2, red, blue);
    EXPECT_EQ(board->pixel(1, 1), red);
    EXPECT_EQ(board->pixel(6, 1), blue);
    EXPECT_EQ(board->pixel(6, 6), red);
}

}  // namespace
}  // namespace lumi
