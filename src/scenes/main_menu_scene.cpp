/*
 * Builds the main menu scene: the showroom with its cars, the panels and dialogs over it, the
 * customisation shop and the level's loading panel. The code here creates objects and ties buttons
 * to scripts, mostly by method name; what happens after a click is up to those scripts. A Menu
 * passes from builder to builder, each reading pointers that an earlier one has set, so the order
 * of calls in buildMainMenuScene matters. The showroom comes first because the garage, the shop
 * and the flag picker use its cars and camera framing.
 */
#include "scenes/main_menu_scene.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/procedural_mesh.hpp"
#include "engine/procedural_texture.hpp"
#include "game/ads/AdsManager.hpp"
#include "game/audio/soundmanager.hpp"
#include "game/flow/PPOLICY.hpp"
#include "game/flow/black.hpp"
#include "game/flow/fade_inout.hpp"
#include "game/flow/sliderzloading.hpp"
#include "game/garage/Beforeaftercheck.hpp"
#include "game/garage/CameraController.hpp"
#include "game/garage/cameraMovingScript_menu.hpp"
#include "game/garage/changeangle.hpp"
#include "game/garage/changetexturecolor.hpp"
#include "game/garage/customizedscript.hpp"
#include "game/garage/flagchanges.hpp"
#include "game/garage/planeselection.hpp"
#include "game/garage/showroomcarname.hpp"
#include "game/garage/showroomframe.hpp"
#include "game/garage/showroomstand.hpp"
#include "game/garage/wheelwidthcheck.hpp"
#include "game/level/controlleronoff.hpp"
#include "game/level/speedcontroller.hpp"
#include "game/menu/Closethisonepanel.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/menu/LEVEL_Count.hpp"
#include "game/menu/Loadingwritings.hpp"
#include "game/menu/adslinks.hpp"
#include "game/menu/levelselectedtext.hpp"
#include "game/menu/modeselectedtext.hpp"
#include "game/menu/selectedtask.hpp"
#include "game/menu/settinbtn.hpp"
#include "game/menu/walletcash.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/livery.hpp"
#include "scenes/ad_test_panel.hpp"
#include "scenes/capture_parts.hpp"
#include "scenes/car_catalogue.hpp"
#include "scenes/cars.hpp"
#include "scenes/menu_parts.hpp"
#include "scenes/reward_parts.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/sound_settings.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

