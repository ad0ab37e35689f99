#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/service.hpp"

namespace lumi {

class Log;

// The formats a screenshot file is written in; the file's extension is the name in lower case.
enum class ScreenshotFormat { RAW = 0, JPG = 1, PNG = 2, PPM = 3 };
std::string_view screenshotExtension(ScreenshotFormat format);
// "png", "jpg", "raw" or "ppm" (any case); nullopt for anything else.
std::optional<ScreenshotFormat> screenshotFormatNamed(std::string_view name);

// A captured picture: 3 bytes a pixel (R, G, B), rows from the bottom of the picture to the top,
// each row directly after the previous one.
struct CapturedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// What a screenshot file holds: a header (PPM only), then the data.
struct EncodedScreenshot {
    std::string header;
    std::vector<std::uint8_t> data;
};
// "P6\n{width} {height}\n255\n"
std::string ppmHeader(int width, int height);
inline constexpr int kScreenshotJpegQuality = 90;
// Empty data when the encoder fails.
EncodedScreenshot encodeScreenshot(const CapturedPixels& pixels, ScreenshotFormat format);

// Encodes and writes screenshot files on one thread of its own, in the order they were
// submitted, so that a held capture key costs one thread however many frames it takes. The
// pictures waiting are capped in bytes: a submit that would pass the cap waits for room, so
// every captured frame still gets its file. Each file written or failed is one log line
// naming it. When the engine shuts down, and on destruction, it finishes the queue.
class ScreenshotWriter : public Service {
public:
    static constexpr std::size_t kDefaultMaxQueuedBytes = 64u << 20;  // ten 1080p pictures

    ScreenshotWriter(Log& log, std::filesystem::path dataFolder,
                     std::size_t maxQueuedBytes = kDefaultMaxQueuedBytes);
    ~ScreenshotWriter() override;
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // The folder the game keeps its files in; screenshots go to its "screenshots" folder.
    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // Queues `pixels` to be written to `file` (replacing it) as `format`.
    void submit(std::filesystem::path file, ScreenshotFormat format, CapturedPixels pixels);
    // Waits until every file submitted so far has been written or has failed.
    void flush();
    void shutdown() override { flush(); }

    std::size_t written() const;
    std::size_t failed() const;
    // The most picture bytes that ever waited at once.
    std::size_t peakQueuedBytes() const;

private:
    struct Job {
        std::filesystem::path file;
        ScreenshotFormat format;
        CapturedPixels pixels;
    };
    void run();
    void write(const Job& job);

    Log& log_;
    std::filesystem::path dataFolder_;
    std::size_t maxQueuedBytes_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the writer: work or stop
    std::condition_variable changed_;  // submitters and flushers: room or idle
    std::deque<Job> queue_;
    std::size_t queuedBytes_ = 0;
    std::size_t peakQueuedBytes_ = 0;
    std::size_t written_ = 0;
    std::size_t failed_ = 0;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace lumi
