/*
 * Writes small textures to PNG and JPEG files in the test temp directory and reads them back. PNG
 * must return the same pixels, while JPEG, being lossy, is compared within a tolerance. The
 * failure tests check that a reason is given and that a refused write neither creates a file nor
 * harms an existing one.
 */
#include "engine/image_io.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace lumi {
namespace {

std::filesystem::path temp(const char* name) {
    return std::filesystem::path(::testing::TempDir()) / name;
}

// Width and height differ, and red follows x while green follows y, so a swapped axis or flipped
// row changes the result. The middle row is half transparent to test alpha: pixel (4, 1) is (1,
// 0.5, 0.5, 0.5).
Texture sample() {
    Texture t(5, 3, colors::kBlack);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            t.setPixel(x, y, Color(x / 4.f, y / 2.f, 0.5f, y == 1 ? 0.5f : 1.f));
    return t;
}

TEST(ImageIo, PngKeepsEveryPixelWithRowZeroOnTop) {
    const Texture t = sample();
    const auto file = temp("lumi_image_io.png");
    std::string why;
    ASSERT_TRUE(writePng(t, file, &why)) << why;
    const auto back = readImage(file, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->rgba, t.rgba);
    // A leftover .part file would mean the write did not clean up after itself.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
}

TEST(ImageIo, JpegIsCloseToTheOriginal) {
    // One flat colour keeps the compression error small enough for the 0.03 tolerance.
    Texture t(16, 16, Color(0.8f, 0.3f, 0.1f, 1.f));
    const auto file = temp("lumi_image_io.jpg");
    ASSERT_TRUE(writeJpeg(t, file, 95));
    const auto back = readImage(file);
    ASSERT_TRUE(back);
    const Color c = back->pixel(8, 8);
    EXPECT_NEAR(c.r, 0.8f, 0.03f);
    EXPECT_NEAR(c.g, 0.3f, 0.03f);
    EXPECT_NEAR(c.b, 0.1f, 0.03f);
}

TEST(ImageIo, FailuresSayWhyAndLeaveNothingBehind) {
    std::string why;
    EXPECT_FALSE(writePng(sample(), "/nonexistent-dir/x.png", &why));
    EXPECT_NE(why.find("/nonexistent-dir/x.png"), std::string::npos) << why;
    EXPECT_FALSE(writePng(Texture{}, temp("lumi_empty.png"), &why));
    EXPECT_NE(why.find("empty"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(temp("lumi_empty.png")));

    const auto junk = temp("lumi_junk.png");
    std::ofstream(junk) << "not an image";
    EXPECT_FALSE(readImage(junk, &why));
    EXPECT_NE(why.find("lumi_junk.png"), std::string::npos) << why;
    EXPECT_FALSE(readImage(temp("lumi_missing.png"), &why));
}

// A failed write keeps the previous file whole.
TEST(ImageIo, AFailedWriteKeepsTheOldFile) {
    const auto file = temp("lumi_keep.png");
    ASSERT_TRUE(writePng(sample(), file));
    const auto before = std::filesystem::file_size(file);
    // An empty texture is refused, which gives a failure while the target file already exists.
    EXPECT_FALSE(writePng(Texture{}, file));
    EXPECT_EQ(std::filesystem::file_size(file), before);
    EXPECT_TRUE(readImage(file));
}

}  // namespace
}  // namespace lumi