namespace {

using ui::at;
namespace theme = ui::theme;
using namespace menu;

// Everything the menu's scripts are wired to, gathered while the scene is built.
struct Menu {
    // The two references are given when the Menu is made. The pointers start null, are filled in
    // by the builders and are dereferenced without a check, so a builder must run after the one
    // that sets what it reads.
    Scene& scene;
    Engine& engine;
    GuiManagers* gui = nullptr;
    planeselection* garage = nullptr;
    showroomframe* framing = nullptr;
    Object* beforeHidden = nullptr;  // the shop's two pop-ups, which the scene starts without
    Object* afterHidden = nullptr;
    Object* canvas = nullptr;   // the panels
    Object* dialogs = nullptr;  // settings and notices, over the panels
    Object* overlay = nullptr;  // the level's loading panel, over everything but the backdrop
};

// Takes the request as a member function pointer, so one helper serves different AdsManager calls.
// With no manager instance the request is dropped silently.
void callAds(Engine& engine, void (AdsManager::*request)()) {
    if (AdsManager* ads = AdsManager::Instance(engine)) (ads->*request)();
}

// --- the showroom: a turntable under a spotlight, seen by the menu's camera ---

std::shared_ptr<Material> material(std::string name, Color color, float smoothness = 0.3f,
                                   Color emission = {0, 0, 0, 1}) {
    // Emission defaults to black, so only the materials that are given a colour, such as the wall
    // strips and the stand's edge, glow.
    return makeMaterial(std::move(name), color, smoothness, emission);
}

// Mesh and material come in as shared pointers, so several objects can use the same one: both
// walls share wallMat and both strips share stripMat.
Object& meshObject(Scene& scene, Object* parent, std::string name, std::shared_ptr<Mesh> mesh,
                   std::shared_ptr<Material> mat) {
    Object& o = scene.create(std::move(name), parent);
    o.add<MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
}

// Layers the showroom camera's clicks pick targets on.
constexpr int kTyreLayer = 11;
constexpr int kStandLayer = 12;

// Each wheel of a showroom car can be clicked to look at it from its own side.
void addTyrePicks(Scene& s, Object& car) {
    for (std::string_view name : vehicle::parts::kWheels) {
        // A car that has no part of this name simply gets no pick for it.
        Object* wheel = vehicle::findPart(car, name);
        if (!wheel) continue;
        // The pick is a child of the wheel, so it goes wherever the wheel goes, also when the
        // stand under the car is turned. Its position and angle are relative to the wheel.
        Object& pick = s.create("TyrePick", wheel);
        pick.layer = kTyreLayer;
        // Facing the target puts the camera behind its -z: out on the wheel's side.
        pick.setLocalEuler(Vec3(0.f, wheel->localPosition.x < 0.f ? 90.f : -90.f, 0.f));
        pick.add<SphereCollider>().radius = 0.45f;
    }
}

// Builds everything under one Showroom object and fills in m.garage and m.framing. The object's
// name and the camera's are part of the path "Showroom/Camera", by which buildMainMenuScene finds
// the camera again, so they cannot be changed here alone.
void buildShowroom(Menu& m) {
    Scene& s = m.scene;
    Object& room = s.create("Showroom");

    Object& cam = s.create("Camera", &room);
    auto& camera = cam.add<Camera>();
    camera.fieldOfView = 34.f;
    camera.clear = Camera::Clear::SolidColor;
    camera.clearColor = Color(0.05f, 0.07f, 0.11f, 1.f);
    cam.setPosition(Vec3(7.f, 3.f, 8.3f));
    // The point looked at is where CameraTarget is placed below; change the two together, or the
    // follow camera will start from another view than this one.
    cam.lookAt(Vec3(0.75f, 0.85f, -0.75f));
    // The follow camera starts where the fixed view was: 11 m out, low, from the front right.
    // The target faces that way, so facing it again (a click on the stand) is that view.
    Object& camTarget = s.create("CameraTarget", &room);
    camTarget.localPosition = Vec3(0.75f, 0.85f, -0.75f);
    // From the camera to the target the step in x and z is (-6.25, -9.05), a heading of about
    // 214.6 degrees from +z, which this yaw matches to within a degree.
    camTarget.setLocalEuler(Vec3(0.f, 214.f, 0.f));
    auto& follow = cam.add<CameraController>();
    follow.CameraTarget = &camTarget;
    // Derived from the fixed view: the camera stands (6.25, 2.15, 9.05) from the target, a
    // distance of about 11.2, and asin(2.15 / 11.2) gives the elevation of about 11 degrees set
    // below. Moving the fixed view means working out both again.
    follow.FollowDistance = 11.2f;
    follow.MinFollowDistance = 6.f;
    follow.MaxFollowDistance = 20.f;
    follow.ElevationAngle = 11.f;
    follow.OrbitalAngle = 0.f;
    // The free orbit camera takes over from it on request (the garage's 360 button).
    auto& orbit = cam.add<cameraMovingScript_menu>();
    orbit.target = &camTarget;
    // The limits are copied from the follow camera, so handing over between the two does not
    // change how near or far the view may go.
    orbit.minDistance = follow.MinFollowDistance;
    orbit.maxDistance = follow.MaxFollowDistance;
    orbit.yMinLimit = 2;
    // Both scripts sit on the same camera object, so this one starts disabled; otherwise the two
    // would both try to place it.
    orbit.setEnabled(false);

    // The sun's map covers only the studio (the far edge of the stand is 15 m off), so the
    // car's shadow keeps a crisp edge in this close view.
    s.engine().renderSettings().shadowDistance = 16.f;
    Object& sun = s.create("Sun", &room);
    auto& sunLight = sun.add<Light>();
    sunLight.intensity = 1.1f;
    sunLight.shadows = true;
    sun.setEuler(Vec3(50.f, -35.f, 0.f));
    Object& spot = s.create("Spot", &room);
    auto& spotLight = spot.add<Light>();
    spotLight.type = Light::Type::Spot;
    spotLight.intensity = 2.5f;
    spotLight.range = 18.f;
    spotLight.spotAngle = 55.f;
    spot.setPosition(Vec3(0.f, 8.f, 1.f));
    // The light looks almost straight down, only about 7 degrees off the vertical, so the usual y
    // axis would be nearly parallel to its direction. The z axis is passed as up to give it a
    // well-defined orientation.
    spot.lookAt(Vec3(0.f, 0.f, 0.f), Vec3(0.f, 0.f, 1.f));
    Object& rim = s.create("RimLight", &room);
    auto& rimLight = rim.add<Light>();
    rimLight.type = Light::Type::Point;
    rimLight.color = Color(0.45f, 0.6f, 1.f, 1.f);
    rimLight.intensity = 1.6f;
    rimLight.range = 14.f;
    rim.setPosition(Vec3(-5.f, 3.f, -4.f));

    // A click on the stand faces the car again.
    camTarget.layer = kStandLayer;
    camTarget.add<BoxCollider>(Vec3(6.8f, 0.4f, 6.8f), Vec3(-0.75f, -0.65f, 0.75f));
    meshObject(s, &room, "Floor", meshes::plane(Vec2(80.f, 80.f)),
               material("Floor", Color(0.1f, 0.11f, 0.14f, 1.f), 0.7f));
    // A studio corner behind the stand, each wall with a soft strip of light.
    const auto wallMat = material("Wall", Color(0.08f, 0.09f, 0.13f, 1.f), 0.2f);
    const auto stripMat = material("Strip", Color(1.f), 0.f, Color(0.3f, 0.42f, 0.75f, 1.f));
    struct Side {
        const char* name;
        Vec3 centre;
        float yaw;
    };
    for (const Side& side : {Side{"BackWall", Vec3(0.f, 0.f, -14.f), 0.f},
                             Side{"SideWall", Vec3(-14.f, 0.f, 0.f), 90.f}}) {
        Object& wall =
            meshObject(s, &room, side.name, meshes::box(Vec3(200.f, 16.f, 0.4f)), wallMat);
        // The wall is 16 high, so raising its centre by 8 puts its lower edge on the floor's
        // level.
        wall.localPosition = side.centre + Vec3(0.f, 8.f, 0.f);
        wall.setLocalEuler(Vec3(0.f, side.yaw, 0.f));
        Object& strip =
            meshObject(s, &wall, "Strip", meshes::box(Vec3(200.f, 0.12f, 0.1f)), stripMat);
        // Measured from the wall's centre, 8 above the floor, so the strip runs 0.6 above the
        // floor. The wall's face is at 0.2 and the strip reaches from 0.25 to 0.35, so it stands
        // clear of the face instead of sinking into it. The side wall's yaw of 90 turns its +z
        // towards the room, so the same offset works for both.
        strip.localPosition = Vec3(0.f, -7.4f, 0.3f);
    }

    // The turntable: a low disc with a glowing edge; the cars stand on its deck.
    constexpr float kDeck = 0.24f;
    Object& stand = meshObject(s, &room, "Stand", meshes::cylinder(3.4f, kDeck, 48),
                               material("Stand", Color(0.22f, 0.23f, 0.27f, 1.f), 0.8f));
    stand.localPosition = Vec3(0.f, kDeck * 0.5f, 0.f);
    Object& glow = meshObject(s, &stand, "Glow", meshes::torus(3.4f, 0.05f, 64, 8),
                              material("Glow", Color(1.f), 0.f, theme::kAccent));
    glow.localPosition = Vec3(0.f, kDeck * 0.5f, 0.f);
    Object& deck = s.create("Deck", &stand);
    // The stand's centre is at 0.12 and the deck another 0.12 above it, which puts the cars'
    // ground at 0.24, the top of the disc. A change to kDeck carries through to all three offsets.
    deck.localPosition = Vec3(0.f, kDeck * 0.5f, 0.f);
    auto& turntable = stand.add<showroomstand>();
    turntable.deck = &deck;
    // The stand holds the garage's presets instead of turning: a three-quarter front view,
    // a three-quarter rear view, and the side for tyres and tuning.
    turntable.degreesPerSecond = 0.f;
    auto& presets = stand.add<changeangle>();
    presets.firstpoint = 10.f;
    presets.secondpoint = 75.f;
    presets.thirdpoint = 130.f;
    // The stand starts at the first preset, so the car is already in the front view before a
    // preset is asked for.
    stand.setLocalEuler(Vec3(0.f, presets.firstpoint, 0.f));

    auto& garage = room.add<planeselection>();
    // Each car is built once, under the deck, and kept hidden; planeselection gets them all by
    // index and decides which one is on show. The index is the same one that carDesign and
    // garageBars take, so the car card lines up with the car.
    for (int i = 0; i < kCarCount; ++i) {
        Object& car = buildCarTemplate(s, &deck, i);
        addCarAppliers(car, CarStage::Showroom);
        addTyrePicks(s, car);
        car.setShown(false);
        garage.carrchanger[static_cast<std::size_t>(i)] = &car;
    }
    m.garage = &garage;

    auto& framing = room.add<showroomframe>();
    framing.camera = &follow;
    // Read back from the camera rather than written out again, so changing the lens above changes
    // the framing with it. This is why the framing is wired after the camera is set up.
    framing.fieldOfView = camera.fieldOfView;
    framing.orbit = &orbit;
    framing.target = &camTarget;
    framing.garage = &garage;
    m.framing = &framing;
}

// --- panels ---

Object& buildTopBar(Menu& m) {
    // The bar is 490 wide: the wallet takes 360 at the left and the settings button, added later
    // by buildSettings, 110 at the right, which leaves a gap of 20. The bar is returned because
    // that button and the rewards are attached to it afterwards.
    Object& bar =
        ui::group(*m.canvas, "TopBar",
                  at(Vec2(1.f, 0.f), Vec2(-40.f, 45.f), Vec2(490.f, 110.f), Vec2(1.f, 0.f)));
    ui::whenTall(bar, Vec2(0.f), ui::kTallGrow);
    Object& chip =
        ui::panel(bar, "Wallet", at(Vec2(0.f, 0.5f), Vec2(0.f), Vec2(360.f, 96.f), Vec2(0.f, 0.5f)),
                  Color(0.05f, 0.07f, 0.11f, 0.82f), 48.f);
    Object& coin = ui::image(
        chip, "Coin", at(Vec2(0.f, 0.5f), Vec2(14.f, 0.f), Vec2(70.f, 70.f), Vec2(0.f, 0.5f)),
        theme::kAccent, Shape::Circle);
    ui::label(coin, "Sign", ui::stretch(), "$", 48.f, Color(0.36f, 0.22f, 0.f, 1.f));
    Object& amount = ui::label(
        chip, "Amount", at(Vec2(0.f, 0.5f), Vec2(100.f, 0.f), Vec2(240.f, 80.f), Vec2(0.f, 0.5f)),
        "0", 56.f, theme::kText, TextAlign::Left);
    // The "0" above is only a starting text; walletcash is added to the same object as the text it
    // works on.
    amount.add<walletcash>();
    return bar;
}

// Fills the home panel. Most buttons name a GuiManagers method and its argument as plain strings,
// which the compiler does not check against that class, so a renamed method or argument has to be
// changed here by hand.
void buildHome(Menu& m, Object& home) {
    // Below the top bar in a tall window, where it grows across the logo's row.
    ui::whenTall(
        ui::label(home, "Logo",
                  at(Vec2(0.f, 0.f), Vec2(110.f, 70.f), Vec2(900.f, 170.f), Vec2(0.f, 0.f)),
                  "LUMIROAD", 150.f, theme::kAccent, TextAlign::Left),
        Vec2(0.f, ui::kBelowTallTopBar));
    ui::whenTall(
        ui::label(home, "Tagline",
                  at(Vec2(0.f, 0.f), Vec2(118.f, 228.f), Vec2(900.f, 60.f), Vec2(0.f, 0.f)),
                  "PARK IT PERFECT", 46.f, theme::kTextDim, TextAlign::Left),
        Vec2(0.f, ui::kBelowTallTopBar));

    // The rows start at 0, 200, 340 and 480, and the last is 110 high, so they end at 590, the
    // height of the group. In the shared rows two buttons of 310 leave 20 between them in the
    // width of 640.
    Object& column =
        ui::group(home, "Buttons",
                  at(Vec2(0.f, 0.5f), Vec2(110.f, 90.f), Vec2(640.f, 590.f), Vec2(0.f, 0.5f)));
    bound(column, "Play", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(640.f, 170.f), Vec2(0.5f, 0.f)),
          "PLAY", theme::kGo, *m.gui, "GuiButtons", std::string("Play"), 92.f);
    bound(column, "Rate", at(Vec2(0.f, 0.f), Vec2(0.f, 200.f), Vec2(310.f, 110.f), Vec2(0.f, 0.f)),
          "RATE US", theme::kNeutral, *m.gui, "Openlinks", std::string("Rate"), 38.f);
    bound(column, "More", at(Vec2(1.f, 0.f), Vec2(0.f, 200.f), Vec2(310.f, 110.f), Vec2(1.f, 0.f)),
          "MORE GAMES", theme::kNeutral, *m.gui, "Openlinks", std::string("more"), 38.f);
    // The quick-play screen: modes and levels without the showroom.
    auto quick =
        ui::button(column, "QuickPlay",
                   at(Vec2(0.f, 0.f), Vec2(0.f, 340.f), Vec2(310.f, 110.f), Vec2(0.f, 0.f)),
                   "QUICK PLAY", kEasy, 38.f);
    // The handler outlives this build, so it holds the engine itself and not m, which is a local
    // of buildMainMenuScene and gone once the scene is built.
    quick.button.onClick.bind([&engine = m.engine] { engine.loadScene("ModeSelection"); });
    // Nothing is bound to this button here: buildMainMenuScene finds it by its path at the very
    // end and hands it to addSharePanel. Renaming it or the groups around it breaks that lookup.
    ui::button(column, "Share",
               at(Vec2(1.f, 0.f), Vec2(0.f, 340.f), Vec2(310.f, 110.f), Vec2(1.f, 0.f)), "SHARE",
               theme::kNeutral, 38.f);
    bound(column, "Exit",
          at(Vec2(0.5f, 0.f), Vec2(0.f, 480.f), Vec2(640.f, 110.f), Vec2(0.5f, 0.f)), "EXIT",
          theme::kStop, *m.gui, "GuiButtons", std::string("Exit"), 48.f);

