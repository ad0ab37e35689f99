/*
 * Follows a screenshot from a key press or direct call to the bytes on disk. A camera object
 * carries the capture component, a fake renderer supplies a computed picture, and a writer held by
 * the engine stores the file under a temporary folder. Files and log lines are read only after
 * writer->flush(), since a write may still be pending before it. The component remembers its file
 * number between captures, and clearing its folder makes it count the files again.
 */
#include "game/capture/ScreenCapture.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/image_io.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/screenshot_writer.hpp"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;

// Draws a picture that differs in every row and column, so row order and channels show.
class PatternBackend : public RenderBackend {
public:
    void render(Engine&) override {}
    std::shared_ptr<Texture> renderToTexture(Engine&, Camera&, int w, int h) override {
        ++draws;
        auto t = std::make_shared<Texture>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows lie from the top down in memory, four bytes to a pixel. The cast comes
                // first so that the whole index is computed in size_t rather than int.
                std::uint8_t* p = &t->rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                // Red runs from 0 at the left to 255 at the right, and green does the same from
                // top to bottom. With w = 1920, x = 1919 gives 255 and x = 960 gives 127. The
                // max() avoids a division by zero when a side is one pixel long.
                p[0] = static_cast<std::uint8_t>(x * 255 / std::max(w - 1, 1));
                p[1] = static_cast<std::uint8_t>(y * 255 / std::max(h - 1, 1));
                // Blue stays within 128 to 134 and repeats along the diagonals, so it can't be
                // mistaken for a channel that is empty or full.
                p[2] = static_cast<std::uint8_t>(128 + (x + y) % 7);
                p[3] = 255;
            }
        return t;
    }
    std::shared_ptr<Texture> captureFrame(Engine&) override { return nullptr; }
    int draws = 0;
};

std::vector<std::uint8_t> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScreenCaptureTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The process id keeps test programs running side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("lumiroad-capture-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The engine owns the writer, and the pointer is kept for flush() and failed(). While
        // capture->folder is empty the files go to the screenshots folder under dir, which shots()
        // returns.
        writer = &engine->addService(std::make_unique<ScreenshotWriter>(log, dir));
        engine->setRenderer(&backend);
        load("Capture", [this](Scene& s) {
            Object& cam = s.create("Camera");
            cam.add<Camera>();
            capture = &cam.add<ScreenCapture>();
            Object& ui = s.create("Interface");
            capture->hideSceneObject = &ui;
        });
    }
    void TearDown() override {
        // Pending writes must end before the folder is removed, or they could fail or bring files
        // back.
        writer->flush();
        // The backend is a member of this class and is destroyed before the base fixture, so the
        // engine has to let go of it here.
        engine->setRenderer(nullptr);
        ::chmod(dir.c_str(), 0755);
        fs::remove_all(dir);
    }
    // Press and release get a frame each, so the key is down for exactly one frame and one capture
    // results.
    void tap(Key k) {
        engine->input().queueKey(k, true);
        frames(1);
        engine->input().queueKey(k, false);
        frames(1);
    }
    fs::path shots() const { return dir / "screenshots"; }
    int logged(std::string_view fragment) const {
        int n = 0;
        // Each comparison adds 0 or 1, so a line counts once however often it holds the fragment.
        // Tests call clearRecent() first when earlier lines must not count.
        for (const auto& l : log.recent()) n += l.find(fragment) != std::string::npos;
        return n;
    }

    fs::path dir;
    PatternBackend backend;
    ScreenshotWriter* writer = nullptr;  // the engine's
    ScreenCapture* capture = nullptr;
};

TEST_F(ScreenCaptureTest, RawAndPpmHoldTheHeaderThenRowsFromTheBottomUp) {
    struct Case {
        ScreenshotFormat format;
        const char* file;
        std::string header;
    };
    const Case cases[] = {
        {ScreenshotFormat::PPM, "screen_1920x1080_0.ppm", "P6\n1920 1080\n255\n"},
        {ScreenshotFormat::RAW, "screen_1920x1080_0.raw", ""},
    };
    constexpr std::size_t kRow = 1920 * 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        capture->format = c.format;
        capture->folder.clear();  // counted afresh for this format
        tap(Key::K);
        writer->flush();
        const auto bytes = readAll(shots() / c.file);
        // An assertion, because the pointers below rely on the size. The PPM has 17 + 6,220,800
        // bytes, three to a pixel with no alpha.
        ASSERT_EQ(bytes.size(), c.header.size() + 1920u * 1080u * 3u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + c.header.size()), c.header);
        // The first row written is the picture's bottom row (green 255), the last its top.
        const std::uint8_t* first = bytes.data() + c.header.size();
        const std::uint8_t* last = bytes.data() + bytes.size() - kRow;
        EXPECT_EQ(first[1], 255);
        EXPECT_EQ(last[1], 0);
        // Byte 3 * 1919 = 5757 is the red of the last pixel in the row.
        EXPECT_EQ(first[3 * 1919], 255);  // red grows along the row
        EXPECT_EQ(first[0], 0);
    }
    EXPECT_EQ(logged("Wrote screenshot"), 2);
    EXPECT_EQ(cases[0].header.size(), 17u);
}

