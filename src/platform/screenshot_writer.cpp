/*
 * Encodes captured pictures and writes them to disk on one background thread. submit() moves a job
 * into a queue bounded by bytes and blocks while it is too full; run() takes jobs in order and has
 * write() encode and save each one. mutex_ guards the queue, the flags and the counters. wake_
 * tells the thread of work or of stopping, and changed_ tells waiting submit() and flush() calls
 * that a job is done.
 */
#include "platform/screenshot_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/image_io.hpp"
#include "engine/log.hpp"

namespace lumi {

std::string_view screenshotExtension(ScreenshotFormat format) {
    switch (format) {
        case ScreenshotFormat::RAW:
            return "raw";
        case ScreenshotFormat::JPG:
            return "jpg";
        case ScreenshotFormat::PNG:
            return "png";
        case ScreenshotFormat::PPM:
            return "ppm";
    }
    return "raw";
}

std::optional<ScreenshotFormat> screenshotFormatNamed(std::string_view name) {
    std::string lower(name);
    // Folds ASCII letters only, so the result does not hang on the locale as tolower's would.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (auto f : {ScreenshotFormat::RAW, ScreenshotFormat::JPG, ScreenshotFormat::PNG,
                   ScreenshotFormat::PPM})
        if (lower == screenshotExtension(f)) return f;
    return std::nullopt;
}

std::string ppmHeader(int width, int height) {
    return fmt::format("P6\n{} {}\n255\n", width, height);
}

EncodedScreenshot encodeScreenshot(const CapturedPixels& p, ScreenshotFormat format) {
    EncodedScreenshot out;
    // The clamp keeps a negative width from turning into a huge number in the cast.
    const std::size_t stride = static_cast<std::size_t>(std::max(p.width, 0)) * 3;
    // Rows are packed without padding, so a 4 by 2 picture must hold exactly 24 bytes. Anything
    // else returns empty data, which write() counts as a failure.
    if (p.width <= 0 || p.height <= 0 ||
        p.rgb.size() != stride * static_cast<std::size_t>(p.height))
        return out;
    switch (format) {
        case ScreenshotFormat::PPM:
            out.header = ppmHeader(p.width, p.height);
            out.data = p.rgb;
            break;
        case ScreenshotFormat::RAW:
            out.data = p.rgb;
            break;
        case ScreenshotFormat::PNG:
        case ScreenshotFormat::JPG: {
            // The encoders take rows top first.
            std::vector<std::uint8_t> top(p.rgb.size());
            // Turns the rows over: at height 3, output rows 0, 1, 2 come from captured rows 2, 1,
            // 0.
            for (int y = 0; y < p.height; ++y)
                std::copy_n(p.rgb.data() + static_cast<std::size_t>(p.height - 1 - y) * stride,
                            stride, top.data() + static_cast<std::size_t>(y) * stride);
            out.data = format == ScreenshotFormat::PNG
                           ? encodePng(top.data(), p.width, p.height, 3, static_cast<int>(stride))
                           : encodeJpeg(top.data(), p.width, p.height, 3, kScreenshotJpegQuality);
            break;
        }
    }
    return out;
}

ScreenshotWriter::ScreenshotWriter(Log& log, std::filesystem::path dataFolder,
                                   std::size_t maxQueuedBytes)
    : log_(log), dataFolder_(std::move(dataFolder)), maxQueuedBytes_(maxQueuedBytes) {}

ScreenshotWriter::~ScreenshotWriter() {
    {
        // Set under the lock, so the thread can't miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Waits for the pictures still queued to be written. Without any submit() there is no thread
    // to join.
    if (thread_.joinable()) thread_.join();
}

void ScreenshotWriter::submit(std::filesystem::path file, ScreenshotFormat format,
                              CapturedPixels pixels) {
    const std::size_t bytes = pixels.rgb.size();
    std::unique_lock lock(mutex_);
    // The thread starts with the first picture; it blocks on the mutex held here until this call
    // waits or unlocks.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    // An empty queue always takes the next picture, however large.
    changed_.wait(lock, [&] { return queue_.empty() || queuedBytes_ + bytes <= maxQueuedBytes_; });
    queue_.push_back({std::move(file), format, std::move(pixels)});
    queuedBytes_ += bytes;
    // This can exceed the limit, because a job being written still counts although the queue is
    // empty. With a limit of 100, 80 being written and 50 submitted, it reaches 130.
    peakQueuedBytes_ = std::max(peakQueuedBytes_, queuedBytes_);
    lock.unlock();
    wake_.notify_one();
}

void ScreenshotWriter::flush() {
    std::unique_lock lock(mutex_);
    // Both tests are needed: the queue is already empty while the last job is being written.
    changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

std::size_t ScreenshotWriter::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::size_t ScreenshotWriter::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::size_t ScreenshotWriter::peakQueuedBytes() const {
    std::lock_guard lock(mutex_);
    return peakQueuedBytes_;
}

void ScreenshotWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing is left to write
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        // Runs unlocked so that submit() can queue meanwhile, and because write() takes the same
        // mutex for its counters.
        write(job);
        lock.lock();
        queuedBytes_ -= job.pixels.rgb.size();
        busy_ = false;
        // Wakes all waiters, since flush() and submit() wait on this for different conditions.
        changed_.notify_all();
    }
}

void ScreenshotWriter::write(const Job& job) {
    const EncodedScreenshot shot = encodeScreenshot(job.pixels, job.format);
    const std::string name = job.file.string();
    std::string problem;
    if (shot.data.empty()) {
        problem = "the picture could not be encoded";
    } else if (std::FILE* f = std::fopen(name.c_str(), "wb"); !f) {
        problem = std::strerror(errno);
    } else {
        errno = 0;
        bool ok = std::fwrite(shot.header.data(), 1, shot.header.size(), f) == shot.header.size() &&
                  std::fwrite(shot.data.data(), 1, shot.data.size(), f) == shot.data.size() &&
                  std::fflush(f) == 0;
        // Saved before fclose, which may change errno; the reset above means a nonzero value here
        // came from the writes or the flush.
        const int err = errno;
        // fclose stands first so that the file is closed even after a failed write; its own
        // failure counts too.
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            problem = std::strerror(err != 0 ? err : errno);
            // No half picture under a name that looks whole.
            std::error_code ignored;
            // The error_code form does not throw on a failed removal, which would otherwise escape
            // the thread.
            std::filesystem::remove(job.file, ignored);
        }
    }
    {
        // Counted before run() clears busy_, so after flush() the totals include each finished
        // job.
        std::lock_guard lock(mutex_);
        ++(problem.empty() ? written_ : failed_);
    }
    if (problem.empty()) {
        log_.info("Wrote screenshot {} of size {}", name, shot.data.size());
    } else {
        log_.info("screenshot: cannot write {}: {}", name, problem);
    }
}

}  // namespace lumi