    // The maker's other game.
    Object& promo = ui::group(
        home, "Promo", at(Vec2(1.f, 1.f), Vec2(-40.f, -40.f), Vec2(460.f, 170.f), Vec2(1.f, 1.f)));
    // The script sits on the group and the button on the card inside it, so the card's click is
    // bound to a method of its parent's script.
    auto& promoLink = promo.add<adslinks>();
    auto card = ui::button(promo, "Card", ui::stretch(), "", kRandom);
    card.image.cornerRadius = 30.f;
    card.button.onClick.bind(promoLink, "SKYVOLT");
    ui::label(card.object, "New",
              at(Vec2(0.f, 0.f), Vec2(30.f, 22.f), Vec2(400.f, 46.f), Vec2(0.f, 0.f)), "NEW GAME",
              32.f, theme::kText, TextAlign::Left);
    ui::label(card.object, "Name",
              at(Vec2(0.f, 0.f), Vec2(30.f, 76.f), Vec2(410.f, 66.f), Vec2(0.f, 0.f)),
              "TRY IT FREE \xe2\x96\xb6", 46.f, theme::kText, TextAlign::Left);

    auto privacy = bound(home, "Privacy",
                         at(Vec2(0.f, 1.f), Vec2(110.f, -50.f), Vec2(340.f, 70.f), Vec2(0.f, 1.f)),
                         "Privacy Policy", Color(0.f, 0.f, 0.f, 0.35f), *m.gui, "GuiButtons",
                         std::string("ppolicy"), 34.f);
    privacy.text.bold = false;
    privacy.text.color = theme::kTextDim;

    // Sound: the settings panel's button and the mute pair, beside the privacy link.
    bound(home, "SoundSettings",
          at(Vec2(0.f, 1.f), Vec2(600.f, -35.f), Vec2(240.f, 100.f), Vec2(0.f, 1.f)), "SOUND",
          theme::kNeutral, *m.gui, "soundmanagerz", {}, 40.f);
    // The pair starts at 480 and is 100 wide, between the privacy link, which ends at 450, and the
    // sound button, which starts at 600. Widening one of the three means moving its neighbours.
    buildMutePair(home, at(Vec2(0.f, 1.f), Vec2(480.f, -35.f), Vec2(100.f), Vec2(0.f, 1.f)));
}

// Builds the level grid with its caption, back button and page arrows. The grid comes from
// levelPages; this method supplies what a click on a level does and gives the finished panel to
// GuiManagers, whose methods the arrows call.
void buildLevels(Menu& m, Object& levels) {
    Object& header = ui::panel(
        levels, "Header", at(Vec2(0.5f, 0.f), Vec2(0.f, 40.f), Vec2(820.f, 130.f), Vec2(0.5f, 0.f)),
        Color(0.05f, 0.07f, 0.11f, 0.85f), 65.f);
    ui::whenTall(header, Vec2(0.f, ui::kBelowTallTopBar));
    Object& caption =
        ui::label(header, "Selected", ui::stretch(), "Selected : Easy Mode", 64.f, theme::kAccent);
    ui::whenTall(
        ui::backStep(bound(levels, "Back",
                           at(Vec2(0.f, 0.f), Vec2(40.f, 45.f), Vec2(150.f, 120.f), Vec2(0.f, 0.f)),
                           "\xe2\x97\x80", theme::kPanelLight, *m.gui, "GuiButtons",
                           std::string("BackFromLevels"), 60.f))
            .object,
        Vec2(0.f), ui::kTallGrow);

    // The callback borrows m and so must only be used while the scene is being built. What it
    // leaves on each button is a binding to GuiManagers with the level's number.
    Object& panel = levelPages(
        levels, [&m](Button& b, int level) { b.onClick.bind(*m.gui, "lvlSelection", level); });
    m.gui->levelsPanel = &panel;

    auto prev = bound(levels, "Prev", at(Vec2(0.5f, 0.56f), Vec2(-800.f, 0.f), Vec2(130.f, 220.f)),
                      "\xe2\x97\x80", theme::kAccent, *m.gui, "PREVbtn", {}, 70.f);
    auto next = bound(levels, "Next", at(Vec2(0.5f, 0.56f), Vec2(800.f, 0.f), Vec2(130.f, 220.f)),
                      "\xe2\x96\xb6", theme::kAccent, *m.gui, "nextbtn", {}, 70.f);
    for (auto* arrow : {&prev, &next}) arrow->text.color = theme::kInk;
    // The script lives on the caption but is also given both arrows, so it has the text and the
    // paging buttons in reach. The arrows therefore have to be made before it is wired.
    auto& task = caption.add<selectedtask>();
    task.nextbtn = &next.object;
    task.backbtn = &prev.object;
    ui::label(
        levels, "Hint", at(Vec2(0.5f, 1.f), Vec2(0.f, -40.f), Vec2(1400.f, 60.f), Vec2(0.5f, 1.f)),
        "Finish a level to open the next one", 40.f, theme::kTextDim, TextAlign::Center, false);
}

// Both answers go to the same GuiButtons method and differ only in the text they pass. The back
// step is put on No, so going back means No and does not quit.
void buildExit(Menu& m, Object& exit) {
    Object& box = dialog(exit, "Dialog", Vec2(960.f, 520.f), "QUIT GAME?");
    ui::label(box, "Message",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 190.f), Vec2(860.f, 70.f), Vec2(0.5f, 0.f)),
              "Your progress is saved.", 46.f, theme::kText, TextAlign::Center, false);
    bound(box, "Yes", at(Vec2(0.5f, 1.f), Vec2(-220.f, -50.f), Vec2(380.f, 130.f), Vec2(0.5f, 1.f)),
          "YES", theme::kStop, *m.gui, "GuiButtons", std::string("Yes"), 60.f);
    ui::backStep(bound(box, "No",
                       at(Vec2(0.5f, 1.f), Vec2(220.f, -50.f), Vec2(380.f, 130.f), Vec2(0.5f, 1.f)),
                       "NO", theme::kGo, *m.gui, "GuiButtons", std::string("No"), 60.f));
}

// --- the customisation page: paint, decals, tyres and tuning beside the car ---

constexpr float kShopWidth = 720.f;
// Also used for the hole in a flag's mark, which has to match the cells for the mark to look like
// a frame.
constexpr Color kCell{0.14f, 0.18f, 0.26f, 1.f};

