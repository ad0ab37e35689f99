#pragma once

#include <memory>
#include <string>

#include "desktop/options.hpp"
#include "engine/math.hpp"

struct SDL_Window;

namespace lumi {
class Log;
}

namespace lumi::desktop {

// The SDL window and its OpenGL context (3.3 core, or OpenGL ES 3.0 where that is all
// there is). Owns the SDL video subsystem while it lives.
class Window {
public:
    // Null (with one log line saying why) when no window or context can be had.
    static std::unique_ptr<Window> create(const DesktopOptions& options, Log& log);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    bool offscreen() const { return offscreen_; }
    bool gles() const { return gles_; }
    const std::string& videoDriver() const { return driver_; }

    // In pixels; on high-DPI screens larger than the window's size in points. Off screen, the
    // size asked for (the window itself is a pixel: nothing is ever shown in it).
    Vec2 drawableSize() const;
    // Window coordinates (points, as events report them) to drawable pixels.
    Vec2 pixelsPerPoint() const;
    void resize(int width, int height);
    bool fullscreen() const;
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    // The display's refresh rate in Hz; 0 when unknown.
    int refreshRate() const;
    void setSwapInterval(int interval);
    void swap();

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    Vec2 size_{0.f};  // off screen: the frame's size
    bool gles_ = false;
    std::string driver_;
};

}  // namespace lumi::desktop
