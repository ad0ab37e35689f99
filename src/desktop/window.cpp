/*
 * Opens an SDL window with a current OpenGL context by trying each video driver in turn and, on
 * each driver, each context profile until one pair works. tryDriver does one driver's attempt and
 * cleans up after itself on failure, so the next one starts from nothing; Window::create picks the
 * drivers, gathers the failure reasons and fills in the Window. Off screen, the real window is a
 * single pixel and size_ stands in for its size, so the size queries and resize branch on
 * offscreen_ before they reach SDL.
 */
#include "desktop/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <vector>

#include "engine/log.hpp"

namespace lumi::desktop {

namespace {

struct Profile {
    bool gles;
    int major, minor;
};
// Tried in this order: desktop 3.3 core first, then ES 3.0. With options.gles set the first entry
// is skipped, leaving ES alone.
constexpr Profile kProfiles[] = {{false, 3, 3}, {true, 3, 0}};

// One attempt on one video driver; leaves the subsystem down when it fails.
bool tryDriver(const char* driver, const DesktopOptions& options, SDL_Window*& window,
               SDL_GLContext& context, bool& gles, std::string& why) {
    // An explicit driver wins over the environment; otherwise SDL (and SDL_VIDEODRIVER) choose.
    if (driver) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    } else {
        // Clears an override that an earlier off-screen window in the same process may have set,
        // which would otherwise still decide the driver.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.offscreen) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    for (const Profile& p : kProfiles) {
        if (options.gles && !p.gles) continue;
        // GL attributes are global to SDL and are read when the window and context are created, so
        // they are reset for each profile and set before SDL_CreateWindow.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            p.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The scene is drawn into its own multisampled buffers; the window only shows it.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        // Off screen the frame lives in the renderer's buffers and the window is never shown:
        // a window of the frame's size would hold a picture's worth of memory for nothing.
        const int width = options.offscreen ? 1 : options.width;
        const int height = options.offscreen ? 1 : options.height;
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!window) {
            why = SDL_GetError();
            // Nothing was created, so there is nothing to undo before the next profile.
            continue;
        }
        context = SDL_GL_CreateContext(window);
        if (context && SDL_GL_MakeCurrent(window, context) == 0) {
            gles = p.gles;
            return true;
        }
        why = SDL_GetError();
        // The context can exist here when only making it current failed. Both handles go back to
        // null because `window` refers to the caller's window_, which ~Window would otherwise
        // destroy a second time.
        if (context) SDL_GL_DeleteContext(context);
        context = nullptr;
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    // Shutting video down lets the next driver's hint take effect, as SDL reads it when the
    // subsystem starts.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

}  // namespace

std::unique_ptr<Window> Window::create(const DesktopOptions& options, Log& log) {
    // Touches are touches and clicks are clicks: no synthetic copies of either.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    // Off screen: EGL through SDL's offscreen driver first; an X display (Xvfb) second.
    std::vector<const char*> drivers;
    if (options.offscreen) {
        drivers.push_back("offscreen");
        const char* display = std::getenv("DISPLAY");
        // With DISPLAY set to ":99" the list is offscreen, then x11; unset or empty, offscreen is
        // the only attempt.
        if (display && *display) drivers.push_back("x11");
    } else {
        drivers.push_back(nullptr);
    }

    // The constructor is private, so std::make_unique could not call it.
    auto w = std::unique_ptr<Window>(new Window());
    std::string failures;
    for (const char* driver : drivers) {
        SDL_GLContext context = nullptr;
        std::string why;
        if (tryDriver(driver, options, w->window_, context, w->gles_, why)) {
            w->context_ = context;
            w->offscreen_ = options.offscreen;
            // Set before drawableSize is called below, which returns this very value off screen.
            w->size_ = {static_cast<float>(options.width), static_cast<float>(options.height)};
            w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
            const Vec2 size = w->drawableSize();
            log.info("desktop: {} on {} ({}), video driver {}, {}x{} pixels",
                     reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                     w->gles_ ? "OpenGL ES" : "OpenGL core", w->driver_, size.x, size.y);
            return w;
        }
        // Builds one line from all attempts, such as "offscreen: reason; x11: reason".
        if (!failures.empty()) failures += "; ";
        failures += fmt::format("{}: {}", driver ? driver : "default driver", why);
    }
    log.info("desktop: no OpenGL window could be opened ({}){}", failures,
             options.offscreen ? "; for off-screen runs without EGL, run under xvfb-run" : "");
    return nullptr;
}

Window::~Window() {
    // The context goes before its window, and both before the video subsystem they depend on.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::drawableSize() const {
    if (offscreen_) return size_;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::pixelsPerPoint() const {
    if (offscreen_) return Vec2(1.f);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Vec2 d = drawableSize();
    // A window without a size gets a scale of 1 rather than a division by zero. Otherwise, 1600
    // drawable pixels over 800 points give 2.
    if (w <= 0 || h <= 0) return Vec2(1.f);
    return {d.x / static_cast<float>(w), d.y / static_cast<float>(h)};
}

void Window::resize(int width, int height) {
    if (offscreen_) {
        // Only the reported size changes; the hidden window stays one pixel.
        size_ = {static_cast<float>(width), static_cast<float>(height)};
        return;
    }
    SDL_SetWindowSize(window_, width, height);
}

bool Window::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test holds for the desktop mode that
    // setFullscreen uses.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setFullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int Window::refreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL also gives a rate of 0 for a mode that does not specify one, so both cases read as
    // unknown.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void Window::setSwapInterval(int interval) {
    SDL_GL_SetSwapInterval(interval);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace lumi::desktop
