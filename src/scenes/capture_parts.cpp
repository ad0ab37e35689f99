/*
 * Builds the interface for two scripts, one for screenshots and one for sharing, and gives each
 * script the objects it works on. Both builders follow the same path: add the script, make its
 * widgets on a canvas, hide what must start unseen and store the widgets in the script's fields.
 * Once they return, showing and hiding is left to the scripts.
 */
#include "scenes/capture_parts.hpp"

#include "engine/engine.hpp"
#include "game/capture/SHAREIT.hpp"
#include "game/capture/ScreenCapture.hpp"
#include "platform/settings.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

ScreenCapture& addScreenCapture(Scene& scene, Object& cameraObject) {
    auto& capture = cameraObject.add<ScreenCapture>();
    // Without a Settings service the script keeps the format it was made with.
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

SHAREIT& addSharePanel(Object& layer, Object& shareButton) {
    using ui::at;
    namespace theme = ui::theme;
    Object& host = ui::fill(layer, "Share");
    auto& share = host.add<SHAREIT>();
    // The script must exist before the panel is built: its message fills two labels, and the
    // buttons take it as their target.
    share.shareButton = shareButton;

    Object& panel = ui::panel(host, "Panel", ui::stretch(), theme::kDim, 0.f);
    panel.add<LayoutRole>().modal = true;
    // The box is made opaque whatever the theme's alpha, so the dimmed backdrop can't show through
    // it.
    Color face = theme::kPanel;
    face.a = 1.f;
    Object& box =
        ui::panel(panel, "Box", at(Vec2(0.5f), Vec2(0.f), Vec2(1160.f, 640.f)), face, 36.f);
    ui::panel(box, "Header", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(1160.f, 130.f), Vec2(0.5f, 0.f)),
              theme::kPanelLight, 36.f);
    ui::label(box, "Title",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 18.f), Vec2(1000.f, 96.f), Vec2(0.5f, 0.f)),
              SHAREIT::kChooserTitle, 60.f, theme::kAccent);
    // The message as it will be shared: the title, then (after a blank line) the address.
    const std::string message = share.message();
    // For "Title\n\naddress" split is 5, so the name is "Title" and the address starts at 7. With
    // no blank line the whole message becomes the name. The npos test below is needed because npos
    // + 2 wraps to 1, which would repeat the message from its second character.
    const std::size_t split = message.find("\n\n");
    ui::label(box, "Name",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 180.f), Vec2(1060.f, 70.f), Vec2(0.5f, 0.f)),
              message.substr(0, split), 56.f);
    ui::label(box, "Address",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 270.f), Vec2(1060.f, 60.f), Vec2(0.5f, 0.f)),
              split == std::string::npos ? std::string() : message.substr(split + 2), 38.f,
              theme::kTextDim, TextAlign::Center, false);
    ui::button(box, "Copy",
               at(Vec2(0.5f, 1.f), Vec2(-270.f, -60.f), Vec2(420.f, 130.f), Vec2(0.5f, 1.f)),
               "COPY", theme::kNeutral, share, "CopyText");
    ui::button(box, "Email",
               at(Vec2(0.5f, 1.f), Vec2(270.f, -60.f), Vec2(420.f, 130.f), Vec2(0.5f, 1.f)),
               "E-MAIL", theme::kGo, share, "EmailText");
    ui::backStep(ui::button(box, "Close",
                            at(Vec2(1.f, 0.f), Vec2(-24.f, 24.f), Vec2(84.f, 84.f), Vec2(1.f, 0.f)),
                            "X", theme::kStop, share, "CloseShare"));
    // Only the panel is hidden; its parent, which holds the script, stays shown.
    panel.setShown(false);
    share.sharePanel = panel;
    return share;
}

}  // namespace lumi
