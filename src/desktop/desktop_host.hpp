#pragma once

#include <filesystem>
#include <memory>

#include "desktop/options.hpp"
#include "engine/gamepad.hpp"

namespace lumi {
class Browser;
class Clipboard;
class Engine;
class Log;
}  // namespace lumi

namespace lumi::desktop {

class InputBridge;
class Gamepads;
class Renderer;
class Sound;
class Window;

// The desktop around an engine: window, renderer, input, sound and the desktop's services
// (a browser, the clipboard, the gamepad). One at a time per process, as SDL is one per process.
// The automation runner steps frames itself: pumpEvents(), engine.frame(dt), present().
class DesktopHost {
public:
    // Null, with one log line saying why, when no window and GL context can be had.
    static std::unique_ptr<DesktopHost> create(Engine& engine, DesktopOptions options, Log& log);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Feeds pending window, input and device events to the engine; false once quitting.
    bool pumpEvents();
    // Draws the engine's state (unless the frame already drew it), shows it in the window
    // (off screen: keeps it for screenshots) and plays the mixer's voices.
    void present();
    // Writes the last frame shown; false, with a log line, on failure.
    bool writeScreenshot(const std::filesystem::path& png);
    // The real-time loop until the player quits: events, a frame of real elapsed time,
    // present, and pacing to Engine::targetFrameRate. Returns the exit code.
    int run();

    Window& window() { return *window_; }
    Renderer& renderer() { return *renderer_; }
    Sound& sound() { return *sound_; }
    const GamepadState& gamepad() const;
    bool minimised() const { return minimised_; }

private:
    DesktopHost(Engine& engine, Log& log);
    void handleWindowEvent(const void* sdlEvent);
    void applySwapInterval();

    Engine& engine_;
    Log& log_;
    DesktopOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<InputBridge> input_;
    std::unique_ptr<Gamepads> gamepads_;
    Browser* browser_ = nullptr;                // the engine's while this lives
    std::unique_ptr<Browser> previousBrowser_;  // the one it replaced
    Clipboard* clipboard_ = nullptr;            // the same for the clipboard
    std::unique_ptr<Clipboard> previousClipboard_;
    GamepadState* previousGamepad_ = nullptr;
    int swapInterval_ = -100;
    bool minimised_ = false;
    bool focused_ = true;
    bool sdlStarted_ = false;
};

}  // namespace lumi::desktop