// One item of a shop grid: a cell with its picture, a frame while it is picked, a lock while
// it is not owned and a tick while it is equipped.
Object& shopItem(Object& grid, std::string name, Vec2 position, float size, Script& shop,
                 std::string_view op, int index, std::shared_ptr<Texture> picture, Color tint,
                 std::string_view caption = {}) {
    // The click calls the shop's method op with this cell's index, for example "colorbtn" with 3
    // for the fourth paint. One method per kind of item thus serves the whole grid.
    auto cell = bound(grid, std::move(name), at(Vec2(0.f, 0.f), position, Vec2(size), Vec2(0.f)),
                      std::string(caption), kCell, shop, op, index, 30.f);
    cell.image.cornerRadius = 22.f;
    cell.text.color = theme::kInk;  // over the picture's light paint
    AssetCache& assets = grid.engine().assets();
    Object& frame = ui::panel(cell.object, "Picked", ui::stretch(-6.f), theme::kAccent, 26.f);
    // The frame reaches 6 beyond the cell on each side and lies over it, so it must not take
    // clicks meant for the cell's button. The lock and the tick are made transparent to clicks for
    // the same reason.
    frame.get<Image>()->raycastTarget = false;
    // Without a picture the cell stays plain, which is how the "NONE" decal is drawn.
    if (picture) {
        Object& pic = ui::icon(cell.object, "Picture", ui::stretch(8.f), std::move(picture), tint);
        pic.get<Image>()->shape = Shape::RoundedRect;
        pic.get<Image>()->cornerRadius = 16.f;
    }
    // The caption over the picture.
    cell.object.child(0)->setSiblingIndex(cell.object.childCount() - 1);
    // The lock and the tick are created after the caption has been moved to the end, so they lie
    // over it. Creating them earlier would put the caption on top.
    Object& lock = ui::image(cell.object, "Lock",
                             at(Vec2(1.f, 0.f), Vec2(-4.f, 4.f), Vec2(40.f, 40.f), Vec2(1.f, 0.f)),
                             Color(0.f, 0.f, 0.f, 0.7f), Shape::Circle);
    lock.get<Image>()->raycastTarget = false;
    ui::icon(lock, "Icon", ui::stretch(7.f), ui::lockIcon(assets), theme::kText);
    Object& tick = ui::image(cell.object, "Equipped",
                             at(Vec2(0.f, 1.f), Vec2(4.f, -4.f), Vec2(44.f, 44.f), Vec2(0.f, 1.f)),
                             theme::kGo, Shape::Circle);
    tick.get<Image>()->raycastTarget = false;
    ui::label(tick, "Tick", ui::stretch(), "\xe2\x9c\x93", 34.f);
    return cell.object;
}

// The caption and the buy and equip buttons at the foot of a tab.
struct TabFoot {
    // The pointers go to objects that the scene holds, so they stay good after tabFoot returns.
    // buildShop copies them into the fields the shop keeps for that tab.
    Text* caption;
    Object* buy;
    Object* equip;
};
// Builds the same foot for the paint, decal and tyre tabs; only the names of the two shop methods
// differ. The tuning tab has no foot of this kind, since its flag button takes that place.
TabFoot tabFoot(Object& tab, customizedscript& shop, std::string_view buyOp,
                std::string_view equipOp) {
    Object& price = ui::panel(
        tab, "Price", at(Vec2(0.5f, 1.f), Vec2(0.f, -170.f), Vec2(520.f, 80.f), Vec2(0.5f, 1.f)),
        Color(0.05f, 0.07f, 0.11f, 0.85f), 40.f);
    Object& text = ui::label(price, "Text", ui::stretch(), "OWNED", 46.f, theme::kAccent);
    auto buy = bound(tab, "Buy",
                     at(Vec2(0.5f, 1.f), Vec2(0.f, -30.f), Vec2(520.f, 120.f), Vec2(0.5f, 1.f)),
                     "BUY", theme::kAccent, shop, buyOp, {}, 60.f);
    buy.text.color = Color(0.25f, 0.16f, 0.f, 1.f);
    // Buy and Equip occupy the same rectangle, so only one of them should be shown at a time. The
    // starting state is that of an owned item: the caption says "OWNED", Buy is hidden and Equip
    // is shown.
    buy.object.setShown(false);
    auto equip = bound(tab, "Equip",
                       at(Vec2(0.5f, 1.f), Vec2(0.f, -30.f), Vec2(520.f, 120.f), Vec2(0.5f, 1.f)),
                       "CLICK TO EQUIP", theme::kGo, shop, equipOp, {}, 50.f);
    return {text.get<Text>(), &buy.object, &equip.object};
}

// Cell `index` of a grid of `columns` cells of `size`, `pitch` apart, centred in the shop.
Vec2 cellAt(int index, int columns, float pitch, float size) {
    // With 4 columns, a pitch of 170 and a size of 150 the row is 3 * 170 + 150 = 660 wide, so
    // left is (720 - 660) / 2 = 30. Index 5 is then column 1 of row 1, at (200, 186). Six tyre
    // columns with pitch 100 and size 90 start at 65. The column count must not be zero.
    const float left = (kShopWidth - (pitch * static_cast<float>(columns - 1) + size)) * 0.5f;
    return {left + pitch * static_cast<float>(index % columns),
            16.f + pitch * static_cast<float>(index / columns)};
}

// A labelled slider of the tuning tab, from `lo` to `hi`.
Slider& tuningSlider(Object& tab, std::string name, std::string_view title, float y, float lo,
                     float hi) {
    // The label stands at y and the bar 86 below that, and the callers step y by 130 from one
    // slider to the next.
    ui::label(tab, name + "Label", at(Vec2(0.f, 0.f), Vec2(40.f, y), Vec2(640.f, 50.f), Vec2(0.f)),
              std::string(title), 38.f, theme::kTextDim, TextAlign::Left);
    auto bar = ui::progressBar(tab, std::move(name),
                               at(Vec2(0.5f, 0.f), Vec2(0.f, y + 86.f), Vec2(600.f, 36.f)));
    // The bar is the same part that the loading screens use only as a display; here the player can
    // drag it, so it is made interactable and given a range and a round handle.
    bar.slider.interactable = true;
    bar.slider.min = lo;
    bar.slider.max = hi;
    Object& knob = ui::image(bar.object, "Handle", at(Vec2(0.f, 0.5f), Vec2(0.f), Vec2(64.f, 64.f)),
                             theme::kText, Shape::Circle);
    // The knob lies over the bar and would otherwise catch the touch that should reach the slider.
    knob.get<Image>()->raycastTarget = false;
    bar.slider.handle = &knob;
    // Zero is the car as built. It lies inside all four ranges used below, so they start at 0; a
    // range without zero would start at its nearer end. No listener is told, so building the tab
    // does not retune a car.
    bar.slider.setValueWithoutNotify(std::clamp(0.f, lo, hi));  // as built
    return bar.slider;
}

// Builds the flag dialog and the button that opens it. The dialog hangs on the dialogs canvas and
// not on the tuning tab, so it lies over the shop panel; only the open button is part of the tab.
void buildFlagPicker(Menu& m, Object& tuningTab, customizedscript& shop) {
    Object* screen = nullptr;
    Object& box = dialog(*m.dialogs, "FlagPicker", Vec2(900.f, 930.f), "PICK A FLAG", &screen);
    m.afterHidden = screen;  // hidden as the scene starts
    auto& flags = screen->add<flagchanges>();
    flags.flagpanel = screen;
    // Copies the list of cars as it stands now, so buildShowroom must already have filled it.
    for (const Ref<Object>& car : m.garage->carrchanger) flags.cars.push_back(car);
    Object& grid = ui::group(
        box, "Flags", at(Vec2(0.5f, 0.f), Vec2(0.f, 160.f), Vec2(800.f, 560.f), Vec2(0.5f, 0.f)));
    // The marks are a group of their own with exactly the rectangle of the flags' group, so the
    // same position p means the same place in both. Moving one group means moving the other.
    Object& marks = ui::group(
        box, "Marks", at(Vec2(0.5f, 0.f), Vec2(0.f, 160.f), Vec2(800.f, 560.f), Vec2(0.5f, 0.f)));
    flags.flagselected = &marks;
    AssetCache& assets = box.engine().assets();
    for (int i = 0; i < vehicle::kFlagCount; ++i) {
        // Four flags to a row: flag 5 is column 1 of row 1, at (216, 150). The last column ends at
        // 20 + 3 * 196 + 170 = 778, inside the group's 800.
        const Vec2 p{20.f + 196.f * static_cast<float>(i % 4),
                     10.f + 140.f * static_cast<float>(i / 4)};
        auto b =
            bound(grid, fmt::format("Flag{}", i), at(Vec2(0.f), p, Vec2(170.f, 120.f), Vec2(0.f)),
                  "", kCell, flags, "flagez", i);
        b.image.cornerRadius = 14.f;
        ui::icon(b.object, "Picture", ui::stretch(10.f), flagImage(assets, i), theme::kText);
        // The mark reaches 6 beyond the flag on each side, hence p - 6 and a size of 182 by 132
        // around 170 by 120. Marks are added in flag order, so mark i is also child i of the
        // group.
        Object& mark = ui::image(marks, fmt::format("Mark{}", i),
                                 at(Vec2(0.f), p - Vec2(6.f), Vec2(182.f, 132.f), Vec2(0.f)),
                                 theme::kAccent, Shape::RoundedRect);
        mark.get<Image>()->cornerRadius = 18.f;
        mark.get<Image>()->raycastTarget = false;
        // The hole covers all of the mark but a rim of 6, which leaves an accent-coloured frame
        // around the flag.
        ui::image(mark, "Hole", ui::stretch(6.f), kCell, Shape::RoundedRect)
            .get<Image>()
            ->raycastTarget = false;
        mark.setShown(false);
    }
    // The marks lie under the flags.
    marks.setSiblingIndex(grid.siblingIndex());
    ui::backStep(bound(box, "Done",
                       at(Vec2(0.5f, 1.f), Vec2(0.f, -40.f), Vec2(420.f, 110.f), Vec2(0.5f, 1.f)),
                       "DONE", theme::kGo, flags, "ocloseflapanel", {}, 52.f));
    auto open = bound(tuningTab, "Flag",
                      at(Vec2(0.5f, 1.f), Vec2(0.f, -30.f), Vec2(520.f, 120.f), Vec2(0.5f, 1.f)),
                      "FLAG", theme::kNeutral, flags, "openflapanel", {}, 56.f);
    // A second call on the same click: the button opens the picker and also reports to the shop
    // with 4, the number after those of the four tabs.
    open.button.onClick.bind(shop, "tunnings", 4);
}

