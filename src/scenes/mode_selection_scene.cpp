/*
 * Puts together the quick-play screen from three stacked canvases: the panels at the bottom, the
 * buy dialog above them and a full-screen black on top. One CameraClass script is created first;
 * the panels are stored in its fields and the buttons call its operations by name. The panels are
 * made empty and then filled by one helper each, since the helpers need both the script and the
 * buy dialog to exist. A picked level leaves this scene through two stored preferences and a load
 * of the main menu.
 */
#include "scenes/mode_selection_scene.hpp"

#include "engine/engine.hpp"
#include "game/flow/black.hpp"
#include "game/menu/CameraClass.hpp"
#include "game/state/keys.hpp"
#include "scenes/capture_parts.hpp"
#include "scenes/menu_parts.hpp"
#include "scenes/shared_instances.hpp"

namespace lumi {

namespace {

using ui::at;
namespace theme = ui::theme;
using namespace menu;

// The column is 470 high and its rows are placed by hand: the mode button takes 0 to 170, the two
// half buttons 200 to 310 and the back button 340 to 450, so a taller row means moving those under
// it. The halves are 340 wide each, which leaves a gap of 20 in the 700.
void buildHome(Object& home, CameraClass& screen, Object& buyPanel) {
    ui::label(home, "Title",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 120.f), Vec2(1200.f, 160.f), Vec2(0.5f, 0.f)),
              "QUICK PLAY", 130.f, theme::kAccent);
    ui::label(home, "Tagline",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 290.f), Vec2(1200.f, 60.f), Vec2(0.5f, 0.f)),
              "Pick a mode and a level, straight to the garage", 44.f, theme::kTextDim,
              TextAlign::Center, false);
    Object& column =
        ui::group(home, "Buttons", at(Vec2(0.5f, 0.6f), Vec2(0.f), Vec2(700.f, 470.f)));
    bound(column, "Modes", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(700.f, 170.f), Vec2(0.5f, 0.f)),
          "SELECT MODE", theme::kGo, screen, "lvlselected", {}, 80.f);
    auto cash = ui::button(column, "FreeCash",
                           at(Vec2(0.f, 0.f), Vec2(0.f, 200.f), Vec2(340.f, 110.f), Vec2(0.f, 0.f)),
                           "\xe2\x96\xb6 FREE CASH", theme::kOffer, 40.f);
    // Shown directly, without going through the screen script. The lambda keeps a bare reference,
    // so the panel has to live as long as this button; both belong to the same scene.
    cash.button.onClick.bind([&buyPanel] { buyPanel.setShown(true); });
    bound(column, "Garage",
          at(Vec2(1.f, 0.f), Vec2(0.f, 200.f), Vec2(340.f, 110.f), Vec2(1.f, 0.f)), "GARAGE",
          theme::kNeutral, screen, "CarslectionBtn", {}, 40.f);
    ui::backStep(bound(column, "Back",
                       at(Vec2(0.5f, 0.f), Vec2(0.f, 340.f), Vec2(700.f, 110.f), Vec2(0.5f, 0.f)),
                       "MAIN MENU", theme::kStop, screen, "SelectionBack", {}, 48.f));
}

// The back button calls "lvlselected", the same operation as SELECT MODE on the home panel, so a
// change to it is felt in both places.
void buildGrid(Object& levels, CameraClass& screen, Engine& engine) {
    titleAndBack(levels, "SELECT LEVEL", 40.f, 1000.f, 45.f, screen, "lvlselected");
    // The pick is stored and the main menu makes it, opening on its garage.
    Object& panel = levelPages(levels, [&engine](Button& b, int level) {
        // The level is captured by value because the binder's parameter is gone by the time of the
        // press; the engine is captured by reference and must outlive the button.
        b.onClick.bind([&engine, level] {
            // Both preferences are written before the load, so they are in place when the next
            // scene starts. Pressing level 7 stores 7 here and raises the garage flag below.
            engine.prefs().setInt(keys::kTimerCheck, level);
            engine.prefs().setInt(keys::kGarageGo, keys::kRaised);
            engine.loadScene("MainMenu");
        });
    });
    // The script gets the object that holds the pages, not the whole grid panel with its title and
    // hint.
    screen.levelsPanel = panel;
    ui::label(
        levels, "Hint", at(Vec2(0.5f, 1.f), Vec2(0.f, -40.f), Vec2(1400.f, 60.f), Vec2(0.5f, 1.f)),
        "Finish a level to open the next one", 40.f, theme::kTextDim, TextAlign::Center, false);
}

