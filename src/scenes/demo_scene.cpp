/*
 * Builds a small parking-lot scene with a lot, painted bays, obstacles, parked cars, a drivable
 * car, lights, two cameras and a simple interface. Set dressing goes through a few helpers: one
 * creates a mesh object, and the others build on it by adding a box collider or by turning shadows
 * off for paint. The bay constants place the lines, the target, the bollards, the parked cars and
 * the cameras, so these move together. The player's car is not placed directly: a script holds a
 * hidden template and a start pose, and asks the engine's vehicle service to spawn the car once
 * the script starts. That service must therefore be registered before the script starts. The sky,
 * fog and ambient values are written to the engine's own render settings.
 */
#include "scenes/demo_scene.hpp"

#include <array>
#include <string>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/procedural_mesh.hpp"
#include "engine/procedural_texture.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/cars.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

namespace {

// The row is centred on x = 0. Seven bays of 2.9 m make 20.3 m, so it runs from x = -10.15 to
// 10.15, and the 5.6 m depth about z = 9 runs from 6.2 to 11.8. Bays count from zero, so bay 3 is
// the middle one and its centre is -10.15 + 2.9 * 3.5 = 0.
constexpr float kBayWidth = 2.9f;
constexpr float kBayDepth = 5.6f;
constexpr int kBays = 7;
constexpr int kTargetBay = 3;
constexpr float kBayRowZ = 9.f;  // centre of the bay row

// Puts the drivable player car on the lot from its hidden template.
class DemoDriver : public Cloneable<DemoDriver, Script> {
public:
    // These fields are filled in after the script has been added to its object, so they count only
    // because they are read in started() and not at construction.
    Ref<Object> carTemplate;
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};

protected:
    void started() override {
        auto* vehicles = engine().service<vehicle::VehicleController>();
        // Without the service or a template no car is spawned, and the rest of the scene is
        // unaffected.
        if (vehicles && carTemplate)
            vehicles->spawn(*carTemplate, position, rotation, true, true, true);
    }
};

// Rounded a few centimetres, with a bevelled stand-in for the software preset, where the two
// look the same at half resolution.
std::shared_ptr<Mesh> rounded(Vec3 size, float radius) {
    return meshes::withCoarse(meshes::roundedBox(size, radius, 2),
                              meshes::roundedBox(size, radius, 1));
}
// At full quality too, from where that stand-in looks the same.
Object& farBevelled(Object& o, float radius) {
    // Needs an object that already has a MeshRenderer, with a mesh from rounded(), because the
    // coarse mesh stored there is reused as the far shape. Pass the radius that rounded() was
    // given: the kerbs use 0.05 for both, the barriers 0.08 and the blocks 0.06.
    MeshRenderer& look = *o.get<MeshRenderer>();
    meshes::useFarRounding(look, look.mesh->coarse, radius);
    return o;
}

std::shared_ptr<Material> material(std::string name, Color color, float smoothness = 0.3f,
                                   std::shared_ptr<Texture> texture = nullptr) {
    auto m = makeMaterial(std::move(name), color, smoothness);
    // Without a texture the material keeps its plain colour.
    if (texture) m->setTexture("_MainTex", std::move(texture));
    return m;
}

// Position and angles are local to the parent. The object is returned so that callers can add a
// collider or change its renderer. On its own it has no collider, and the car passes through it.
Object& solid(Scene& scene, Object* parent, std::string name, std::shared_ptr<Mesh> mesh,
              std::shared_ptr<Material> mat, Vec3 position, Vec3 euler = Vec3(0.f)) {
    Object& o = scene.create(std::move(name), parent);
    o.localPosition = position;
    o.setLocalEuler(euler);
    o.add<MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
}