TEST_F(ScreenCaptureTest, NumberingContinuesAfterFilesOfTheSameSizeAndExtension) {
    fs::create_directories(shots() / "screen_1920x1080_7.png");  // a folder, not a file
    // The next number is the count of matching files, not the highest number plus one: the single
    // JPEG is numbered 9, yet the next JPEG gets 1.
    for (const char* name : {"screen_1920x1080_0.png", "screen_1920x1080_1.png",
                             "screen_1920x1080_9.jpg", "screen_1280x720_3.png", "notes.png"})
        std::ofstream(shots() / name) << "x";
    struct Case {
        ScreenshotFormat format;
        const char* expected;
    };
    const Case cases[] = {
        {ScreenshotFormat::PNG, "screen_1920x1080_2.png"},  // two PNGs of this size
        {ScreenshotFormat::JPG, "screen_1920x1080_1.jpg"},  // one JPEG
        {ScreenshotFormat::PPM, "screen_1920x1080_0.ppm"},  // none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        capture->folder.clear();  // counted afresh for this format
        capture->format = c.format;
        EXPECT_EQ(fs::path(capture->uniqueFilename(1920, 1080)).filename(), c.expected);
    }
}

TEST_F(ScreenCaptureTest, HoldingVForThreeFramesWritesThreeNumberedFiles) {
    capture->format = ScreenshotFormat::RAW;
    capture->captureWidth = 32;
    capture->captureHeight = 16;
    // V captures on every frame it is held, unlike one tap of K. The two frames after the release
    // would show a capture too many as a fourth draw.
    engine->input().queueKey(Key::V, true);
    frames(3);
    engine->input().queueKey(Key::V, false);
    frames(2);
    writer->flush();
    EXPECT_EQ(backend.draws, 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(fs::exists(shots() / fmt::format("screen_32x16_{}.raw", n))) << n;
    EXPECT_FALSE(fs::exists(shots() / "screen_32x16_3.raw"));
    // The interface is back once the captures are done.
    EXPECT_TRUE(engine->find("Interface")->shown());
}

TEST_F(ScreenCaptureTest, PngDecodesToTheCapturedFrameAndJpegCloseToIt) {
    capture->captureWidth = 96;
    capture->captureHeight = 64;
    Camera camera;
    // The pattern depends on the size alone, so this picture equals the one the capture will draw,
    // whichever camera is passed.
    const auto drawn = backend.renderToTexture(*engine, camera, 96, 64);
    struct Case {
        ScreenshotFormat format;
        const char* file;
        double meanError;  // per channel, 0..255
    };
    const Case cases[] = {
        {ScreenshotFormat::PNG, "screen_96x64_0.png", 0.0},
        {ScreenshotFormat::JPG, "screen_96x64_0.jpg", 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        capture->format = c.format;
        capture->CaptureScreenshot();
        frames(1);
        writer->flush();
        const auto decoded = readImage(shots() / c.file);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->width, 96);
        ASSERT_EQ(decoded->height, 64);
        double error = 0;
        // Every fourth byte is alpha and is left out, so the sum covers 96 * 64 * 3 = 18,432
        // values. PNG has to match exactly, while JPEG, which loses detail, may differ by 4 on
        // average.
        for (std::size_t i = 0; i < decoded->rgba.size(); ++i)
            if (i % 4 != 3) error += std::abs(int(decoded->rgba[i]) - int(drawn->rgba[i]));
        error /= 96.0 * 64.0 * 3.0;
        EXPECT_LE(error, c.meanError);
        capture->folder.clear();
    }
}

TEST_F(ScreenCaptureTest, AFullDiskOrAReadOnlyFolderCostsOneLogLine) {
    capture->format = ScreenshotFormat::PPM;
    capture->captureWidth = 64;
    capture->captureHeight = 64;
    // Read-only: root writes through permission bits, but nobody creates files in sysfs.
    fs::create_directories(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0555);
    const std::string locked = ::geteuid() == 0 ? "/sys" : (dir / "locked").string();
    capture->folder = locked;
    log.clearRecent();
    tap(Key::K);
    writer->flush();
    EXPECT_EQ(logged("cannot write " + locked + "/screen_64x64_0.ppm"), 1);
    EXPECT_EQ(logged("Wrote screenshot"), 0);

    // Full: a file may grow to 1000 bytes only (writes past that fail as on a full disk).
    capture->folder = dir.string();
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the oversized write
    // returns an error that the writer can report.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. Keeping the hard one lets the old value be restored without
    // privileges.
    rlimit small = before;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    log.clearRecent();
    tap(Key::K);
    // The flush has to come before the limit is lifted, or the pending write could still succeed.
    writer->flush();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, previous);
    // The failed capture used up number 0, and giving another folder without clearing it first
    // doesn't restart the count, so this one is number 1.
    EXPECT_EQ(logged("cannot write " + (dir / "screen_64x64_1.ppm").string()), 1);
    EXPECT_FALSE(fs::exists(dir / "screen_64x64_1.ppm")) << "no half file is left";

    // The game goes on: the next capture is written under the next number.
    log.clearRecent();
    tap(Key::K);
    writer->flush();
    // The header "P6", "64 64", "255" takes 13 bytes with its line breaks, and the pixels take
    // 12,288.
    EXPECT_EQ(fs::file_size(dir / "screen_64x64_2.ppm"), 13u + 64u * 64u * 3u);
    EXPECT_EQ(logged("Wrote screenshot"), 1);
    EXPECT_EQ(writer->failed(), 2u);
}

}  // namespace
}  // namespace lumi::testing
