#pragma once

#include <string>

#include "platform/render_preset.hpp"

namespace lumi::desktop {

struct DesktopOptions {
    bool offscreen =
        false;  // no visible window: SDL's offscreen driver (EGL), for CI and screenshots
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool gles = false;  // OpenGL ES 3.0 only, as on a phone (the shaders are written for both)
    std::string title = "Lumiroad";
    RenderPreset renderPreset = RenderPreset::Auto;  // settings.json's "render.preset"
};

}  // namespace lumi::desktop