// A solid that the car bumps into: a static box around its mesh.
Object& obstacle(Scene& scene, Object* parent, std::string name, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> mat, Vec3 position, Vec3 euler = Vec3(0.f)) {
    // The bounds must be read before the mesh is moved into solid() below, which leaves this
    // pointer empty.
    mesh->computeBounds();
    const Vec3 size = mesh->boundsMax - mesh->boundsMin;
    const Vec3 centre = (mesh->boundsMax + mesh->boundsMin) * 0.5f;
    Object& o =
        solid(scene, parent, std::move(name), std::move(mesh), std::move(mat), position, euler);
    // The centre is passed as well as the size because some meshes do not have their origin in the
    // middle. The cone's outline runs from y = 0.04 to 0.74, so its box is centred at 0.39 and not
    // at 0.
    o.add<BoxCollider>(size, centre);
    return o;
}

// Painted markings lie a hair above the asphalt and cast no shadows.
Object& marking(Scene& scene, Object* parent, std::string name, Vec2 size,
                std::shared_ptr<Material> mat, Vec3 position, float yaw = 0.f,
                Vec2 uvRepeat = Vec2(1.f)) {
    // Made with solid() and not obstacle(), so paint has no collider and the car drives over it.
    Object& o = solid(scene, parent, std::move(name), meshes::plane(size, uvRepeat), std::move(mat),
                      position, Vec3(0.f, yaw, 0.f));
    o.get<MeshRenderer>()->castShadows = false;
    return o;
}

void buildLot(Scene& scene, Object& lot) {
    auto asphalt = material("Asphalt", colors::kWhite, 0.12f, textures::asphalt(256, 7));
    auto grass = material("Grass", colors::kWhite, 0.05f, textures::grass(256, 3));
    auto kerb = material("Kerb", colors::kWhite, 0.1f, textures::concrete(128, 2));
    Object& lawn = solid(scene, &lot, "Grass", meshes::plane({1000.f, 1000.f}, {125.f, 125.f}),
                         grass, {0.f, -0.02f, 0.f});
    lawn.get<MeshRenderer>()->castShadows = false;
    // The lawn lies at y = -0.02 and the box is 1 m thick, so its top is at -0.02 - 0.48 + 0.5 =
    // 0. The asphalt has no collider of its own, so this box is the ground for the whole lot.
    lawn.add<BoxCollider>(Vec3(1000.f, 1.f, 1000.f),
                          Vec3(0.f, -0.48f, 0.f));  // level with the asphalt
    // The sheet covers x from -22 to 22 and z from -14 to 22, which the kerbs below must match.
    // Its texture repeats every 4 m (44 / 11 and 36 / 9), so changing the size means changing the
    // repeats too.
    solid(scene, &lot, "Asphalt", meshes::plane({44.f, 36.f}, {11.f, 9.f}), asphalt,
          {0.f, 0.f, 4.f})
        .get<MeshRenderer>()
        ->castShadows = false;
    // Kerbs around the lot.
    auto longKerb = rounded({44.6f, 0.16f, 0.3f}, 0.05f);
    auto shortKerb = rounded({0.3f, 0.16f, 36.f}, 0.05f);
    // Kerbs are 0.3 m wide, so a centre at 22.15 puts the inner face exactly on the asphalt's edge
    // at 22. The long ones measure 44 + 2 * 0.3 = 44.6 m and close the corners past the ends of
    // the short ones.
    farBevelled(obstacle(scene, &lot, "KerbNorth", longKerb, kerb, {0.f, 0.08f, 22.15f}), 0.05f);
    farBevelled(obstacle(scene, &lot, "KerbSouth", longKerb, kerb, {0.f, 0.08f, -14.15f}), 0.05f);
    farBevelled(obstacle(scene, &lot, "KerbEast", shortKerb, kerb, {22.15f, 0.08f, 4.f}), 0.05f);
    farBevelled(obstacle(scene, &lot, "KerbWest", shortKerb, kerb, {-22.15f, 0.08f, 4.f}), 0.05f);
}