// Builds the shop page: a row of tab buttons, four tabs of which one is shown, and in each tab its
// items or sliders. The customizedscript on the page gets pointers to all of it. The car picker
// and the cash pop-up are made by buildGarage and passed in, so they exist before the shop does.
void buildShop(Menu& m, Object& page, Object& carSelect, Object& buyPanel) {
    auto& shop = page.add<customizedscript>();
    shop.customizedpanel = &page;
    shop.carselectedpanel = &carSelect;
    shop.BuyPanel = &buyPanel;
    AssetCache& assets = page.engine().assets();

    auto back = bound(page, "Back",
                      at(Vec2(0.f, 0.f), Vec2(40.f, 45.f), Vec2(150.f, 120.f), Vec2(0.f, 0.f)),
                      "\xe2\x97\x80", theme::kPanelLight, shop, "backfromcustomize", {}, 60.f);
    back.object.add<BackButton>();
    back.image.cornerRadius = 40.f;
    ui::whenTall(back.object, Vec2(0.f), ui::kTallGrow);
    Object& side =
        ui::panel(page, "Shop",
                  at(Vec2(1.f, 0.f), Vec2(-30.f, 175.f), Vec2(kShopWidth, 880.f), Vec2(1.f, 0.f)),
                  theme::kPanel, 36.f);
    ui::whenTall(side, Vec2(0.f, ui::kBelowTallTopBar));
    // The camera framing is told which page is the shop and which panel covers part of the view
    // while that page is open.
    m.framing->page = &page;
    m.framing->cover = &side;
    // The order is fixed by the code below, which fills bodyparts 0 to 3 as paint, decals, tyres
    // and tuning. A new tab needs a name here, and the widths, which divide the row by four, have
    // to change with it.
    const char* tabNames[] = {"PAINT", "DECALS", "TYRES", "TUNING"};
    Object& tabRow = ui::group(
        side, "Tabs",
        at(Vec2(0.5f, 0.f), Vec2(0.f, 18.f), Vec2(kShopWidth - 36.f, 90.f), Vec2(0.5f, 0.f)));
    for (int i = 0; i < customizedscript::kTabs; ++i) {
        // The row is 720 - 36 = 684 wide, so each tab gets 171 and its button 163, with 4 free on
        // either side.
        const float w = (kShopWidth - 36.f) / 4.f;
        bound(tabRow, fmt::format("Tab{}", i),
              at(Vec2(0.f), Vec2(w * static_cast<float>(i) + 4.f, 0.f), Vec2(w - 8.f, 90.f),
                 Vec2(0.f)),
              tabNames[i], theme::kPanelLight, shop, "bodycar", i, 34.f);
        Object& tab = ui::group(
            side, tabNames[i],
            at(Vec2(0.5f, 0.f), Vec2(0.f, 120.f), Vec2(kShopWidth, 760.f), Vec2(0.5f, 0.f)));
        // Only the paint tab is open at first; the tab buttons call "bodycar" with their index to
        // change that.
        tab.setShown(i == 0);
        shop.bodyparts[static_cast<std::size_t>(i)] = &tab;
    }
    // The open tab's button lights up.
    for (int i = 0; i < customizedscript::kTabs; ++i) {
        // The mark belongs to the tab's page and not to its button, so it appears and disappears
        // with the page and needs no code of its own. The x position repeats the button's: 18 for
        // the row's inset, then 171 per tab, plus 4, so tab 2 is at 364. The page starts at 120,
        // so -12 places the mark at 108, right under the row, which spans 18 to 108.
        Object& mark = ui::image(
            *shop.bodyparts[static_cast<std::size_t>(i)], "TabMark",
            at(Vec2(0.f),
               Vec2(18.f + (kShopWidth - 36.f) / 4.f * static_cast<float>(i) + 4.f, -12.f),
               Vec2((kShopWidth - 36.f) / 4.f - 8.f, 6.f), Vec2(0.f)),
            theme::kAccent, Shape::Rect);
        mark.get<Image>()->raycastTarget = false;
    }

    // Paint: the stock colour shows the car's own paint, so its cell says so.
    Object& paintTab = *shop.bodyparts[0];
    const auto paints = paintCatalogue(assets);
    Object& paintGrid =
        ui::group(paintTab, "Items", at(Vec2(0.f), Vec2(0.f), Vec2(kShopWidth, 520.f), Vec2(0.f)));
    // Items are pushed in index order, so a cell's place in the list equals the index its click
    // passes to the shop. The decal and tyre loops below keep the same rule.
    for (int i = 0; i < kPaintCount; ++i)
        shop.items[customizedscript::Colour].push_back(
            &shopItem(paintGrid, fmt::format("Colour{}", i), cellAt(i, 4, 170.f, 150.f), 150.f,
                      shop, "colorbtn", i,
                      i == 0 ? textures::carPaint(Color(0.5f, 0.52f, 0.56f, 1.f))
                             : paints[static_cast<std::size_t>(i)],
                      theme::kText, i == 0 ? "STOCK" : ""));
    // The foot's caption and buttons go into the shop's fields without a suffix; the decal and
    // tyre tabs have their own sets, so each tab's foot is handled separately.
    auto paintFoot = tabFoot(paintTab, shop, "buy_PERMANENT", "Equiped");
    shop.buyplaytext = paintFoot.caption;
    shop.buybtn = paintFoot.buy;
    shop.playbtn = paintFoot.equip;

    Object& decalTab = *shop.bodyparts[1];
    const auto designs = decalCatalogue(assets);
    // One grey paint serves as the ground for all the decal pictures, so the designs can be
    // compared on an equal colour.
    const auto grey = assets.get<Texture>(
        "shop decal ground", [] { return textures::carPaint(Color(0.42f, 0.45f, 0.5f, 1.f)); });
    Object& decalGrid =
        ui::group(decalTab, "Items", at(Vec2(0.f), Vec2(0.f), Vec2(kShopWidth, 520.f), Vec2(0.f)));
    for (int i = 0; i < kDecalCount; ++i) {
        std::shared_ptr<Texture> picture;
        // Index 0 means no decal: its catalogue entry is not read, the picture stays null and the
        // cell shows "NONE".
        if (i > 0) {
            const auto& design = designs[static_cast<std::size_t>(i)];
            // The picture is stored under the design's name, so the names in the catalogue have to
            // differ from each other.
            picture = assets.get<Texture>("shop " + design->name,
                                          [&] { return vehicle::decalOnPaint(*grey, *design); });
        }
        shop.items[customizedscript::Decal].push_back(
            &shopItem(decalGrid, fmt::format("Decal{}", i), cellAt(i, 4, 170.f, 150.f), 150.f, shop,
                      "decals", i, picture, theme::kText, i == 0 ? "NONE" : ""));
    }
    auto decalFoot = tabFoot(decalTab, shop, "buy_decal_PERMANENT", "Equiped_Decal");
    shop.buydecaltext = decalFoot.caption;
    shop.buybtnD = decalFoot.buy;
    shop.playbtnD = decalFoot.equip;
    // tabFoot writes the longer "CLICK TO EQUIP" on each tab; this replaces it for decals. It
    // relies on the button's text being its first child.
    decalFoot.equip->child(0)->get<Text>()->text = "EQUIP";

    Object& tyreTab = *shop.bodyparts[2];
    Object& tyreGrid =
        ui::group(tyreTab, "Items", at(Vec2(0.f), Vec2(0.f), Vec2(kShopWidth, 560.f), Vec2(0.f)));
    // The tyre cells are smaller than the others, 90 instead of 150, so that six fit in a row.
    for (int i = 0; i < vehicle::kTyreModelCount; ++i)
        shop.items[customizedscript::Tyre].push_back(
            &shopItem(tyreGrid, fmt::format("Tyre{}", i), cellAt(i, 6, 100.f, 90.f), 90.f, shop,
                      "Tires", i, tyreThumbnail(assets, i), theme::kText));
    auto tyreFoot = tabFoot(tyreTab, shop, "buy_Tires_PERMANENT", "Equiped_Tire");
    shop.buyTiretext = tyreFoot.caption;
    shop.buybtnT = tyreFoot.buy;
    shop.playbtnT = tyreFoot.equip;

    Object& tuningTab = *shop.bodyparts[3];
    auto& tuning = tuningTab.add<wheelwidthcheck>();
    // The sliders hold changes from the car as built and not absolute sizes, so 0 leaves the tyres
    // as they were.
    tuning.widthslid = &tuningSlider(tuningTab, "Width", "TYRE WIDTH", 20.f, 0.f, 0.4f);
    tuning.wheelheight =
        &tuningSlider(tuningTab, "Height", "TYRE SIZE", 150.f, 0.f, vehicle::Car::kLargestTyre);
    // Soft and raised to the left, stiff and lowered to the right; the car as built between.
    tuning.suspension =
        &tuningSlider(tuningTab, "Suspension", "SUSPENSION: SOFT - STIFF", 280.f, -1.f, 1.f);
    tuning.camber = &tuningSlider(tuningTab, "Camber", "CAMBER", 410.f, 0.f, 1.f);
    // Over the sliders while the car on show is not owned: it cannot be tuned.
    Object& locked =
        ui::panel(tuningTab, "Locked",
                  at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(kShopWidth, 530.f), Vec2(0.5f, 0.f)),
                  Color(0.06f, 0.08f, 0.12f, 0.94f), 28.f);
    ui::icon(locked, "Lock", at(Vec2(0.5f, 0.f), Vec2(0.f, 120.f), Vec2(110.f), Vec2(0.5f, 0.f)),
             ui::lockIcon(tuningTab.engine().assets()), theme::kTextDim);
    ui::label(
        locked, "Text",
        at(Vec2(0.5f, 0.f), Vec2(0.f, 260.f), Vec2(kShopWidth - 80.f, 120.f), Vec2(0.5f, 0.f)),
        "BUY THIS CAR TO TUNE IT", 44.f, theme::kText, TextAlign::Center, false);
    // The cover is 530 high, while the flag button at the foot of the 760 high tab starts at 760 -
    // 30 - 120 = 610, so flags can still be picked while the sliders are covered. It starts
    // hidden, and wheelwidthcheck, which holds the pointer, is left to show it.
    locked.setShown(false);
    tuning.lockednote = &locked;
    buildFlagPicker(m, tuningTab, shop);
}

