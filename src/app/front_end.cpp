/*
 * Connects the FrontEnd interface to a DesktopHost when LUMI_HAVE_DESKTOP is defined; otherwise
 * create() only logs a hint and returns null. Callers must handle null in both builds, since
 * making the host can fail too.
 */
#include "app/front_end.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "platform/settings.hpp"

#ifdef LUMI_HAVE_DESKTOP
#include "desktop/desktop_host.hpp"
#endif

namespace lumi {

#ifdef LUMI_HAVE_DESKTOP
namespace {

class DesktopFrontEnd final : public FrontEnd {
public:
    explicit DesktopFrontEnd(std::unique_ptr<desktop::DesktopHost> f) : front_(std::move(f)) {}
    void present() override {
        // Events are pumped on each call, before the frame is shown, because a caller that steps
        // frames itself is not inside the host's run().
        front_->pumpEvents();
        front_->present();
    }
    bool screenshot(const std::filesystem::path& file, std::string& why) override {
        if (front_->writeScreenshot(file)) return true;
        // `why` is written only on failure; after a success it keeps its old content.
        why = "the frame could not be written to " + file.string();
        return false;
    }
    int run() override { return front_->run(); }

private:
    std::unique_ptr<desktop::DesktopHost> front_;
};

}  // namespace

std::unique_ptr<FrontEnd> FrontEnd::create(Engine& engine, const Options& options, Log& log) {
    desktop::DesktopOptions d;
    d.offscreen = options.offscreen;
    d.width = options.width;
    d.height = options.height;
    d.fullscreen = options.fullscreen;
    // Without a Settings service, renderPreset stays as DesktopOptions initialises it.
    if (const Settings* settings = engine.service<Settings>())
        d.renderPreset = settings->renderPreset();
    auto front = desktop::DesktopHost::create(engine, d, log);
    if (!front) return nullptr;
    return std::make_unique<DesktopFrontEnd>(std::move(front));
}
#else
std::unique_ptr<FrontEnd> FrontEnd::create(Engine&, const Options&, Log& log) {
    log.line("this build has no window front end; use --headless");
    return nullptr;
}
#endif

}  // namespace lumi