void buildBays(Scene& scene, Object& lot) {
    auto paint = material("LinePaint", colors::kWhite, 0.2f, textures::paintLine(16, 128));
    paint->transparent = true;
    const float rowStart = -kBayWidth * kBays * 0.5f;
    // Neighbouring bays share a line, so seven bays need eight lines; hence <= and not <.
    for (int i = 0; i <= kBays; ++i) {
        const float x = rowStart + kBayWidth * static_cast<float>(i);
        marking(scene, &lot, "BayLine" + std::to_string(i), {0.12f, kBayDepth}, paint,
                {x, 0.006f, kBayRowZ}, 0.f, {1.f, 4.f});
    }
    // The extra 0.12 m is one line width, half at each end, so the back line reaches the outer
    // edges of the first and last bay lines.
    marking(scene, &lot, "BayBackLine", {kBayWidth * kBays + 0.12f, 0.12f}, paint,
            {0.f, 0.006f, kBayRowZ + kBayDepth * 0.5f}, 0.f, {16.f, 1.f});

    // The target bay: a bright outline with a faint fill, and a target in the middle.
    auto target = material(
        "TargetBay", colors::kWhite, 0.2f,
        textures::bayMarking(128, 256, {1.f, 0.78f, 0.1f, 1.f}, 0.07f, {1.f, 0.85f, 0.2f, 0.18f}));
    target->transparent = true;
    target->emission = {0.12f, 0.09f, 0.0f, 1.f};
    const float tx = rowStart + kBayWidth * (kTargetBay + 0.5f);
    // The outline is 0.2 m smaller than the bay each way. Its side is 1.35 m from the centre and
    // the white line's inner edge is at 1.45 - 0.06 = 1.39, so the two do not overlap.
    marking(scene, &lot, "TargetBay", {kBayWidth - 0.2f, kBayDepth - 0.2f}, target,
            {tx, 0.008f, kBayRowZ});
    auto ring = material("TargetRing", {1.f, 0.85f, 0.2f, 0.9f}, 0.2f, textures::targetDecal(128));
    ring->transparent = true;
    // Overlapping paint is stacked by height: white lines at 0.006, the bay outline at 0.008 and
    // this ring at 0.01. Equal heights would make the layers flicker against each other.
    marking(scene, &lot, "TargetRing", {1.6f, 1.6f}, ring, {tx, 0.01f, kBayRowZ});

    // Arrows on the lane and hatching where nobody may park.
    auto arrow = material("Arrow", {1.f, 1.f, 1.f, 0.85f}, 0.2f, textures::arrowDecal(128));
    arrow->transparent = true;
    marking(scene, &lot, "LaneArrow1", {1.4f, 2.6f}, arrow, {-7.f, 0.006f, 1.5f});
    marking(scene, &lot, "LaneArrow2", {1.4f, 2.6f}, arrow, {7.f, 0.006f, 1.5f});
    auto hatch =
        material("Hatching", colors::kWhite, 0.2f,
                 textures::diagonalStripes(64, {1.f, 1.f, 1.f, 0.9f}, {1.f, 1.f, 1.f, 0.f}, 2));
    // Every second stripe has zero alpha, so the asphalt shows between the painted ones only if
    // the material is transparent.
    hatch->transparent = true;
    marking(scene, &lot, "NoParking", {3.f, kBayDepth}, hatch, {rowStart - 1.7f, 0.006f, kBayRowZ},
            0.f, {1.f, 2.f});
}

