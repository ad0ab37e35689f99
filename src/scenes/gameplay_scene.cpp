// The level scene "GamePlay": the courses under "Levels", the player's car spawned at the
// course's spawn point, the chase and end cameras, and the level's interface on the
// 1920×1080 reference (landscape phone layout), every control bound to its operation.
//
// Keyboard play (each key presses its on-screen control, so it works only while that
// control is on show and not covered):
//   Enter        turn the ignition key; on the result panels: Next / Retry, on pause: Resume
//   B            fasten the seatbelt
//   1 / 2 / 3    gear lever to drive / neutral / reverse
//   Arrows, WASD drive (throttle, brake, steering); Space: handbrake
//   P, Escape    pause and resume (Escape also closes the control options)
//   H            horn            C  camera switch        O  control options
//   F1 F2 F3     speed 1, 2, 3
//   R            restart (pause and result panels)       M  home / menu      L  level grid
//   K            a screenshot; V held: one every frame
#include "scenes/gameplay_scene.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/assert.hpp"
#include "engine/engine.hpp"
#include "game/capture/ScreenCapture.hpp"
#include "game/flow/Introgame.hpp"
#include "game/flow/black.hpp"
#include "game/level/CameraControllerGM.hpp"
#include "game/level/ControlOptions.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/FinishDemocam.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/LevelAutopilot.hpp"
#include "game/level/LevelKeys.hpp"
#include "game/level/LeverHandler.hpp"
#include "game/level/PlayerVehicleSpawner.hpp"
#include "game/level/hoodcameracheck.hpp"
#include "game/level/outcamera.hpp"
#include "game/level/wheelcameracheck.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/capture_parts.hpp"
#include "scenes/car_catalogue.hpp"
#include "scenes/cars.hpp"
#include "scenes/course.hpp"
#include "scenes/course_format.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/sound_settings.hpp"

