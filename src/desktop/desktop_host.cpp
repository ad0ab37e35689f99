#include "desktop/desktop_host.hpp"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cctype>
#include <chrono>
#include <thread>

#include "desktop/input_bridge.hpp"
#include "desktop/renderer.hpp"
#include "desktop/sdl_clipboard.hpp"
#include "desktop/sound.hpp"
#include "desktop/window.hpp"
#include "desktop/xdg_browser.hpp"
#include "engine/engine.hpp"
#include "engine/image_io.hpp"
#include "platform/logging_browser.hpp"

namespace lumi::desktop {

namespace {

// A software rasteriser allocates and frees tens of megabytes of bins every frame. By default
// glibc hands the freed top of the heap back to the system at once, and every next frame
// faults it in again, zeroed: on a virtual machine that doubled the main thread's time. Kept
// for reuse, the same memory serves each frame.
void keepFrameMemory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
}

}  // namespace

DesktopHost::DesktopHost(Engine& engine, Log& log) : engine_(engine), log_(log) {}

std::unique_ptr<DesktopHost> DesktopHost::create(Engine& engine, DesktopOptions options, Log& log) {
    keepFrameMemory();
    auto f = std::unique_ptr<DesktopHost>(new DesktopHost(engine, log));
    f->options_ = options;
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        log.info("desktop: SDL does not start: {}", SDL_GetError());
        return nullptr;
    }
    f->sdlStarted_ = true;
    f->window_ = Window::create(options, log);
    if (!f->window_) return nullptr;
    f->renderer_ = Renderer::create(log, f->window_->gles(), options.renderPreset);
    if (!f->renderer_) {
        log.line("desktop: the renderer cannot start (see the shader messages above)");
        return nullptr;
    }
    f->sound_ = std::make_unique<Sound>(log);
    f->input_ = std::make_unique<InputBridge>(engine.input());
    f->gamepads_ = std::make_unique<Gamepads>();

    engine.platform = "desktop";
    engine.input().setMouseActsAsTouch(true);
    engine.setRenderer(f->renderer_.get());
    engine.setScreenSize(f->window_->drawableSize());
    // Off screen runs are automated: addresses go to the log, never to a real browser, and
    // copied text stays in the game.
    std::unique_ptr<Browser> browser;
    std::unique_ptr<Clipboard> clipboard;
    if (options.offscreen) {
        browser = std::make_unique<LoggingBrowser>(log);
        clipboard = std::make_unique<MemoryClipboard>();
    } else {
        browser = std::make_unique<XdgBrowser>(log);
        clipboard = std::make_unique<SdlClipboard>(log);
    }
    f->clipboard_ = clipboard.get();
    f->previousClipboard_ = engine.replaceService(std::move(clipboard));
    f->browser_ = browser.get();
    f->previousBrowser_ = engine.replaceService(std::move(browser));
    f->previousGamepad_ = engine.service<GamepadState>();
    engine.provide<GamepadState>(&f->gamepads_->state());
    f->applySwapInterval();
    return f;
}

DesktopHost::~DesktopHost() {
    if (renderer_ && engine_.renderer() == renderer_.get()) engine_.setRenderer(nullptr);
    // The engine owns the browser; the one it had before comes back.
    if (browser_ && engine_.service<Browser>() == browser_)
        engine_.replaceService(std::move(previousBrowser_));
    if (clipboard_ && engine_.service<Clipboard>() == clipboard_)
        engine_.replaceService(std::move(previousClipboard_));
    if (gamepads_ && engine_.service<GamepadState>() == &gamepads_->state())
        engine_.provide<GamepadState>(previousGamepad_);
    sound_.reset();
    renderer_.reset();  // needs the GL context, which goes with the window
    gamepads_.reset();
    window_.reset();
    if (sdlStarted_) SDL_Quit();
}

const GamepadState& DesktopHost::gamepad() const {
    return gamepads_->state();
}

void DesktopHost::applySwapInterval() {
    const int wanted = std::max(engine_.vsyncCount, 0);
    if (wanted == swapInterval_) return;
    swapInterval_ = wanted;
    window_->setSwapInterval(wanted);
}