// What the car on show is: its name and its four stat bars, which grow from nothing each
// time another car comes on show. The card comes in a moment after the garage first opens.
void buildCarCard(Object& select) {
    // The card belongs to the car picker, so it disappears with it when the shop opens. Two
    // scripts share it: one for the name, one for the bars.
    Object& card = ui::panel(select, "CarCard",
                             at(Vec2(0.f, 0.f), Vec2(230.f, 205.f), Vec2(520.f, 330.f), Vec2(0.f)),
                             Color(0.05f, 0.07f, 0.11f, 0.8f), 30.f);
    card.get<Image>()->raycastTarget = false;
    Object& name =
        ui::label(card, "Name", at(Vec2(0.f, 0.f), Vec2(30.f, 18.f), Vec2(460.f, 70.f), Vec2(0.f)),
                  "", 58.f, theme::kText, TextAlign::Left);
    auto& naming = card.add<showroomcarname>();
    naming.label = name.get<Text>();
    for (int i = 0; i < kCarCount; ++i) {
        std::string title = carDesign(i).name;
        // The cast to unsigned char matters: toupper is undefined for a negative char, which a
        // letter outside ASCII can be.
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        naming.names[static_cast<std::size_t>(i)] = std::move(title);
    }
    auto& bars = card.add<speedcontroller>();
    for (int i = 0; i < kCarCount; ++i) {
        // The four values are stored in the order comfort, brakes, engine, landing gear. The
        // titles and slots below follow the same order, so the three lists must be changed
        // together; the last bar is shown to the player as "HANDLING".
        const GarageBars b = garageBars(i);
        bars.carTargets.push_back({b.comfort, b.brakes, b.engine, b.landingGear});
    }
    const char* titles[] = {"COMFORT", "BRAKES", "ENGINE", "HANDLING"};
    // Pointers to the script's own fields, so the loop can store each bar it makes in the matching
    // one.
    Ref<Object>* slots[] = {&bars.comfort, &bars.brakes, &bars.engine, &bars.landinggear};
    for (int i = 0; i < 4; ++i) {
        // The rows start at 104, 160, 216 and 272; the last label ends at 312, within the card's
        // 330. A fifth row would need a taller card.
        const float y = 104.f + 56.f * static_cast<float>(i);
        ui::label(card, fmt::format("{}Label", titles[i]),
                  at(Vec2(0.f), Vec2(30.f, y), Vec2(200.f, 40.f), Vec2(0.f)), titles[i], 30.f,
                  theme::kTextDim, TextAlign::Left);
        auto bar = ui::progressBar(
            card, titles[i], at(Vec2(0.f), Vec2(230.f, y + 6.f), Vec2(260.f, 28.f), Vec2(0.f)));
        *slots[i] = &bar.object;
    }
    // The card is hidden, and the script that reveals it sits on the picker around it and not on
    // the card itself.
    card.setShown(false);
    select.add<controlleronoff>().controllerelementsz = {&card};
}

// The 360 button hands the camera from the follow view to the free orbit and back.
void buildViewToggle(Menu& m, Object& select) {
    auto toggle =
        ui::button(select, "View360",
                   at(Vec2(1.f, 1.f), Vec2(-60.f, -210.f), Vec2(130.f, 110.f), Vec2(1.f, 1.f)),
                   "360", theme::kPanelLight, 40.f);
    toggle.image.cornerRadius = 40.f;
    // The script gets the button's image and both colours as well, so it can show on the button
    // itself which camera is in use.
    toggle.button.onClick.bind(*m.framing, "freeview");
    m.framing->freeviewButton = &toggle.image;
    m.framing->lit = theme::kNeutral;
    m.framing->unlit = theme::kPanelLight;
}

