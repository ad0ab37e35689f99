#pragma once

#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "desktop/desktop_host.hpp"
#include "engine/engine.hpp"

namespace lumi::bench {

// An engine drawn off screen at 1280x720 by the desktop's renderer, sound muted, at full quality
// unless another preset is asked for.
struct Desktop {
    Log log;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<desktop::DesktopHost> frontend;

    explicit Desktop(RenderPreset preset = RenderPreset::Full) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        desktop::DesktopOptions options;
        options.offscreen = true;
        options.width = 1280;
        options.height = 720;
        options.renderPreset = preset;
        frontend = desktop::DesktopHost::create(*engine, options, log);
    }
    ~Desktop() { engine->shutdown(); }
    // With `marks`, when the engine's step ended and when the frame was handed to the driver.
    void frame(std::array<std::chrono::steady_clock::time_point, 2>* marks = nullptr) {
        frontend->pumpEvents();
        engine->frame(1.f / 60.f);
        if (marks) (*marks)[0] = std::chrono::steady_clock::now();
        frontend->present();
        if (marks) (*marks)[1] = std::chrono::steady_clock::now();
        glFinish();
    }
};

}  // namespace lumi::bench