namespace lumi {

namespace {

// A vehicle controller for the rest of the run when the platform did not add one (tests that
// build the scene on a bare engine); the game's services normally do.
void ensureVehicleController(Scene& scene) {
    Engine& engine = scene.engine();
    if (!engine.service<vehicle::VehicleController>())
        engine.addService(std::make_unique<vehicle::VehicleController>(engine));
}

void bindKeys(gameplay::Level& level) {
    Scene& s = level.scene;
    LevelKeys& k = level.keys;
    auto press = [&](Key key, const char* path) {
        Object* o = s.find(path);
        LUMI_ASSERT(o != nullptr, path);
        k.presses.push_back({key, o});
    };
    press(Key::Enter, "Prompts/Key_Car_start/Box/Card/KeyButton");
    press(Key::B, "Prompts/seatbel/SeatbeltButton");
    for (Key key : {Key::P, Key::Escape}) {
        press(key, "Canvas2/PauseButton");
        press(key, "Panels/paused/Box/Card/Resume");
    }
    press(Key::Escape, "Panels/controlgo/Box/Card/Close");
    press(Key::H, "Canvas2/HornButton");
    press(Key::C, "Canvas2/CameraButton");
    press(Key::O, "Canvas2/OptionsButton");
    press(Key::F1, "Canvas2/SpeedSelector/Speed1");
    press(Key::F2, "Canvas2/SpeedSelector/Speed2");
    press(Key::F3, "Canvas2/SpeedSelector/Speed3");
    press(Key::Enter, "Panels/completed/Box/Card/Next");
    press(Key::Enter, "Panels/failed/Box/Card/Restart");
    press(Key::Enter, "Panels/paused/Box/Card/Resume");
    press(Key::R, "Panels/paused/Box/Card/Restart");
    press(Key::R, "Panels/failed/Box/Card/Restart");
    press(Key::R, "Panels/completed/Box/Card/Restart");
    press(Key::M, "Panels/paused/Box/Card/Home");
    press(Key::M, "Panels/failed/Box/Card/Menu");
    press(Key::M, "Panels/completed/Box/Card/Home");
    press(Key::L, "Panels/failed/Box/Card/Levels");
    press(Key::L, "Panels/completed/Box/Card/Levels");
    k.levers.assign(level.levers.begin(), level.levers.end());
    k.leverStops = {{Key::Num1, 0.f}, {Key::Num2, 0.5f}, {Key::Num3, 1.f}};
}

// The views from the car's own mounts, switched by the camera button; they ride along with
// every copy of the car.
void addMountCameras(Object& car) {
    auto mount = [&](std::string_view mountName, const char* name, float fov) -> Object& {
        Object* at = car.findChild(mountName);
        LUMI_ASSERT(at != nullptr, "car without a camera mount");
        Object& eye = at->addChild(name);
        auto& camera = eye.add<Camera>();
        camera.enabled = false;
        camera.fieldOfView = fov;
        camera.nearClip = 0.05f;
        return eye;
    };
    mount(vehicle::parts::kHoodCam, "HoodCamera", 60.f).add<hoodcameracheck>();
    mount(vehicle::parts::kWheelCam, "WheelCamera", 65.f).add<wheelcameracheck>();
}

// A black sheet over the whole window that fades itself out; it never takes the pointer.
template <typename Fade>
void addBlackOverlay(Scene& scene, const char* name, int sortOrder, float speed) {
    Object& canvas = ui::canvas(scene, name, sortOrder);
    Object& sheet = ui::image(canvas, "Black", ui::stretch(), colors::kBlack);
    sheet.get<Image>()->raycastTarget = false;
    sheet.add<Fade>().FadeOutSpeed = speed;
}

// The intro flight's camera starts above the car's spawn point, looking down on the course.
void buildIntroCamera(Scene& scene, Object& chase, const Object* spawn) {
    Object& eye = scene.create("IntroCamera");
    auto& camera = eye.add<Camera>();
    camera.fieldOfView = 55.f;
    camera.depth = 2;  // above the chase camera until it hands over
    if (spawn) {
        const Vec3 at = spawn->position();
        const Vec3 back = spawn->rotation() * Vec3(0.f, 0.f, -1.f);
        eye.setPosition(at + back * 20.f + kUp * CameraControllerGM::kRise);
        eye.lookAt(Vec3(0.f));  // the course's centre
        eye.setPosition(eye.position() - kUp * CameraControllerGM::kRise);
    }
    auto& intro = eye.add<CameraControllerGM>();
    intro.cameramain = &chase;
    for (auto [field, path] : {std::pair{&intro.Canvas1, "Canvas1"},
                               {&intro.Canvas2, "Canvas2"},
                               {&intro.Canvas3, "Canvas3"}})
        *field = scene.find(path);
}

}  // namespace

void buildLevelLights(Scene& scene) {
    // Shadows as far as the chase camera reads the course (the menu's studio sets less).
    scene.engine().renderSettings().shadowDistance = RenderSettings{}.shadowDistance;
    Object& sun = scene.create("Sun");
    sun.setEuler({52.f, -38.f, 0.f});
    auto& light = sun.add<Light>();
    light.intensity = 1.15f;
    light.shadows = true;
    Object& fill = scene.create("SkyFill");
    fill.setEuler({-30.f, 140.f, 0.f});
    auto& sky = fill.add<Light>();
    sky.color = {0.62f, 0.72f, 0.95f, 1.f};
    sky.intensity = 0.28f;
}

void buildGamePlayScene(Scene& scene) {
    buildSharedInstances(scene);
    ensureVehicleController(scene);
    Engine& engine = scene.engine();
    const Prefs& prefs = engine.prefs();
    // Started straight into the level (no level picked in this run): the stored one.
    if (GuiManagers::lvlNumber < 1) GuiManagers::lvlNumber = std::max(1, saved::filedLevel(prefs));

    buildLevelLights(scene);
    // One child per layout; only the one this level plays is furnished, the others stay
    // empty, so that the scene builds in the time of one course.
    Object& levels = scene.create("Levels");
    const auto& courses = gameCourses(engine);
    const int count = static_cast<int>(courses.size());
    const int shown =
        GameManager::layoutIndex(prefs.getInt(keys::kModeSelection), GuiManagers::lvlNumber, count);
    for (int i = 0; i < count; ++i) {
        if (i == shown) {
            buildCourse(levels, courses[static_cast<std::size_t>(i)], i);
        } else {
            levels.addChild(fmt::format("Course{}", i)).setShown(false);
        }
    }

    Object& host = scene.create("GameManager");
    auto& gm = host.add<GameManager>();
    gm.Levels = &levels;
    gameplay::Level level{scene, gm, host.add<LeverHandler>(), host.add<ControlOptions>(),
                          host.add<LevelKeys>()};
    level.mode = prefs.getInt(keys::kModeSelection);
    level.level = GuiManagers::lvlNumber;

    Object& templates = scene.create("Templates");
    templates.setShown(false);
    gameplay::buildTemplates(level, templates);

    gameplay::buildDrivingControls(level);
    gameplay::buildStatus(level);
    gameplay::buildHud(level);
    gameplay::buildPrompts(level);
    gameplay::buildPanels(level);
    bindKeys(level);
    auto& pilot = host.add<LevelAutopilot>();
    pilot.keyPrompt = gm.Key_Car_start;
    pilot.levers = level.lever.levers;

    // The garage's cars, each with the contact script that decides the level.
    Object& spawnerHost = scene.create("PlayerVehicleSpawner");
    auto& spawner = spawnerHost.add<PlayerVehicleSpawner>();
    for (int i = 0; i < kCarCount; ++i) {
        Object& car = buildCarTemplate(scene, &templates, i);
        addMountCameras(car);
        addCarAppliers(car, CarStage::Level);
        auto& check = car.add<Failecomplete_check>();
        check.confetti = level.confettiTemplate;
        check.confittego = level.confettiLayer;
        check.firstpoint = level.confettiLeft;
        check.secondpoint = level.confettiRight;
        spawner.spawnVehicleTemplates.push_back(&car);
    }

    buildCarSounds(scene);

    Object& chase = scene.create("ChaseCamera");
    auto& camera = chase.add<Camera>();
    camera.fieldOfView = 55.f;
    chase.add<vehicle::ChaseCamera>();
    chase.add<outcamera>();
    chase.add<Introgame>();
    buildIntroCamera(scene, chase,
                     levels.find(fmt::format("Course{}/{}", shown, courseparts::kSpawnPoint)));
    // The level opens from black behind the loading card, then the black under the card
    // clears onto the intro flight.
    addBlackOverlay<black>(scene, "OpeningBlack", 60, 2.f);
    addBlackOverlay<blackdemo>(scene, "IntroBlack", 16, 1.f);
    auto& capture = addScreenCapture(scene, chase);
    if (Object* shot = scene.find("Panels/paused/Box/Card/Screenshot"))
        shot->get<Button>()->onClick.bind(capture, "CaptureScreenshot");
    if (Object* share = scene.find("Panels/completed/Box/Card/Share"))
        addSharePanel(*scene.find("Panels"), *share);
    Object& end = scene.create("EndCamera");
    auto& endCamera = end.add<Camera>();
    endCamera.fieldOfView = 55.f;
    endCamera.depth = 1;
    endCamera.enabled = false;  // the end shot switches it on
    end.add<FinishDemocam>().endcam = &chase;
}

}  // namespace lumi
