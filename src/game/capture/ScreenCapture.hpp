#pragma once

#include <string>

#include "engine/math.hpp"
#include "engine/script.hpp"
#include "platform/screenshot_writer.hpp"

namespace lumi {

class Text;

// Takes screenshots of the camera on its object: "k" takes one, "v" held takes one every
// frame, `CaptureScreenshot` takes one at the next frame (for a control). Each is drawn off
// screen at `captureWidth` × `captureHeight` whatever the window's size, and handed to the
// screenshot writer, which encodes it and writes the next numbered file
// ("{folder}/screen_{w}x{h}_{n}.{ext}"). A single capture flashes `flash` and names its
// file on `toast`; a held sequence only keeps the toast up to date.
class ScreenCapture : public Cloneable<ScreenCapture, Script> {
public:
    using Format = ScreenshotFormat;

    int captureWidth = 1920;
    int captureHeight = 1080;
    Ref<Object> hideSceneObject;  // hidden while a capture is drawn, if set
    bool optimizeForManyScreenshots = true;
    Format format = Format::PPM;
    // Empty: the data folder's "screenshots", created and counted at the first capture.
    std::string folder;
    Vec4 rect{0.f};  // x, y, width, height read back; fixed when the buffers are made
    bool buffersMade = false;
    int counter = 0;  // number of the next file
    bool captureScreenshot = false;
    bool captureVideo = false;

    Object* flash = nullptr;    // a white image over everything, faded out after a capture
    Object* toast = nullptr;    // shown for a while after a capture
    Text* toastText = nullptr;  // on the toast: which file was saved
    static constexpr float kFlashSeconds = 0.25f;
    static constexpr float kToastSeconds = 2.5f;
    float flashLeft = 0.f;
    float toastLeft = 0.f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void CaptureScreenshot() { captureScreenshot = true; }
    std::string uniqueFilename(int width, int height);

protected:
    void frame() override;

private:
    void capture(bool single);
    void fadeFeedback();
};

}  // namespace lumi
