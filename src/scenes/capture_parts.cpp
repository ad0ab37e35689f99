#include "scenes/capture_parts.hpp"

#include "engine/engine.hpp"
#include "game/capture/ScreenCapture.hpp"
#include "platform/settings.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

ScreenCapture& addScreenCapture(Scene& scene, Object& cameraObject) {
    auto& capture = cameraObject.add<ScreenCapture>();
    if (const auto* settings = scene.engine().service<Settings>())
        capture.format = settings->screenshotFormat();

    // Above every other canvas, and never in the way of the pointer.
    Object& layer = ui::canvas(scene, "CaptureFeedback", 100);
    Object& flash = ui::image(layer, "Flash", ui::stretch(), Color(1.f, 1.f, 1.f, 0.8f));
    flash.get<Image>()->raycastTarget = false;
    flash.setShown(false);
    Object& toast =
        ui::panel(layer, "Toast",
                  ui::at(Vec2(0.5f, 1.f), Vec2(0.f, -60.f), Vec2(1100.f, 90.f), Vec2(0.5f, 1.f)),
                  Color(0.05f, 0.07f, 0.11f, 0.88f), 45.f);
    toast.get<Image>()->raycastTarget = false;
    Object& text = ui::label(toast, "Text", ui::stretch(), "", 42.f, ui::theme::kText);
    toast.setShown(false);
    capture.flash = &flash;
    capture.toast = &toast;
    capture.toastText = text.get<Text>();
    return capture;
}

}  // namespace lumi