void buildGarage(Object& garage, CameraClass& screen) {
    Object& box = ui::panel(garage, "Box", at(Vec2(0.5f), Vec2(0.f), Vec2(1000.f, 480.f)),
                            theme::kPanel, 36.f);
    ui::label(box, "Title",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 40.f), Vec2(900.f, 100.f), Vec2(0.5f, 0.f)),
              "YOUR GARAGE", 72.f, theme::kAccent);
    ui::label(
        box, "Message", at(Vec2(0.5f, 0.f), Vec2(0.f, 170.f), Vec2(900.f, 60.f), Vec2(0.5f, 0.f)),
        "Choose your car in the main menu's garage.", 42.f, theme::kText, TextAlign::Center, false);
    // Calls the same operation as the home panel's GARAGE button, so it is bound both to the press
    // that comes from home and to this one.
    bound(box, "Open", at(Vec2(0.5f, 1.f), Vec2(0.f, -50.f), Vec2(520.f, 130.f), Vec2(0.5f, 1.f)),
          "TO THE GARAGE", theme::kGo, screen, "CarslectionBtn", {}, 52.f);
}

}  // namespace

void buildModeSelectionScene(Scene& scene) {
    buildSharedInstances(scene);
    buildAdBootstrap(scene);
    Object& camObject = scene.create("Camera");
    auto& camera = camObject.add<Camera>();
    camera.clear = Camera::Clear::SolidColor;
    camera.clearColor = Color(0.05f, 0.07f, 0.11f, 1.f);

    auto& screen = scene.create("CameraClass").add<CameraClass>();
    Object& canvas = ui::canvas(scene, "Canvas");
    Object& dialogs = ui::canvas(scene, "Dialogs", 10);
    Object& backdrop = ui::canvas(scene, "Backdrop", 30);

    // The five main panels, by index: 0 home, 1 level grid, 2 and 3 unused, 4 garage.
    const Color face{0.06f, 0.08f, 0.13f, 0.97f};
    Object& home = ui::fill(canvas, "Home");
    Object& levels = ui::panel(canvas, "Levels", ui::stretch(), face, 0.f);
    Object& spare2 = ui::fill(canvas, "Spare2");
    Object& spare3 = ui::fill(canvas, "Spare3");
    Object& garage = ui::panel(canvas, "Garage", ui::stretch(), face, 0.f);
    Object& modes = ui::panel(canvas, "Modes", ui::stretch(), face, 0.f);
    // The position in this list is the panel's index, so the spares keep the garage at 4. The mode
    // panel has no index and is handed over in a field of its own.
    screen.CameraclassGO = {home, levels, spare2, spare3, garage};
    screen.modeselect = modes;
    // Home is left out of the list and so is the one panel the scene opens on.
    for (Object* hidden : {&levels, &spare2, &spare3, &garage, &modes}) hidden->setShown(false);

    // The dialog call returns the box and sets this pointer to the dimmed screen around it. The
    // screen is what gets hidden and shown: hiding the box alone would leave the dimming behind.
    Object* buyScreen = nullptr;
    Object& box = dialog(dialogs, "BuyPanel", Vec2(980.f, 560.f), "NOT ENOUGH CASH", &buyScreen);
    ui::label(box, "Message",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 180.f), Vec2(900.f, 120.f), Vec2(0.5f, 0.f)),
              "Watch a video for 5000 free.", 42.f, theme::kText, TextAlign::Center, false);
    auto watch = bound(
        box, "Watch", at(Vec2(0.5f, 1.f), Vec2(-225.f, -50.f), Vec2(420.f, 130.f), Vec2(0.5f, 1.f)),
        "\xe2\x96\xb6 FREE +5000", theme::kOffer, screen, "watchfreeCash", {}, 44.f);
    // A second listener on the same click: the press asks for the video and also closes the
    // dialog.
    watch.button.onClick.bind(screen, "closeBuyPanel");
    ui::backStep(bound(box, "Close",
                       at(Vec2(0.5f, 1.f), Vec2(225.f, -50.f), Vec2(420.f, 130.f), Vec2(0.5f, 1.f)),
                       "CLOSE", theme::kNeutral, screen, "closeBuyPanel", {}, 56.f));
    buyScreen->setShown(false);
    screen.BuyPanel = buyScreen;

    buildHome(home, screen, *buyScreen);
    modeCards(modes, screen);
    buildGrid(levels, screen, scene.engine());
    buildGarage(garage, screen);

    Object& fade = ui::image(backdrop, "Black", ui::stretch(), colors::kBlack);
    // The black stretches over the whole top canvas, so as a raycast target it would take the
    // presses meant for the panels while shown.
    fade.get<Image>()->raycastTarget = false;
    fade.add<black>().FadeOutSpeed = 3.f;
    fade.setShown(false);
    screen.blakpannel = fade;

    addScreenCapture(scene, camObject);
}

}  // namespace lumi