// Builds the car picker, the cash pop-up and the shop page, and gives planeselection the objects
// it works with. The loading and black panels are passed in because they live on the overlay
// canvas, so they have to be built before this is called.
void buildGarage(Menu& m, Object& garage, Object& loadingPanel, Object& blackPanel) {
    planeselection& cars = *m.garage;

    // In a tall window under the grown back button, clear of the top bar.
    const Vec2 underBack(-180.f, ui::kBelowTallTopBar);
    ui::whenTall(
        ui::label(garage, "Title",
                  at(Vec2(0.f, 0.f), Vec2(220.f, 40.f), Vec2(700.f, 100.f), Vec2(0.f, 0.f)),
                  "GARAGE", 84.f, theme::kAccent, TextAlign::Left),
        underBack);
    Object& levelCaption = ui::label(
        garage, "Level", at(Vec2(0.f, 0.f), Vec2(224.f, 132.f), Vec2(700.f, 56.f), Vec2(0.f, 0.f)),
        "LEVEL : 0", 44.f, theme::kText, TextAlign::Left);
    ui::whenTall(levelCaption, underBack);
    garage.add<levelselectedtext>().levelselectedt = levelCaption.get<Text>();

    // Everything that belongs to picking a car goes into this one group, so hiding it clears the
    // screen for the shop. The title and the level caption hang on the garage panel instead and
    // stay.
    Object& select = ui::group(garage, "CarSelect", ui::stretch());
    m.gui->carselectui = &select;
    // The way back lives with the car picker: the shop, drawn over it, has its own.
    Object& back =
        ui::group(select, "BackGroup",
                  at(Vec2(0.f, 0.f), Vec2(40.f, 45.f), Vec2(150.f, 120.f), Vec2(0.f, 0.f)));
    ui::whenTall(back, Vec2(0.f), ui::kTallGrow);
    auto backBtn =
        ui::button(back, "Back", ui::stretch(), "\xe2\x97\x80", theme::kPanelLight, 60.f);
    backBtn.image.cornerRadius = 40.f;
    backBtn.object.add<BackButton>();
    // Two calls on one click: GuiManagers is told to leave the selection, and the garage script,
    // which keeps its own state about the cars, is told as well.
    backBtn.button.onClick.bind(*m.gui, "GuiButtons", std::string("BackFromSelection"));
    backBtn.button.onClick.bind(cars, "lvlSelectionGO");
    bound(select, "Prev", at(Vec2(0.f, 0.5f), Vec2(60.f, 0.f), Vec2(140.f, 200.f), Vec2(0.f, 0.5f)),
          "\xe2\x97\x80", theme::kAccent, cars, "prevbtn", {}, 70.f)
        .text.color = theme::kInk;
    bound(select, "Next",
          at(Vec2(1.f, 0.5f), Vec2(-60.f, 0.f), Vec2(140.f, 200.f), Vec2(1.f, 0.5f)),
          "\xe2\x96\xb6", theme::kAccent, cars, "nextbtn", {}, 70.f)
        .text.color = theme::kInk;
    Object& price = ui::panel(
        select, "Price", at(Vec2(0.5f, 1.f), Vec2(0.f, -215.f), Vec2(520.f, 90.f), Vec2(0.5f, 1.f)),
        Color(0.05f, 0.07f, 0.11f, 0.85f), 45.f);
    Object& priceText = ui::label(price, "Text", ui::stretch(), "OWNED", 52.f, theme::kAccent);
    cars.buyplaytext = priceText.get<Text>();
    // Buy and Play share one rectangle, so only one should be visible at a time. Both are created
    // shown, and planeselection is given both below so that it can switch between them.
    auto buy = bound(select, "Buy",
                     at(Vec2(0.5f, 1.f), Vec2(0.f, -50.f), Vec2(460.f, 140.f), Vec2(0.5f, 1.f)),
                     "BUY", theme::kAccent, cars, "buy_PERMANENT", {}, 72.f);
    buy.text.color = Color(0.25f, 0.16f, 0.f, 1.f);
    auto play = bound(select, "Play",
                      at(Vec2(0.5f, 1.f), Vec2(0.f, -50.f), Vec2(460.f, 140.f), Vec2(0.5f, 1.f)),
                      "PLAY", theme::kGo, cars, "select_PERMANENT", {}, 72.f);
    cars.buybtn = &buy.object;
    cars.playbtn = &play.object;

    Engine& engine = m.engine;
    // Makes both free-cash buttons, the one in the picker and the one in the pop-up, so they act
    // alike: each calls watchfreeCash on the garage and asks for a rewarded video. If there is no
    // ads manager, the second call does nothing.
    const auto freeCash = [&](Object& parent, std::string name, UiRect rect, std::string text) {
        auto b = ui::button(parent, std::move(name), rect, std::move(text), theme::kOffer, 44.f);
        b.button.onClick.bind(cars, "watchfreeCash");
        b.button.onClick.bind([&engine] { callAds(engine, &AdsManager::RewardedvideoAD); });
        return b;
    };
    freeCash(select, "FreeCash",
             at(Vec2(0.f, 1.f), Vec2(60.f, -50.f), Vec2(420.f, 120.f), Vec2(0.f, 1.f)),
             "\xe2\x96\xb6 FREE +5000");

    auto customise =
        bound(select, "Customise",
              at(Vec2(1.f, 1.f), Vec2(-60.f, -50.f), Vec2(420.f, 120.f), Vec2(1.f, 1.f)),
              "CUSTOMISE", theme::kNeutral, *m.gui, "customise", {}, 46.f);
    // A blinking tag draws the eye to the shop.
    Object& tag =
        ui::panel(customise.object, "NewTag",
                  at(Vec2(1.f, 0.f), Vec2(14.f, -22.f), Vec2(120.f, 50.f), Vec2(1.f, 0.f)),
                  changetexturecolor::kCyan, 25.f);
    // The tag overlaps the corner of the button, so it lets clicks through to it.
    tag.get<Image>()->raycastTarget = false;
    ui::label(tag, "Text", ui::stretch(), "NEW", 32.f, Color(0.08f, 0.1f, 0.16f, 1.f));
    tag.add<changetexturecolor>();

    buildCarCard(select);
    buildViewToggle(m, select);

    Object& custom = ui::group(garage, "Customise", ui::stretch());
    // The shop page starts hidden and is handed to GuiManagers, whose "customise" method the
    // button above calls.
    custom.setShown(false);
    m.gui->custompage = &custom;

    Object* buyScreen = nullptr;
    // dialog returns the box that takes the contents and sets buyScreen to the whole screen around
    // it. The box is what gets filled; the screen is what is shown, hidden and given to the
    // scripts.
    Object& box = dialog(garage, "BuyPanel", Vec2(980.f, 560.f), "NOT ENOUGH CASH", &buyScreen);
    m.beforeHidden = buyScreen;  // hidden as the scene starts
    auto& close = buyScreen->add<Closethisonepanel>();
    ui::label(box, "Message",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 180.f), Vec2(900.f, 120.f), Vec2(0.5f, 0.f)),
              "Finish levels for cash, or watch a video for 5000 free.", 42.f, theme::kText,
              TextAlign::Center, false);
    auto watch = freeCash(
        box, "Watch", at(Vec2(0.5f, 1.f), Vec2(-225.f, -50.f), Vec2(420.f, 130.f), Vec2(0.5f, 1.f)),
        "\xe2\x96\xb6 FREE +5000");
    // A third call on this button: after asking for the video, the pop-up has no more use, so it
    // is closed as well.
    watch.button.onClick.bind(close, "closethispanel");
    ui::backStep(bound(box, "Ok",
                       at(Vec2(0.5f, 1.f), Vec2(225.f, -50.f), Vec2(420.f, 130.f), Vec2(0.5f, 1.f)),
                       "OK", theme::kNeutral, close, "closethispanel", {}, 56.f));
    // One pop-up serves both the garage and the shop, which receives it in the next call, so a car
    // and a shop item that cost too much lead to the same message.
    cars.BuyPanel = buyScreen;
    buildShop(m, custom, select, *buyScreen);

    cars.Loadingpanel = &loadingPanel;
    cars.blackpanel = &blackPanel;
}

// The panel shown while the level loads: the level and mode, a bar and the tips.
Object& buildLevelLoading(Menu& m) {
    // An opaque panel on the overlay canvas, so it hides the panels and dialogs while a level
    // loads. It starts hidden, and the scripts on its texts supply the level, the mode and the
    // tip.
    Object& p =
        ui::panel(*m.overlay, "LevelLoading", ui::stretch(), Color(0.05f, 0.07f, 0.12f, 1.f), 0.f);
    p.setShown(false);
    ui::image(p, "Glow", at(Vec2(0.5f, 0.4f), Vec2(0.f), Vec2(1100.f, 1100.f)),
              Color(0.16f, 0.24f, 0.42f, 0.45f), Shape::Circle);
    ui::label(p, "Level", at(Vec2(0.5f, 0.24f), Vec2(0.f), Vec2(1200.f, 170.f)), "LEVEL", 150.f,
              theme::kAccent)
        .add<LEVEL_Count>();
    ui::label(p, "Mode", at(Vec2(0.5f, 0.38f), Vec2(0.f), Vec2(1000.f, 90.f)), "", 70.f)
        .add<modeselectedtext>();
    auto bar = ui::progressBar(p, "Bar", at(Vec2(0.5f, 0.66f), Vec2(0.f), Vec2(1200.f, 44.f)));
    Object* front = nullptr;
    Object* back = nullptr;
    // barCar makes the car that rides on the bar and sets front and back, which the loading script
    // needs below, so this must come first.
    bar.slider.handle = &ui::barCar(bar.object, front, back);
    bar.slider.setValueWithoutNotify(0.f);
    auto& loadingBar = bar.object.add<sliderzloading>();
    loadingBar.front = front;
    loadingBar.back = back;
    ui::label(p, "Loading", at(Vec2(0.5f, 0.76f), Vec2(0.f), Vec2(800.f, 70.f)), "LOADING", 50.f,
              theme::kTextDim);
    ui::label(p, "Tip", at(Vec2(0.5f, 0.87f), Vec2(0.f), Vec2(1700.f, 70.f)), "", 46.f,
              theme::kText, TextAlign::Center, false)
        .add<Loadingwritings>();
    return p;
}

