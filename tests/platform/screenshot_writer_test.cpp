/*
 * Tests that queued screenshots stay within a memory cap and reach disk intact, and that format
 * names map to formats. The first test submits more pictures than the cap holds, flushes, then
 * reads the files back.
 */
#include "platform/screenshot_writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/log.hpp"

namespace lumi {
namespace {

namespace fs = std::filesystem;

TEST(ScreenshotWriter, KeepsWithinItsCapAndWritesEveryFileInOrder) {
    Log log;
    log.setQuiet(true);
    const fs::path dir =
        fs::temp_directory_path() / ("lumiroad-writer-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    constexpr int kW = 64, kH = 32;
    // 64 * 32 * 3 = 6144 bytes a picture. The cap of two is 12288, while eight pictures need
    // 49152, so they can't all wait in the queue at once.
    constexpr std::size_t kPicture = kW * kH * 3;
    {
        ScreenshotWriter writer(log, dir, 2 * kPicture);
        for (int n = 0; n < 8; ++n) {
            // Picture n is filled with the byte n, so the first byte of a file tells which picture
            // it holds.
            CapturedPixels p{kW, kH,
                             std::vector<std::uint8_t>(kPicture, static_cast<std::uint8_t>(n))};
            writer.submit(dir / fmt::format("shot_{}.raw", n), ScreenshotFormat::RAW, std::move(p));
            EXPECT_LE(writer.peakQueuedBytes(), 2 * kPicture);
        }
        // The count is read after the flush, once the queued pictures are done.
        writer.flush();
        EXPECT_EQ(writer.written(), 8u);
    }
    for (int n = 0; n < 8; ++n) {
        std::ifstream in(dir / fmt::format("shot_{}.raw", n), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(bytes.size(), kPicture) << n;
        EXPECT_EQ(bytes.front(), static_cast<char>(n));
    }
    fs::remove_all(dir);
}

TEST(ScreenshotWriter, FormatsAreNamedByTheirExtension) {
    struct Case {
        const char* name;
        std::optional<ScreenshotFormat> format;
    };
    // Case doesn't matter, but "jpeg" isn't taken as another spelling of "jpg".
    const Case cases[] = {
        {"png", ScreenshotFormat::PNG}, {"JPG", ScreenshotFormat::JPG},
        {"raw", ScreenshotFormat::RAW}, {"ppm", ScreenshotFormat::PPM},
        {"jpeg", std::nullopt},         {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(screenshotFormatNamed(c.name), c.format) << c.name;
}

}  // namespace
}  // namespace lumi
