/*
 * Renders this object's camera to a picture and hands it to the screenshot writer, once for a K
 * press or request and every frame while V is held. frame() gathers the requests and calls
 * capture(), which renders, reorders the pixels, takes a numbered name and starts the on-screen
 * feedback. The picture size and the folder with its counter are kept between captures.
 */
#include "game/capture/ScreenCapture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

namespace fs = std::filesystem;

const OpTable& ScreenCapture::table() {
    static const OpTable t("ScreenCapture",
                           {
                               op("CaptureScreenshot", &ScreenCapture::CaptureScreenshot),
                           });
    return t;
}

void ScreenCapture::frame() {
    fadeFeedback();
    // The flag may already be set when the frame begins; the "or" keeps that request alive when K
    // is not pressed.
    captureScreenshot = captureScreenshot || input().keyDown(Key::K);
    captureVideo = input().key(Key::V);
    if (!captureScreenshot && !captureVideo) return;
    // With V held as well, the K press merges into that frame's capture and brings no flash.
    const bool single = captureScreenshot && !captureVideo;
    // Cleared before capturing, so a request is used up even if capture() returns early.
    captureScreenshot = false;
    capture(single);
}

void ScreenCapture::capture(bool single) {
    Camera* camera = object().get<Camera>();
    ScreenshotWriter* writer = engine().service<ScreenshotWriter>();
    if (!camera || !writer) {
        log().info("ScreenCapture: no {} to capture with", !camera ? "camera" : "writer");
        return;
    }
    // Hidden only after the early return above, so a failed check cannot leave it hidden; it is
    // shown again after the picture is submitted.
    level::show(hideSceneObject, false);
    if (!buffersMade) {
        // A width or height of zero or less becomes 1. While buffersMade stays true, later changes
        // to captureWidth and captureHeight have no effect.
        rect = Vec4(0.f, 0.f, static_cast<float>(std::max(captureWidth, 1)),
                    static_cast<float>(std::max(captureHeight, 1)));
        buffersMade = true;
    }
    const int width = static_cast<int>(rect.z);
    const int height = static_cast<int>(rect.w);
    const auto picture = engine().renderToTexture(*camera, width, height);

    // RGBA rows top first into RGB rows bottom first, the order the files keep.
    CapturedPixels pixels;
    pixels.width = width;
    pixels.height = height;
    // The cast comes first so the product is computed in size_t, not int. resize fills with zeros,
    // so the picture is black if the render below gives none of the right size.
    pixels.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    if (picture && picture->width == width && picture->height == height) {
        const std::uint8_t* src = picture->rgba.data();
        for (int y = 0; y < height; ++y) {
            // For a 4x3 picture, row 0 goes to byte 2 * 4 * 3 = 24 and row 2 to byte 0.
            std::uint8_t* dst =
                pixels.rgb.data() + static_cast<std::size_t>(height - 1 - y) * width * 3;
            const std::uint8_t* row = src + static_cast<std::size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                dst[3 * x] = row[4 * x];
                dst[3 * x + 1] = row[4 * x + 1];
                dst[3 * x + 2] = row[4 * x + 2];
            }
        }
    }
    const std::string file = uniqueFilename(width, height);
    writer->submit(file, format, std::move(pixels));
    level::show(hideSceneObject, true);
    if (!optimizeForManyScreenshots) buffersMade = false;

    if (single && flash) {
        flashLeft = kFlashSeconds;
        flash->setShown(true);
    }
    if (toast) {
        toastLeft = kToastSeconds;
        level::setText(toastText, "Saved " + fs::path(file).filename().string());
        toast->setShown(true);
    }
    // Run again so a new flash starts at its full 0.8 alpha now, not at whatever the last fade
    // left.
    fadeFeedback();
}

// Real time, not game time: a capture taken on the pause panel still flashes and fades.
void ScreenCapture::fadeFeedback() {
    const float dt = clock().unscaledDeltaTime();
    if (flash && flash->shown()) {
        // Alpha falls in step with the time left: with half of kFlashSeconds to go it is 0.5 * 0.8
        // = 0.4.
        if (auto* img = flash->get<Image>())
            img->color.a = std::clamp(flashLeft / kFlashSeconds, 0.f, 1.f) * 0.8f;
        flashLeft -= dt;
        if (flashLeft <= 0.f) flash->setShown(false);
    }
    if (toast && toast->shown()) {
        toastLeft -= dt;
        if (toastLeft <= 0.f) toast->setShown(false);
    }
}

std::string ScreenCapture::uniqueFilename(int width, int height) {
    const std::string_view ext = screenshotExtension(format);
    // An empty folder marks the first call; the directory is made and scanned just then, and later
    // names only count on from there.
    if (folder.empty()) {
        const ScreenshotWriter* writer = engine().service<ScreenshotWriter>();
        const fs::path dir = (writer ? writer->dataFolder() : fs::path(".")) / "screenshots";
        folder = dir.string();
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) log().info("ScreenCapture: cannot create {}: {}", folder, ec.message());
        // Files named like "screen_{w}x{h}*.{ext}" directly in the folder.
        const std::string prefix = fmt::format("screen_{}x{}", width, height);
        const std::string suffix = fmt::format(".{}", ext);
        counter = 0;
        // The error_code forms do not throw; a folder that cannot be opened ends the loop with the
        // counter at 0.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string name = it->path().filename().string();
            // The length test keeps the prefix and suffix from matching the same characters.
            if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
                name.ends_with(suffix))
                ++counter;
        }
    }
    // The count of files found is the next number: with three matches, numbered 0 to 2, the new
    // file ends in _3.
    std::string name = fmt::format("{}/screen_{}x{}_{}.{}", folder, width, height, counter, ext);
    ++counter;
    return name;
}

}  // namespace lumi