void buildObstacles(Scene& scene, Object& lot) {
    // Pairs of radius and height, turned about the vertical axis. The outline starts and ends at
    // radius 0, which closes the cone at the bottom and the top.
    const std::vector<Vec2> coneOutline{
        {0.f, 0.04f}, {0.17f, 0.04f}, {0.035f, 0.74f}, {0.f, 0.74f}};
    auto cone = meshes::withCoarse(meshes::lathe(coneOutline, 20), meshes::lathe(coneOutline, 12));
    auto coneBase = meshes::roundedBox({0.42f, 0.05f, 0.42f}, 0.02f, 1);
    auto orange = material("ConeOrange", {1.f, 0.42f, 0.05f, 1.f}, 0.35f);
    auto black = material("Rubber", {0.08f, 0.08f, 0.09f, 1.f}, 0.1f);
    const std::array<Vec3, 6> cones{Vec3{-2.8f, 0.f, 4.2f}, {2.9f, 0.f, 4.4f},
                                    {-5.6f, 0.f, 3.3f},     {5.8f, 0.f, 3.0f},
                                    {-1.3f, 0.f, 13.0f},    {1.6f, 0.f, 13.0f}};
    for (std::size_t i = 0; i < cones.size(); ++i) {
        Object& c = scene.create("Cone" + std::to_string(i), &lot);
        c.localPosition = cones[i];
        // The base is 0.05 m thick and the body starts at 0.04, so they overlap by a centimetre
        // and leave no gap. Only the body has a collider.
        solid(scene, &c, "Base", coneBase, black, {0.f, 0.025f, 0.f});
        obstacle(scene, &c, "Body", cone, orange, {0.f, 0.f, 0.f});
    }

    auto barrierMat =
        material("Barrier", colors::kWhite, 0.4f,
                 textures::diagonalStripes(64, {0.9f, 0.12f, 0.1f, 1.f}, colors::kWhite, 2));
    // At 0.9 m high, the barrier stands on the ground when centred at 0.45. The side factor
    // mirrors both position and turn: x = -9.5 with 25 degrees on the left, x = 9.5 with -25 on
    // the right.
    auto barrier = rounded({2.4f, 0.9f, 0.5f}, 0.08f);
    for (float side : {-1.f, 1.f})
        farBevelled(obstacle(scene, &lot, side < 0.f ? "BarrierLeft" : "BarrierRight", barrier,
                             barrierMat, {9.5f * side, 0.45f, -3.f}, {0.f, -25.f * side, 0.f}),
                    0.08f);

    // Five posts stand 3 m apart from x = -6 to 6, at z = 9 + 2.8 + 0.9 = 12.7, just behind the
    // bays' back line.
    auto bollard = meshes::cylinder(0.13f, 0.9f, 16);
    auto yellow = material("Bollard", {1.f, 0.82f, 0.05f, 1.f}, 0.5f);
    for (int i = 0; i < 5; ++i)
        obstacle(scene, &lot, "Bollard" + std::to_string(i), bollard, yellow,
                 {-6.f + 3.f * static_cast<float>(i), 0.45f, kBayRowZ + kBayDepth * 0.5f + 0.9f});

    auto block = rounded({1.2f, 0.6f, 1.2f}, 0.06f);
    auto stone = material("ConcreteBlock", colors::kWhite, 0.1f, textures::concrete(128, 9));
    farBevelled(obstacle(scene, &lot, "Block1", block, stone, {-13.f, 0.3f, 6.f}), 0.06f);
    farBevelled(obstacle(scene, &lot, "Block2", block, stone, {13.f, 0.3f, 6.f}, {0.f, 30.f, 0.f}),
                0.06f);

    // Lamp posts; by day their lamps only glow.
    auto pole = meshes::cylinder(0.08f, 5.f, 12);
    // High up and small: a plain box in the software preset.
    auto head = meshes::withCoarse(meshes::roundedBox({0.8f, 0.15f, 0.35f}, 0.05f, 2),
                                   meshes::box({0.8f, 0.15f, 0.35f}));
    // At full quality a one-step rounding from where that looks the same.
    auto farHead =
        meshes::withCoarse(meshes::roundedBox({0.8f, 0.15f, 0.35f}, 0.05f, 1), head->coarse);
    auto metal = material("LampPole", {0.42f, 0.45f, 0.5f, 1.f}, 0.6f);
    auto glow = material("LampGlow", {1.f, 0.95f, 0.8f, 1.f}, 0.5f);
    glow->emission = {0.9f, 0.85f, 0.65f, 1.f};
    const std::array<Vec3, 4> lamps{
        Vec3{-16.f, 0.f, 0.f}, {16.f, 0.f, 0.f}, {-16.f, 0.f, 16.f}, {16.f, 0.f, 16.f}};
    // Each post's parent object stands at ground level, with the 5 m pole centred at 2.5. The head
    // sits at the pole's top and has no collider, as it is out of a car's reach.
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        Object& l = scene.create("Lamp" + std::to_string(i), &lot);
        l.localPosition = lamps[i];
        obstacle(scene, &l, "Pole", pole, metal, {0.f, 2.5f, 0.f});
        meshes::useFarRounding(
            *solid(scene, &l, "Head", head, glow, {0.f, 5.f, 0.f}).get<MeshRenderer>(), farHead,
            0.05f);
    }
}

}  // namespace