void buildSettings(Menu& m, Object& topBar) {
    Object* screen = nullptr;
    Object& box = dialog(*m.dialogs, "Settings", Vec2(900.f, 700.f), "SETTINGS", &screen);
    screen->setShown(false);
    // The script that opens and closes the dialog sits on the top bar and not on the dialog, which
    // is hidden from the start.
    auto& opener = topBar.add<settinbtn>();
    opener.settingPanel = screen;
    auto gear = bound(topBar, "SettingsButton",
                      at(Vec2(1.f, 0.5f), Vec2(0.f), Vec2(110.f, 110.f), Vec2(1.f, 0.5f)),
                      "\xe2\x9a\x99", theme::kPanelLight, opener, "settingpanels", {}, 70.f);
    gear.image.shape = Shape::Circle;
    bound(box, "Privacy",
          at(Vec2(0.5f, 0.f), Vec2(0.f, 180.f), Vec2(640.f, 110.f), Vec2(0.5f, 0.f)),
          "PRIVACY POLICY", theme::kNeutral, *m.gui, "GuiButtons", std::string("ppolicy"), 46.f);
    bound(box, "Rate", at(Vec2(0.5f, 0.f), Vec2(0.f, 310.f), Vec2(640.f, 110.f), Vec2(0.5f, 0.f)),
          "RATE US", theme::kNeutral, *m.gui, "Openlinks", std::string("Rate"), 46.f);
    bound(box, "More", at(Vec2(0.5f, 0.f), Vec2(0.f, 440.f), Vec2(640.f, 110.f), Vec2(0.5f, 0.f)),
          "MORE GAMES", theme::kNeutral, *m.gui, "Openlinks", std::string("more"), 46.f);
    // Closing goes through the same script that opened the dialog, so one object keeps track of
    // it.
    ui::backStep(bound(box, "Close",
                       at(Vec2(1.f, 0.f), Vec2(-24.f, 24.f), Vec2(84.f, 84.f), Vec2(1.f, 0.f)), "X",
                       theme::kStop, opener, "close", {}, 50.f));

    // Sound settings, opened from the home panel's sound button.
    m.gui->Sound_manage = &buildSoundSettings(*m.dialogs, "Sound").object();
}

// Builds the privacy notice with its own script on the screen. Unlike the settings, the screen is
// not hidden here; PPOLICY holds it in ppgamobject and takes both buttons' clicks.
void buildPrivacyNotice(Menu& m) {
    Object* screen = nullptr;
    Object& box = dialog(*m.dialogs, "Privacy", Vec2(1100.f, 620.f), "YOUR PRIVACY", &screen);
    auto& notice = screen->add<PPOLICY>();
    notice.ppgamobject = screen;
    ui::label(box, "Line1",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 175.f), Vec2(1000.f, 60.f), Vec2(0.5f, 0.f)),
              "Lumiroad keeps your progress on this device.", 42.f, theme::kText, TextAlign::Center,
              false);
    ui::label(box, "Line2",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 240.f), Vec2(1000.f, 60.f), Vec2(0.5f, 0.f)),
              "Read our policy to see how adverts use your data.", 42.f, theme::kText,
              TextAlign::Center, false);
    bound(box, "Read",
          at(Vec2(0.5f, 1.f), Vec2(-250.f, -50.f), Vec2(460.f, 130.f), Vec2(0.5f, 1.f)),
          "READ POLICY", theme::kNeutral, notice, "ppolicyonly", {}, 48.f);
    bound(box, "Accept",
          at(Vec2(0.5f, 1.f), Vec2(250.f, -50.f), Vec2(460.f, 130.f), Vec2(0.5f, 1.f)), "ACCEPT",
          theme::kGo, notice, "acceptedpp", {}, 52.f);
}

}  // namespace

// Runs the builders in an order that their pointers depend on: the controller first, since buttons
// bind to it; then the showroom, which supplies the cars; then the canvases and empty panels; then
// their contents. The lookups by path come last, when the named objects exist.
void buildMainMenuScene(Scene& scene) {
    buildSharedInstances(scene);
    // Only the scene and the engine are given; the other members take their null defaults. This
    // Menu is gone when the function returns, so no handler may keep a reference to it.
    Menu m{scene, scene.engine()};

    m.gui = &scene.create("MenuController").add<GuiManagers>();
    buildShowroom(m);

    m.canvas = &ui::canvas(scene, "Canvas");
    // The last argument sets the order of the canvases: dialogs lie over the panels, the overlay
    // over the dialogs and the backdrop over them all, so the black fade also covers the loading
    // panel.
    m.dialogs = &ui::canvas(scene, "Dialogs", 10);
    m.overlay = &ui::canvas(scene, "Overlay", 20);
    Object& backdrop = ui::canvas(scene, "Backdrop", 30);

    // The five main panels, by index: 0 home, 1 level grid, 2 exit, 3 unused, 4 garage.
    Object& home = ui::fill(*m.canvas, "Home");
    Object& levels =
        ui::panel(*m.canvas, "Levels", ui::stretch(), Color(0.06f, 0.08f, 0.13f, 0.97f), 0.f);
    Object& exit = ui::fill(*m.canvas, "Exit");
    // Stays empty, but holds index 3 so that the garage keeps index 4.
    Object& spare = ui::fill(*m.canvas, "Spare");
    Object& garage = ui::fill(*m.canvas, "Garage");
    Object& modes =
        ui::panel(*m.canvas, "Modes", ui::stretch(), Color(0.06f, 0.08f, 0.13f, 0.97f), 0.f);
    m.gui->Guipanels = {&home, &levels, &exit, &spare, &garage};
    // The mode panel is kept in its own field and is not one of the indexed panels, so code that
    // walks Guipanels does not reach it. It still has to be hidden in the loop below, after which
    // only home is on show.
    m.gui->modeselected = &modes;
    for (Object* hidden : {&levels, &exit, &spare, &garage, &modes}) hidden->setShown(false);

    buildHome(m, home);
    modeCards(modes, *m.gui);
    buildLevels(m, levels);
    buildExit(m, exit);

    Object& topBar = buildTopBar(m);
    Object& loadingPanel = buildLevelLoading(m);
    Object& blackPanel = ui::image(*m.overlay, "BlackPanel", ui::stretch(), colors::kClear);
    // The panel spans the whole screen, so it would otherwise swallow clicks even while it is
    // clear.
    blackPanel.get<Image>()->raycastTarget = false;
    blackPanel.add<fade_inout>().val = 3.f;
    blackPanel.setShown(false);
    buildGarage(m, garage, loadingPanel, blackPanel);
    buildSettings(m, topBar);
    // Settings, sound and this notice share the dialogs canvas, where later children lie on top.
    // Built after the others, the notice is drawn over them.
    buildPrivacyNotice(m);
    // Both pop-ups come out of buildGarage: it sets beforeHidden itself, and afterHidden is set by
    // the flag picker further down the call chain. Wiring them any earlier would store null.
    auto& popups = m.gui->object().add<Beforeaftercheck>();
    popups.beforec = m.beforeHidden;
    popups.afterc = m.afterHidden;
    // The camera and the wallet are found by name and dereferenced at once, so the names given in
    // buildShowroom and buildTopBar must stay as they are.
    buildRewards(scene, {*scene.find("Showroom/Camera"), *m.canvas, *m.dialogs, home,
                         *topBar.findChild("Wallet"), topBar});
    buildAdTestPanel(scene);

    Object& fadeBg = ui::image(backdrop, "Black", ui::stretch(), colors::kBlack);
    // The black image covers the screen above the other canvases, so it must let clicks through to
    // them.
    fadeBg.get<Image>()->raycastTarget = false;
    fadeBg.add<black>().FadeOutSpeed = 3.f;
    fadeBg.setShown(false);
    m.gui->black_bg = &fadeBg;

    if (Object* camera = scene.find("Showroom/Camera")) addScreenCapture(scene, *camera);
    // The path follows the names given in buildMainMenuScene and buildHome; if one of them
    // changes, the lookup finds nothing and the share panel is left out without an error.
    if (Object* share = scene.find("Canvas/Home/Buttons/Share")) addSharePanel(*m.dialogs, *share);
}

}  // namespace lumi