void DesktopHost::handleWindowEvent(const void* sdlEvent) {
    const SDL_WindowEvent& w = static_cast<const SDL_Event*>(sdlEvent)->window;
    switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE:
            engine_.requestQuit();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!minimised_) {
                minimised_ = true;
                engine_.notifyPause(true);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (minimised_) {
                minimised_ = false;
                engine_.notifyPause(false);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focused_) {
                focused_ = false;
                input_->releaseAll();
                engine_.notifyFocus(false);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!focused_) {
                focused_ = true;
                engine_.notifyFocus(true);
            }
            break;
        default:
            break;
    }
}

bool DesktopHost::pumpEvents() {
    const Vec2 pixelsPerPoint = window_->pixelsPerPoint();
    const Vec2 drawable = window_->drawableSize();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine_.requestQuit();
                break;
            case SDL_WINDOWEVENT:
                handleWindowEvent(&e);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (!minimised_) {
                    minimised_ = true;
                    engine_.notifyPause(true);
                }
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (minimised_) {
                    minimised_ = false;
                    engine_.notifyPause(false);
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                gamepads_->handle(e, engine_.input());
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode k = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                const bool enter = k == SDLK_RETURN || k == SDLK_KP_ENTER;
                if (!e.key.repeat && !window_->offscreen() && (k == SDLK_F11 || (alt && enter)))
                    window_->toggleFullscreen();
                if (alt && enter) break;  // a window command, not the game's Enter
                input_->handle(e, pixelsPerPoint, drawable);
                break;
            }
            default:
                input_->handle(e, pixelsPerPoint, drawable);
                break;
        }
    }
    gamepads_->poll();
    engine_.setScreenSize(window_->drawableSize());
    return !engine_.quitRequested();
}

void DesktopHost::present() {
    if (!renderer_->frameFresh()) renderer_->render(engine_);
    // Off screen nobody sees the window: the frame stays in the renderer for screenshots.
    if (!window_->offscreen()) {
        const Vec2 size = window_->drawableSize();
        renderer_->blitToWindow(static_cast<int>(size.x), static_cast<int>(size.y));
        window_->swap();
    } else {
        renderer_->submitFrame();
    }
    renderer_->markPresented();
    sound_->sync(engine_.audio());
    applySwapInterval();
}

bool DesktopHost::writeScreenshot(const std::filesystem::path& file) {
    // Frames a software rasteriser draws at play speed have rough edges; the picture kept is
    // drawn again, smoothed. Nothing has run since, so it is the same frame.
    if (!renderer_->smoothsEdges()) {
        renderer_->setPostAntialiasing(true);
        renderer_->render(engine_);
        renderer_->setPostAntialiasing(false);
    } else if (!renderer_->hasFrame()) {
        renderer_->render(engine_);
    }
    const auto frame = renderer_->captureFrame(engine_);
    std::string why = "nothing has been drawn";
    auto ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool jpeg = ext == ".jpg" || ext == ".jpeg";
    if (frame && (jpeg ? writeJpeg(*frame, file, 92, &why) : writePng(*frame, file, &why)))
        return true;
    log_.info("screenshot: {}", why);
    return false;
}

int DesktopHost::run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (pumpEvents()) {
        if (minimised_) {
            // Paused, as on a phone: wait for the window to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            last = Clock::now();
            continue;
        }
        const auto start = Clock::now();
        const float dt = std::chrono::duration<float>(start - last).count();
        last = start;
        engine_.frame(dt);
        if (engine_.quitRequested()) break;
        present();
        // Vsync paces the loop when the display runs at the target rate or slower;
        // otherwise sleep out the rest of the frame.
        const int target = engine_.targetFrameRate;
        if (target > 0) {
            const int refresh = window_->refreshRate();
            const bool vsyncPaces = swapInterval_ > 0 && refresh > 0 && !window_->offscreen() &&
                                    refresh / swapInterval_ <= target + 1;
            if (!vsyncPaces)
                std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / target));
        }
    }
    return 0;
}

}  // namespace lumi::desktop