void buildDemoScene(Scene& scene) {
    RenderSettings& look = scene.engine().renderSettings();
    look.skyTop = {0.26f, 0.52f, 0.93f, 1.f};
    look.skyHorizon = {0.78f, 0.88f, 0.98f, 1.f};
    look.ground = {0.42f, 0.5f, 0.36f, 1.f};
    look.ambient = {0.5f, 0.53f, 0.58f, 1.f};
    look.fog = true;
    // Copied from the horizon colour, so it must come after that is set. The distant lawn then
    // fades into the sky instead of ending at a visible edge.
    look.fogColor = look.skyHorizon;
    look.fogDensity = 0.006f;

    // The parked cars, the player's start and the cameras are not children of the lot but use the
    // same coordinates, so the lot has to stay at the origin.
    Object& lot = scene.create("Lot");
    buildLot(scene, lot);
    buildBays(scene, lot);
    buildObstacles(scene, lot);

    // Parked cars fill the other bays; the player's car waits on the lane.
    const float rowStart = -kBayWidth * kBays * 0.5f;
    // One entry for each bay: a car design index, or -1 for an empty bay. Cars stand in bays 0, 1,
    // 4 and 5. If kBays grows without new entries here, the missing ones become 0 and park design
    // 0 there.
    const std::array<int, kBays> parked{1, 2, -1, -1, 4, 3, -1};
    for (int i = 0; i < kBays; ++i) {
        // The target bay is skipped whatever the table says, so moving the target cannot leave a
        // car standing on it.
        if (parked[i] < 0 || i == kTargetBay) continue;
        Object& car = buildCarTemplate(scene, nullptr, parked[i]);
        car.name = "Parked" + std::to_string(i);
        car.localPosition = {rowStart + kBayWidth * (i + 0.5f), 0.f, kBayRowZ + 0.2f};
        car.setLocalEuler({0.f, i % 2 ? 180.f : 0.f, 0.f});
        // Uses the same design index as the car built above, so that the collision box fits that
        // body.
        const vehicle::CarDesign build = carDesign(parked[i]);
        car.add<BoxCollider>(build.bodySize, build.bodyCentre);
    }

    // The player's car, drivable (arrows or WASD, Space for the handbrake, a gamepad).
    Engine& engine = scene.engine();
    // Added only when absent, so an engine that already has a controller keeps it when this scene
    // is built.
    if (!engine.service<vehicle::VehicleController>())
        engine.addService(std::make_unique<vehicle::VehicleController>(engine));
    Object& playerTemplate = buildCarTemplate(scene, nullptr, 0);
    playerTemplate.name = "PlayerCarTemplate";
    playerTemplate.setShown(false);
    const float targetX = rowStart + kBayWidth * (kTargetBay + 0.5f);
    // With the target at x = 0 the car starts at (-1.2, 0, 1.2), 7.8 m short of the bay's centre
    // and off to one side, so driving straight along z would miss the middle.
    const Vec3 start{targetX - 1.2f, 0.f, 1.2f};
    auto& driver = scene.create("Driver").add<DemoDriver>();
    driver.carTemplate = &playerTemplate;
    driver.position = start;
    driver.rotation = quatFromEuler({0.f, 12.f, 0.f});

    Object& sun = scene.create("Sun");
    sun.setLocalEuler({52.f, -38.f, 0.f});
    auto& sunLight = sun.add<Light>();
    sunLight.type = Light::Type::Directional;
    sunLight.color = {1.f, 0.96f, 0.88f, 1.f};
    sunLight.intensity = 1.05f;
    sunLight.shadows = true;

    // A chase view from behind and above, and a top view over the target bay.
    Object& chase = scene.create("ChaseCamera");
    // Both points are offsets from the start position, so the opening view moves along if the
    // car's start is changed.
    chase.localPosition = start + Vec3(-1.5f, 4.6f, -7.5f);
    chase.lookAt(start + Vec3(0.5f, 0.2f, 5.f));
    auto& chaseCam = chase.add<Camera>();
    chaseCam.fieldOfView = 55.f;
    auto& follow = chase.add<vehicle::ChaseCamera>();
    follow.distance = 8.f;
    follow.height = 4.2f;
    Object& top = scene.create("TopCamera");
    // Stands 17 m up at z = 1.5 and looks at z = 7.5, about 19 degrees off vertical, so the view
    // takes in the approach as well as the bay.
    top.localPosition = {targetX, 17.f, kBayRowZ - 7.5f};
    top.lookAt({targetX, 0.f, kBayRowZ - 1.5f});
    auto& topCam = top.add<Camera>();
    topCam.fieldOfView = 50.f;
    // Starts off because the chase camera starts on; the button below keeps just one of them
    // enabled.
    topCam.enabled = false;

    // The interface.
    Object& canvas = ui::canvas(scene, "Canvas");
    Object& header =
        ui::panel(canvas, "Header", ui::at({0.f, 0.f}, {40.f, 36.f}, {620.f, 190.f}, {0.f, 0.f}),
                  {0.05f, 0.08f, 0.14f, 0.55f}, 36.f);
    ui::label(header, "Title", ui::at({0.f, 0.f}, {36.f, 18.f}, {560.f, 100.f}, {0.f, 0.f}),
              "Lumiroad", 84.f, ui::theme::kText, TextAlign::Left, true);
    ui::label(header, "Hint", ui::at({0.f, 0.f}, {40.f, 118.f}, {560.f, 52.f}, {0.f, 0.f}),
              "Park in the yellow bay", 38.f, ui::theme::kAccent, TextAlign::Left, false);
    Object& ringBack = ui::image(canvas, "ParkRingBack",
                                 ui::at({1.f, 0.f}, {-60.f, 40.f}, {190.f, 190.f}, {1.f, 0.f}),
                                 {0.f, 0.f, 0.f, 0.35f}, Shape::Circle);
    Object& ring = ui::image(ringBack, "Ring", ui::stretch(12.f), ui::theme::kAccent, Shape::Ring);
    auto* ringImage = ring.get<Image>();
    ringImage->ringThickness = 0.2f;
    ringImage->fillMethod = FillMethod::Radial360;
    // The fill and the label below are separate fixed values, 0.65 and 65%, so change them
    // together.
    ringImage->fillAmount = 0.65f;
    ui::label(ringBack, "Percent", ui::stretch(), "65%", 46.f);
    auto view = ui::button(canvas, "ViewButton",
                           ui::at({1.f, 1.f}, {-60.f, -60.f}, {360.f, 130.f}, {1.f, 1.f}), "VIEW",
                           ui::theme::kGo);
    // The second camera is set from the first one's new state, so each press leaves exactly one
    // enabled. The captures refer to the camera components themselves and not to local copies, so
    // both must live as long as the button can be pressed.
    view.button.onClick.bind([&chaseCam, &topCam] {
        chaseCam.enabled = !chaseCam.enabled;
        topCam.enabled = !chaseCam.enabled;
    });
}

}  // namespace lumi
