/*
 * Turns a CourseLayout, which is plain data, into a tree of scene objects: ground, spawn point,
 * parking bay, obstacles, stars, stop lines with barriers, props and decoration. buildCourse makes
 * one set of materials, adds a hidden root and passes both to a build function per group, which
 * places objects by pose and takes meshes and textures from the engine's cache by string key. The
 * functions near the top work out sizes, barrier boxes and swept areas from the same layout
 * without building anything. They share constants and offsets with the builders, so a change to a
 * dimension has to keep the computed box and the built object in step.
 */
#include "scenes/course.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "engine/physics/body.hpp"
#include "engine/physics/character_mover.hpp"
#include "engine/physics/collider.hpp"
#include "engine/procedural_mesh.hpp"
#include "engine/procedural_texture.hpp"
#include "game/level/BayMarker.hpp"
#include "game/level/CourseAmbience.hpp"
#include "game/level/Lightlookat.hpp"
#include "game/level/Spinner.hpp"
#include "game/level/TOGGLINGBACKANDFORTH.hpp"
#include "game/level/centerpoint.hpp"
#include "game/level/footballlokat.hpp"
#include "game/level/footballlookat.hpp"
#include "game/level/lightstimerusing.hpp"
#include "game/level/maxirotation.hpp"
#include "game/level/moveup.hpp"
#include "game/level/rotation_coins.hpp"
#include "game/level/waypointhandle.hpp"
#include "scenes/cars.hpp"

namespace lumi {

// The layout's second coordinate is world z, not height: {3, 7} with y = 0.02 becomes {3, 0.02,
// 7}.
Vec3 worldPoint(Vec2 p, float y) {
    return {p.x, y, p.y};
}
// Headings are degrees about the vertical axis: 0 looks along +z and 90 along +x, which is why
// headings are derived with atan2(x, z) in propSweep.
Quat headingRotation(float headingDeg) {
    return quatFromEuler({0.f, headingDeg, 0.f});
}

// Full extents, not halves: x across the heading, y up, z along it. colliderSize falls back on
// these when the layout gives no size; for a parked car it asks the car's design instead and does
// not come here.
Vec3 defaultSize(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Cone:
            return {0.5f, 0.75f, 0.5f};
        case ObstacleKind::Barrier:
            return {2.f, 1.f, 0.55f};
        case ObstacleKind::Wall:
            return {6.f, 2.4f, 0.4f};
        case ObstacleKind::Planter:
            return {1.6f, 0.7f, 1.6f};
        case ObstacleKind::ParkedCar:
            return {1.8f, 1.5f, 4.2f};
        case ObstacleKind::Kerb:
            return {4.f, 0.18f, 0.35f};
        case ObstacleKind::Pillar:
            return {0.8f, 4.f, 0.8f};
        case ObstacleKind::Fence:
            return {6.f, 1.2f, 0.12f};
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler with
    // switch warnings on can point out a kind that was added without a size.
    return Vec3(1.f);
}

// Not every builder uses all three numbers: a lamp post takes only y, tree and bush take x as the
// crown's diameter, and markings and verges are flat and take x and z.
Vec3 defaultSize(DecorationKind kind) {
    switch (kind) {
        case DecorationKind::Tree:
            return {3.f, 6.f, 3.f};
        case DecorationKind::Bush:
            return {1.6f, 1.2f, 1.6f};
        case DecorationKind::LampPost:
            return {0.3f, 5.5f, 0.3f};
        case DecorationKind::Building:
            return {14.f, 12.f, 10.f};
        case DecorationKind::Container:
            return {2.5f, 2.6f, 6.f};
        case DecorationKind::Bench:
            return {1.8f, 0.9f, 0.6f};
        case DecorationKind::Marking:
            return {0.15f, 0.01f, 4.f};
        case DecorationKind::Verge:
            return {4.f, 0.01f, 4.f};
    }
    return Vec3(1.f);
}

namespace {
// Maps any variant, negative ones included, to 0..4. C++ keeps the sign in %, so -1 % 5 is -1;
// adding 5 and reducing again gives 4, while 7 gives 2. The result is used as an array index.
int carVariant(int variant) {
    return ((variant % kCarCount) + kCarCount) % kCarCount;
}
// The barrier post beside a stop line, in the line's frame: at the kerb side, beyond it.
Vec3 postOffset(const CourseStopLine& line) {
    return {-line.width * 0.5f - 0.45f, 0.f, kBarrierSetBack};
}
// The arm starts at the post, 0.45 outside the lane, and is only 0.4 longer than the lane is wide,
// so it ends 0.05 short of the far edge. At width 3.5 it runs from -2.2 to 1.7.
float armLength(const CourseStopLine& line) {
    return line.width + 0.4f;
}
// Height and depth of the arm's collider, and the depth of barrierArmBox. The pole that is drawn
// is thinner, 0.12.
constexpr float kArmThickness = 0.2f;
constexpr float kArmClosedHeight = 1.f;  // of the arm above the post's foot
constexpr float kArmOpenHeight = 3.4f;   // clear of the tallest car's roof

// Undoes worldPoint, dropping the height.
Vec2 groundOf(Vec3 p) {
    return {p.x, p.z};
}
// Takes a point in the pose's own frame to the world: it is turned by the heading first and then
// moved. With heading 90, local {0, 0, 2} ends up 2 further along +x.
Vec3 along(const CoursePose& pose, Vec3 local) {
    return worldPoint(pose.position) + headingRotation(pose.heading) * local;
}
}  // namespace

// The size buildObstacle builds and collides with, so a check made on the layout alone sees the
// same box. A parked car takes its model's body size and ignores the size in the layout. Only an
// exactly zero vector means "use the default": {0, 2, 0} is taken as it stands.
Vec3 colliderSize(const CourseObstacle& ob) {
    if (ob.kind == ObstacleKind::ParkedCar) return carDesign(carVariant(ob.variant)).bodySize;
    return ob.size == Vec3(0.f) ? defaultSize(ob.kind) : ob.size;
}

// Uses the same offset that buildStopLines gives the post, so the two agree without the course
// being built.
Vec2 barrierPostPosition(const CourseStopLine& line) {
    return groundOf(along(line.pose, postOffset(line)));
}

GroundBox barrierArmBox(const CourseStopLine& line) {
    const Vec3 centre = postOffset(line) + Vec3(armLength(line) * 0.5f, 0.f, 0.f);
    return {groundOf(along(line.pose, centre)),
            {armLength(line) * 0.5f, kArmThickness * 0.5f},
            line.pose.heading};
}

// A thrower counts as moving although propSweep gives no box for it, so an empty sweep must not be
// read as "stands still".
bool propMoves(PropKind kind) {
    switch (kind) {
        case PropKind::SwingArm:
        case PropKind::Slider:
        case PropKind::Nodder:
        case PropKind::Walker:
        case PropKind::Thrower:
            return true;
        case PropKind::Coin:
        case PropKind::Blinker:
        case PropKind::FollowLight:
            break;
    }
    return false;
}

namespace {
// Zero and negative values both mean "not set" in the layout, so a length or speed of exactly 0
// cannot be asked for. A NaN fails the comparison too and gives the usual value.
float orUsual(float value, float usual) {
    return value > 0.f ? value : usual;
}
// A box reaching `length` from the pose to the right of its heading, `depth` along it.
GroundBox acrossBox(const CoursePose& pose, float from, float length, float depth) {
    // `from` is where the box starts on the pose's x axis and may be negative. From -0.3 with
    // length 4.3 it covers -0.3 to 4, with its centre at 1.85. The half extents are given as
    // {across, along the heading}.
    return {groundOf(along(pose, {from + length * 0.5f, 0.f, 0.f})),
            {length * 0.5f, depth * 0.5f},
            pose.heading};
}
}  // namespace

// The ground a prop can cover, as boxes that are turned with its pose. Lengths go through orUsual
// with the same constants as in buildProp, so both settle on the same size when the layout leaves
// one out.
std::vector<GroundBox> propSweep(const CourseProp& prop) {
    switch (prop.kind) {
        case PropKind::SwingArm:
            // The -0.3 takes in the near half of the post, which is 0.6 wide and centred on the
            // pose; the box then reaches as far as the arm's tip.
            return {
                acrossBox(prop.pose, -0.3f, orUsual(prop.length, kSwingArmLength) + 0.3f, 0.6f)};
        case PropKind::Nodder:
            // The arm is built standing up, so this is the ground under it when laid flat to the
            // right of the pose. The amplitude is not read: a slight nod reserves the full length
            // as well.
            return {acrossBox(prop.pose, -0.3f, orUsual(prop.length, kNodderLength) + 0.3f, 0.6f)};
        case PropKind::Slider: {
            // The block's centre goes from 0 to range, so the block itself covers half a width
            // more at either end. With width 2 and range 6 the box starts at -1 and is 8 long, up
            // to 7, the same stretch as the rail drawn in buildProp.
            const float w = orUsual(prop.length, kSliderBlock.x);
            return {acrossBox(prop.pose, -w * 0.5f, prop.range + w, kSliderBlock.z)};
        }
        case PropKind::Walker: {
            std::vector<GroundBox> out;
            // One box per leg. Three waypoints give two legs, or three when looping, where the
            // modulo leads the last one back to the first point. Comparing i + 1 instead of
            // subtracting from the unsigned size keeps an empty list from wrapping round, and also
            // from reaching the modulo by zero.
            for (std::size_t i = 0; i + 1 < prop.waypoints.size() + (prop.loop ? 1 : 0); ++i) {
                const Vec2 a = prop.waypoints[i];
                const Vec2 b = prop.waypoints[(i + 1) % prop.waypoints.size()];
                const Vec2 d = b - a;
                const float len = glm::length(d);
                // The radius is added to both ends as well as the sides, because the walker
                // reaches past each waypoint by that much. A leg of {3, 4} is 5 long, has a half
                // length of 2.5 plus the radius, and heads atan2(3, 4), about 37 degrees.
                out.push_back({(a + b) * 0.5f,
                               {kWalkerRadius, len * 0.5f + kWalkerRadius},
                               glm::degrees(std::atan2(d.x, d.y))});
            }
            // A lone waypoint makes no leg without looping, but the walker standing there still
            // takes up room.
            if (prop.waypoints.size() == 1)
                out.push_back({prop.waypoints.front(), Vec2(kWalkerRadius), 0.f});
            return out;
        }
        case PropKind::Thrower:
        case PropKind::Coin:
        case PropKind::Blinker:
        case PropKind::FollowLight:
            break;
    }
    return {};
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// --- materials: one set per process, shared by every course ---

std::shared_ptr<Material> solid(std::string name, Color color, float smoothness = 0.3f,
                                Color emission = {0.f, 0.f, 0.f, 1.f}) {
    return makeMaterial(std::move(name), color, smoothness, emission);
}

// The colour is white so that the texture appears in its own colours. Textures with see-through
// areas need transparent set; the flag is not derived from the image.
std::shared_ptr<Material> textured(std::string name, std::shared_ptr<Texture> texture,
                                   float smoothness = 0.2f, bool transparent = false) {
    auto m = solid(std::move(name), colors::kWhite, smoothness);
    m->setTexture("_MainTex", std::move(texture));
    m->transparent = transparent;
    return m;
}

// A course's materials, made afresh for each course it builds, so that what one scene does
// to them stays in that scene; the textures and meshes behind them are the engine's and
// shared.
struct Palette {
    // Borrowed from the engine, not owned. cached() dereferences it unchecked, so makePalette sets
    // it before anything else.
    AssetCache* assets = nullptr;
    std::shared_ptr<Material> asphalt, concrete, grass, water, quay, garageFloor;
    std::shared_ptr<Material> streetAsphalt, pavement, nightAsphalt, nightGrass, deck, deckEdge;
    std::shared_ptr<Material> lineMark, hatchMark;
    std::shared_ptr<Material> coneOrange, coneWhite, rubber, stripes, hazard, wall, wallCap;
    std::shared_ptr<Material> planterBox, foliage, foliageDark, trunk, metal, fenceGreen;
    std::shared_ptr<Material> bayLines, bayGlow, bayTarget, laneArrow, stopPaint;
    std::shared_ptr<Material> star, lampHead, window, bench, jacket, skin, ball, blinkLens;
    // Picked from by the variant modulo the list's length, so neither list may be empty.
    std::vector<std::shared_ptr<Material>> buildings, containers;
};

Palette makePalette(AssetCache& assets) {
    Palette q;
    q.assets = &assets;
    // Textures are drawn once per engine.
    auto drawn = [&](const char* key, auto draw) { return assets.get<Texture>(key, draw); };
    q.asphalt =
        textured("Asphalt", drawn("course asphalt", [] { return textures::asphalt(256, 11); }));
    // Several materials below are drawn by the same concrete function but use keys of their own.
    // With a shared key the cache would hand each of them whichever texture was made first.
    q.concrete =
        textured("Concrete", drawn("course concrete", [] { return textures::concrete(256, 12); }));
    q.grass = textured("Grass", drawn("course grass", [] { return textures::grass(256, 13); }));
    q.water = solid("Water", {0.13f, 0.36f, 0.55f, 1.f}, 0.9f);
    q.quay = textured("Quay", drawn("course quay", [] { return textures::concrete(256, 14); }));
    q.garageFloor = textured(
        "GarageFloor", drawn("course garage floor", [] { return textures::concrete(256, 15); }));
    // The other settings tint the same textures: no more to draw at start-up.
    auto tinted = [](std::string name, const std::shared_ptr<Material>& from, Color tint) {
        // Reads the texture of a finished material, so the material passed as `from` has to be
        // assigned earlier in this function; reordering the assignments would dereference a null
        // pointer.
        auto m = textured(std::move(name), from->texture());
        m->setColor("_Color", tint);
        return m;
    };
    q.streetAsphalt = tinted("StreetAsphalt", q.asphalt, {0.82f, 0.82f, 0.86f, 1.f});
    q.pavement = tinted("Pavement", q.concrete, {1.f, 0.98f, 0.95f, 1.f});
    q.nightAsphalt = tinted("NightAsphalt", q.asphalt, {0.66f, 0.66f, 0.74f, 1.f});
    q.nightGrass = solid("NightGrass", {0.08f, 0.2f, 0.1f, 1.f}, 0.1f);
    // The channels are above 1 here, so the tint multiplies the asphalt texture up where the
    // others hold or lower it, green the most.
    q.deck = tinted("Deck", q.asphalt, {1.05f, 1.3f, 1.22f, 1.f});
    q.deckEdge = solid("DeckEdge", {0.3f, 0.31f, 0.34f, 1.f}, 0.2f);
    q.lineMark = textured(
        "LineMark",
        drawn("course line mark", [] { return textures::paintLine(16, 128, colors::kWhite, 21); }),
        0.3f, true);
    // The gaps between the stripes are clear, so this one is transparent; the red and white and
    // the yellow and black stripes below have two solid colours and stay opaque.
    q.hatchMark = textured(
        "HatchMark",
        drawn(
            "course hatch mark",
            [] {
                return textures::diagonalStripes(128, {1.f, 0.82f, 0.1f, 0.9f}, colors::kClear, 4);
            }),
        0.3f, true);
    q.coneOrange = solid("ConeOrange", {1.f, 0.42f, 0.05f, 1.f}, 0.5f);
    q.coneWhite = solid("ConeWhite", {0.96f, 0.96f, 0.96f, 1.f}, 0.5f);
    q.rubber = solid("Rubber", {0.08f, 0.08f, 0.09f, 1.f}, 0.1f);
    q.stripes = textured(
        "RedWhite",
        drawn(
            "course red white",
            [] {
                return textures::diagonalStripes(128, {0.88f, 0.1f, 0.1f, 1.f}, colors::kWhite, 3);
            }),
        0.4f);
    q.hazard = textured("YellowBlack",
                        drawn("course yellow black",
                              [] {
                                  return textures::diagonalStripes(128, {1.f, 0.8f, 0.05f, 1.f},
                                                                   {0.1f, 0.1f, 0.1f, 1.f}, 3);
                              }),
                        0.3f);
    q.wall = textured("Wall", drawn("course wall", [] { return textures::concrete(256, 16); }));
    q.wallCap = solid("WallCap", {0.62f, 0.63f, 0.66f, 1.f});
    q.planterBox = solid("Planter", {0.55f, 0.5f, 0.45f, 1.f});
    q.foliage = solid("Foliage", {0.22f, 0.55f, 0.2f, 1.f}, 0.15f);
    q.foliageDark = solid("FoliageDark", {0.13f, 0.4f, 0.16f, 1.f}, 0.15f);
    q.trunk = solid("Trunk", {0.42f, 0.28f, 0.16f, 1.f}, 0.1f);
    q.metal = solid("Metal", {0.62f, 0.65f, 0.7f, 1.f}, 0.7f);
    q.fenceGreen = solid("Fence", {0.16f, 0.42f, 0.3f, 1.f}, 0.5f);
    q.bayLines =
        textured("BayLines",
                 drawn("course bay lines",
                       [] { return textures::bayMarking(128, 224, colors::kWhite, 0.07f); }),
                 0.3f, true);
    q.bayGlow = solid("BayGlow", {1.f, 1.f, 1.f, 0.16f}, 0.2f);
    // solid() has no parameter for transparency, so it is switched on here; the alpha of 0.16
    // depends on it.
    q.bayGlow->transparent = true;
    q.bayTarget = textured("BayTarget",
                           drawn("course bay target",
                                 [] {
                                     return textures::targetDecal(128, {1.f, 1.f, 1.f, 0.85f});
                                 }),
                           0.3f, true);
    q.laneArrow = textured("LaneArrow",
                           drawn("course lane arrow",
                                 [] {
                                     return textures::arrowDecal(128, {1.f, 1.f, 1.f, 0.8f});
                                 }),
                           0.3f, true);
    q.stopPaint = solid("StopPaint", {0.95f, 0.95f, 0.95f, 1.f}, 0.3f);
    q.star = solid("Star", {1.f, 0.78f, 0.1f, 1.f}, 0.8f, {0.55f, 0.38f, 0.f, 1.f});
    q.lampHead = solid("LampHead", {1.f, 0.97f, 0.85f, 1.f}, 0.5f, {0.9f, 0.85f, 0.6f, 1.f});
    q.window = solid("Window", {0.35f, 0.5f, 0.62f, 1.f}, 0.9f);
    q.bench = solid("Bench", {0.55f, 0.34f, 0.18f, 1.f}, 0.2f);
    q.jacket = solid("Jacket", {0.95f, 0.55f, 0.1f, 1.f}, 0.3f, {0.3f, 0.15f, 0.f, 1.f});
    q.skin = solid("Skin", {0.85f, 0.66f, 0.52f, 1.f}, 0.2f);
    q.ball = solid("Ball", {0.96f, 0.96f, 0.96f, 1.f}, 0.5f);
    q.blinkLens = solid("BlinkLens", {1.f, 0.6f, 0.05f, 1.f}, 0.6f, {1.f, 0.5f, 0.f, 1.f});
    // A layout's variant selects by position in this list: variant 5 is the second colour.
    // Reordering or lengthening the list therefore recolours existing courses.
    for (Color c : {Color{0.82f, 0.74f, 0.62f, 1.f}, Color{0.66f, 0.7f, 0.76f, 1.f},
                    Color{0.78f, 0.52f, 0.42f, 1.f}, Color{0.9f, 0.88f, 0.82f, 1.f}})
        q.buildings.push_back(solid("Building", c, 0.2f));
    for (Color c : {Color{0.75f, 0.2f, 0.15f, 1.f}, Color{0.15f, 0.38f, 0.7f, 1.f},
                    Color{0.2f, 0.55f, 0.35f, 1.f}, Color{0.85f, 0.6f, 0.15f, 1.f}})
        q.containers.push_back(solid("Container", c, 0.35f));
    return q;
}

// Meshes made once per engine and shared.
template <typename Make>
std::shared_ptr<Mesh> cached(const Palette& p, const std::string& key, Make make) {
    // The key has to name everything the mesh depends on. If a dimension were left out, the second
    // size asked for would get the mesh of the first. The prefix keeps these names apart from
    // other users of the same cache.
    return p.assets->get<Mesh>("course " + key, make);
}

// Gives "box:2.000,1.000,0.550" for a default barrier's size. Sizes that agree to three decimals
// share one mesh, which stops rounding noise from filling the cache with near copies.
std::string sizeKey(const char* what, Vec3 s) {
    return fmt::format("{}:{:.3f},{:.3f},{:.3f}", what, s.x, s.y, s.z);
}

std::shared_ptr<Mesh> boxMesh(const Palette& p, Vec3 size) {
    return cached(p, sizeKey("box", size), [&] { return meshes::box(size); });
}
constexpr int kRoundedSteps = 3;  // per quarter round, seen near
// Calls itself once: any other segment count first fetches the one-segment mesh of the same size
// and radius and attaches it as the coarse version. The radius and segment count are in the key,
// so the two are cached separately.
std::shared_ptr<Mesh> roundedMesh(const Palette& p, Vec3 size, float radius, int segments) {
    const std::string key = sizeKey("rounded", size) + fmt::format("r{:.3f}s{}", radius, segments);
    // Ends the recursion; the one-segment mesh has no coarser version of its own.
    if (segments == 1) return cached(p, key, [&] { return meshes::roundedBox(size, radius, 1); });
    // Edges rounded a few centimetres: at half resolution a bevel looks the same.
    auto coarse = roundedMesh(p, size, radius, 1);
    return cached(p, key, [&] {
        return meshes::withCoarse(meshes::roundedBox(size, radius, segments), coarse);
    });
}
// Its stand-in in the software preset has two sides fewer: a round outline within a pixel, at
// half resolution, of a tree beside the road.
std::shared_ptr<Mesh> sphereMesh(const Palette& p, float r, int segments) {
    return cached(p, fmt::format("sphere{:.2f}", r), [&] {
        return meshes::withCoarse(meshes::sphere(r, segments), meshes::sphere(r, segments - 2));
    });
}
std::shared_ptr<Mesh> planeMesh(const Palette& p, Vec2 size, Vec2 repeat = {1.f, 1.f}) {
    // The repeat counts are part of the key because they are baked into the mesh's texture
    // coordinates: two planes of one size with different tiling are different meshes.
    return cached(
        p, fmt::format("plane:{:.2f},{:.2f},{:.2f},{:.2f}", size.x, size.y, repeat.x, repeat.y),
        [&] { return meshes::plane(size, repeat); });
}

std::shared_ptr<Mesh> starMesh(const Palette& p) {
    return cached(p, "star", [] {
        std::vector<Vec2> outline;
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, take turns between the tips at 0.55 and the notches at
            // 0.24. The first is at 90 degrees, {0, 0.55}, so one tip points straight up. The
            // number of points must stay even for tips and notches to alternate all the way round.
            const float r = i % 2 == 0 ? 0.55f : 0.24f;
            const float a = kPi / 2.f + static_cast<float>(i) * kPi / 5.f;
            outline.push_back({r * std::cos(a), r * std::sin(a)});
        }
        // The outline is in (z, y); turn it to face the player along z.
        auto flat = meshes::extrude(outline, 0.16f, 0.03f);
        return meshes::transformed(*flat, glm::rotate(Mat4(1.f), kPi / 2.f, kUp));
    });
}

std::shared_ptr<Mesh> coneMesh(const Palette& p, Vec3 s) {
    return cached(p, sizeKey("cone", s), [&] {
        // For the default cone, 0.5 wide, the radius is 0.21, which leaves a rim of the square
        // base showing. The outline starts at 0.06, the top of that base, narrows to 22% of the
        // radius at full height and ends on the axis, which closes the tip.
        const float r = s.x * 0.42f;
        const std::vector<Vec2> outline{{r, 0.06f}, {r * 0.22f, s.y}, {0.f, s.y}};
        return meshes::withCoarse(meshes::lathe(outline, 20, true),
                                  meshes::lathe(outline, 12, true));
    });
}

// --- objects ---

Object& part(Object& parent, std::string name, std::shared_ptr<Mesh> mesh,
             std::shared_ptr<Material> mat, Vec3 position = Vec3(0.f), Vec3 euler = Vec3(0.f)) {
    // The position and the Euler angles, in degrees, are relative to the parent. Zero angles skip
    // the call and leave the new object's rotation as it was.
    Object& o = parent.addChild(std::move(name));
    o.localPosition = position;
    if (euler != Vec3(0.f)) o.setLocalEuler(euler);
    o.add<MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
}

// A rounded part, with a coarser mesh for where its rounding's facets look the same.
Object& roundedPart(Object& parent, std::string name, const Palette& p, Vec3 size, float radius,
                    std::shared_ptr<Material> mat, Vec3 position = Vec3(0.f),
                    Vec3 euler = Vec3(0.f)) {
    Object& o = part(parent, std::move(name), roundedMesh(p, size, radius, kRoundedSteps),
                     std::move(mat), position, euler);
    // part() has just added the renderer, so the pointer from get can be dereferenced.
    meshes::useFarRounding(*o.get<MeshRenderer>(), roundedMesh(p, size, radius, 1), radius);
    return o;
}

// Sets the local position and rotation, so a layout's pose is met only if the groups between the
// course root and this object are themselves neither moved nor turned. `y` is the height of the
// object's origin.
Object& placed(Object& parent, std::string name, const CoursePose& pose, float y = 0.f) {
    Object& o = parent.addChild(std::move(name));
    o.localPosition = worldPoint(pose.position, y);
    o.localRotation = headingRotation(pose.heading);
    return o;
}

// A static solid the car must not touch.
void hurdleCollider(Object& o, Vec3 size) {
    // The tag sits on the same object as the collider. The box is lifted by half its height, so
    // the object's origin must be at its foot: a height of 1 puts the centre at 0.5.
    o.tag = "hurdle";
    o.add<BoxCollider>(size, Vec3(0.f, size.y * 0.5f, 0.f));
}

// The pieces stack: the rubber base fills 0 to 0.06 and the cone's outline starts there. The
// collider added by the caller is the full box around them.
void buildCone(Object& o, Vec3 s, const Palette& p) {
    part(o, "Base", boxMesh(p, {s.x, 0.06f, s.z}), p.rubber, {0.f, 0.03f, 0.f});
    part(o, "Cone", coneMesh(p, s), p.coneOrange);
    part(o, "Band",
         cached(p, sizeKey("coneband", s),
                [&] {
                    const float r = s.x * 0.42f;
                    const float y0 = s.y * 0.45f, y1 = s.y * 0.62f;
                    // Finds the cone's radius at the band's lower edge by straight interpolation
                    // from the base at 0.06 to the tip, then adds 0.005 so that the band lies just
                    // outside the cone and the two surfaces don't flicker. For the default cone y0
                    // = 0.3375 is 40% of the way up, so r0 = 0.21 - 0.066 + 0.005 = 0.149. The
                    // figures 0.42, 0.22 and 0.06 must match coneMesh.
                    const float r0 = r + (r * 0.22f - r) * (y0 - 0.06f) / (s.y - 0.06f) + 0.005f;
                    const float r1 = r + (r * 0.22f - r) * (y1 - 0.06f) / (s.y - 0.06f) + 0.005f;
                    return meshes::withCoarse(meshes::lathe({{r0, y0}, {r1, y1}}, 20, true),
                                              meshes::lathe({{r0, y0}, {r1, y1}}, 12, true));
                }),
         p.coneWhite);
}

// The first parked car of each model in a course; the others are copies of it, which costs far
// less than building each car afresh.
using ParkedModels = std::array<Object*, kCarCount>;

// `n` is the obstacle's index in the layout and makes its name unique among the obstacles.
// `parked` carries the first car of each model from one call to the next.
void buildObstacle(Object& parent, const CourseObstacle& ob, int n, const Palette& p,
                   ParkedModels& parked) {
    const Vec3 s = colliderSize(ob);
    auto name = [&](const char* kind) { return fmt::format("{}{}", kind, n); };
    switch (ob.kind) {
        case ObstacleKind::Cone: {
            Object& o = placed(parent, name("Cone"), ob.pose);
            hurdleCollider(o, s);
            buildCone(o, s, p);
            break;
        }
        case ObstacleKind::Barrier: {
            Object& o = placed(parent, name("Barrier"), ob.pose);
            hurdleCollider(o, s);
            roundedPart(o, "Board", p, {s.x, s.y * 0.45f, s.z * 0.5f}, 0.05f, p.stripes,
                        {0.f, s.y * 0.7f, 0.f});
            // The board spans 47.5% to 92.5% of the height and the legs end at 50%, so they run a
            // little way into it and leave no gap.
            for (float x : {-s.x * 0.38f, s.x * 0.38f}) {
                part(o, "Leg", boxMesh(p, {0.12f, s.y * 0.5f, s.z * 0.3f}), p.metal,
                     {x, s.y * 0.25f, 0.f});
                part(o, "Foot", boxMesh(p, {0.22f, 0.08f, s.z}), p.rubber, {x, 0.04f, 0.f});
            }
            break;
        }
        case ObstacleKind::Wall: {
            Object& o = placed(parent, name("Wall"), ob.pose);
            hurdleCollider(o, s);
            // The blocks stop 0.12 below the top to make room for the cap: 2.28 + 0.12 = 2.4 at
            // the default size. The cap overhangs the collider by 0.03 at the ends and 0.04 at the
            // faces.
            part(o, "Blocks", boxMesh(p, {s.x, s.y - 0.12f, s.z}), p.wall,
                 {0.f, (s.y - 0.12f) * 0.5f, 0.f});
            part(o, "Cap", boxMesh(p, {s.x + 0.06f, 0.12f, s.z + 0.08f}), p.wallCap,
                 {0.f, s.y - 0.06f, 0.f});
            break;
        }
        case ObstacleKind::Planter: {
            Object& o = placed(parent, name("Planter"), ob.pose);
            hurdleCollider(o, s);
            roundedPart(o, "Box", p, s, 0.08f, p.planterBox, {0.f, s.y * 0.5f, 0.f});
            // The shrub is for show: the collider covers only the box. At the default size the
            // radius is 0.672 and the top of the sphere is at about 1.74, while the collider ends
            // at 0.7.
            const float r = std::min(s.x, s.z) * 0.42f;
            part(o, "Shrub", sphereMesh(p, r, 16), p.foliage, {0.f, s.y + r * 0.55f, 0.f});
            break;
        }
        case ObstacleKind::ParkedCar: {
            Object& o = placed(parent, name("ParkedCar"), ob.pose);
            // A reference to the slot, not a copy of the pointer, so that the assignment below is
            // remembered for the next car of this model.
            Object*& model = parked[static_cast<std::size_t>(carVariant(ob.variant))];
            // A null slot means this is the first car of its model in the course, and it is built
            // in full. Later ones are instantiated from it under their own placed object.
            Object& car = model ? parent.scene()->engine().instantiate(*model, &o)
                                : buildCarTemplate(*parent.scene(), &o, carVariant(ob.variant));
            // Filled only once, so all the copies come from the same first car and not from one
            // another.
            if (!model) model = &car;
            car.name = "Body";
            const vehicle::CarDesign design = carDesign(carVariant(ob.variant));
            o.tag = "hurdle";
            // hurdleCollider is not used here because it assumes a box standing on the origin,
            // while a car's body box has a centre given by its design.
            o.add<BoxCollider>(design.bodySize, design.bodyCentre);
            static const Color paints[] = {{0.8f, 0.12f, 0.12f, 1.f}, {0.15f, 0.3f, 0.75f, 1.f},
                                           {0.9f, 0.9f, 0.88f, 1.f},  {0.1f, 0.1f, 0.12f, 1.f},
                                           {0.2f, 0.55f, 0.3f, 1.f},  {0.85f, 0.65f, 0.1f, 1.f}};
            // The same variant picks both model and paint. As there are 5 models and 6 paints, a
            // pair comes round again only after 30 variants: variant 7 is model 2 in paint 1. abs
            // keeps the index valid for negative variants.
            const std::size_t paint =
                static_cast<std::size_t>(std::abs(ob.variant)) % std::size(paints);
            // The key holds the paint alone, so cars of different models in one paint share a
            // texture.
            const auto tex = p.assets->get<Texture>(fmt::format("parked car paint {}", paint), [&] {
                return textures::carPaint(paints[paint], 64, static_cast<std::uint32_t>(paint + 7));
            });
            // Copies of one model park side by side in different paints.
            vehicle::Livery(car).paint(tex, vehicle::Reach::ThisCar);
            break;
        }
        case ObstacleKind::Kerb: {
            Object& o = placed(parent, name("Kerb"), ob.pose);
            hurdleCollider(o, s);
            roundedPart(o, "Stone", p, s, 0.04f, p.hazard, {0.f, s.y * 0.5f, 0.f});
            break;
        }
        case ObstacleKind::Pillar: {
            Object& o = placed(parent, name("Pillar"), ob.pose);
            hurdleCollider(o, s);
            // The guard covers the lowest 1 and the column the rest: at height 4 the column is 3
            // high with its centre at 2.5. A pillar therefore has to be taller than 1. The guard
            // is 0.02 wider on each side, which keeps its faces in front of the column's line.
            part(o, "Column", boxMesh(p, {s.x, s.y - 1.f, s.z}), p.wall,
                 {0.f, (s.y - 1.f) * 0.5f + 1.f, 0.f});
            part(o, "Guard", boxMesh(p, {s.x + 0.04f, 1.f, s.z + 0.04f}), p.hazard,
                 {0.f, 0.5f, 0.f});
            break;
        }
        case ObstacleKind::Fence: {
            Object& o = placed(parent, name("Fence"), ob.pose);
            hurdleCollider(o, s);
            // Posts stand at most 2.5 apart with one at each end. A length of 6 gives ceil(2.4) +
            // 1 = 4 posts, 2 apart. The minimum of 2 also keeps posts - 1 from being zero in the
            // division below.
            const int posts = std::max(2, static_cast<int>(std::ceil(s.x / 2.5f)) + 1);
            for (int i = 0; i < posts; ++i) {
                const float x =
                    -s.x * 0.5f + s.x * static_cast<float>(i) / static_cast<float>(posts - 1);
                part(o, "Post", boxMesh(p, {0.1f, s.y, 0.1f}), p.fenceGreen, {x, s.y * 0.5f, 0.f});
            }
            for (float y : {s.y * 0.35f, s.y * 0.9f})
                part(o, "Rail", boxMesh(p, {s.x, 0.08f, 0.06f}), p.fenceGreen, {0.f, y, 0.f});
            // Covers 37% to 87% of the height, so at the default size its edges, at 0.444 and
            // 1.044, are hidden inside the two rails.
            part(o, "Mesh", boxMesh(p, {s.x, s.y * 0.5f, 0.02f}), p.metal, {0.f, s.y * 0.62f, 0.f});
            break;
        }
    }
}

// What lies beside the paving in each setting.
const std::shared_ptr<Material>& vergeMaterial(CourseSetting setting, const Palette& p) {
    // Returns a reference into the palette, so it must not be kept longer than the palette itself.
    switch (setting) {
        case CourseSetting::Street:
            return p.pavement;
        case CourseSetting::Night:
            return p.nightGrass;
        case CourseSetting::Harbour:
            return p.water;
        case CourseSetting::Garage:
        case CourseSetting::MultiStorey:
            return p.deckEdge;
        case CourseSetting::CityLot:
        case CourseSetting::Park:
            break;
    }
    return p.grass;
}

// Nothing built here gets a collider: the car passes through decoration. Anything that has to stop
// it belongs among the obstacles.
void buildDecoration(Object& parent, const CourseDecoration& d, int n, const Palette& p,
                     CourseSetting setting) {
    const bool night = setting == CourseSetting::Night;
    const Vec3 s = d.size == Vec3(0.f) ? defaultSize(d.kind) : d.size;
    Object& o = placed(parent, fmt::format("Decor{}", n), d.pose);
    switch (d.kind) {
        case DecorationKind::Tree: {
            // At the default size the trunk is 2.4 high and the crown has a radius of 1.5 with its
            // centre at 3.6. It spans 2.1 to 5.1 and so hides the top 0.3 of the trunk.
            const float trunkH = s.y * 0.4f;
            part(o, "Trunk",
                 cached(p, fmt::format("trunk{:.2f}", trunkH),
                        [&] { return meshes::cylinder(0.16f, trunkH, 10); }),
                 p.trunk, {0.f, trunkH * 0.5f, 0.f});
            const float r = s.x * 0.5f;
            auto crown = sphereMesh(p, r, 16);
            part(o, "Crown", crown, d.variant % 2 ? p.foliageDark : p.foliage,
                 {0.f, trunkH + r * 0.8f, 0.f});
            break;
        }
        case DecorationKind::Bush: {
            const float r = s.x * 0.5f;
            auto m = sphereMesh(p, r, 14);
            Object& b =
                part(o, "Bush", m, d.variant % 2 ? p.foliageDark : p.foliage, {0.f, r * 0.6f, 0.f});
            // Squashes the sphere, s.x across, to a height of s.y: 1.6 * 0.75 = 1.2 by default.
            // Its centre is at 0.48, so the lowest 0.12 is below the ground and the bush doesn't
            // balance on a point.
            b.localScale = {1.f, s.y / s.x, 1.f};
            break;
        }
        case DecorationKind::LampPost: {
            // The follow light's pole uses the same key, so its radius of 0.08 and 10 sides have
            // to be the same in both places; otherwise whichever is built first decides the look
            // of both.
            part(o, "Pole",
                 cached(p, fmt::format("pole{:.2f}", s.y),
                        [&] { return meshes::cylinder(0.08f, s.y, 10); }),
                 p.metal, {0.f, s.y * 0.5f, 0.f});
            part(o, "Arm", boxMesh(p, {0.08f, 0.08f, 0.9f}), p.metal, {0.f, s.y - 0.05f, 0.4f});
            // High up and small: a plain box in the software preset, near or far.
            const Vec3 size{0.34f, 0.12f, 0.6f};
            auto shade = cached(p, "lamp head", [&] {
                return meshes::withCoarse(meshes::roundedBox(size, 0.04f, kRoundedSteps),
                                          meshes::box(size));
            });
            Object& head = part(o, "Head", shade, p.lampHead, {0.f, s.y - 0.14f, 0.8f});
            auto far = cached(p, "lamp head far", [&] {
                // Reuses the plain box of the near mesh as its coarse version, so the software
                // preset shows the same shape at either distance.
                return meshes::withCoarse(meshes::roundedBox(size, 0.04f, 1), shade->coarse);
            });
            meshes::useFarRounding(*head.get<MeshRenderer>(), far, 0.04f);
            // In the other settings the head only glows through its material's emission; at night
            // each lamp post adds a point light to the scene.
            if (night) {
                auto& light = head.add<Light>();
                light.type = Light::Type::Point;
                light.color = {1.f, 0.86f, 0.62f, 1.f};
                light.intensity = 1.6f;
                light.range = 16.f;
            }
            break;
        }
        case DecorationKind::Building: {
            const auto& mat =
                p.buildings[static_cast<std::size_t>(std::abs(d.variant)) % p.buildings.size()];
            part(o, "Block", boxMesh(p, s), mat, {0.f, s.y * 0.5f, 0.f});
            // Rows of windows on the side facing the lot (-z of the building).
            const int floors = std::max(1, static_cast<int>(s.y / 3.f));
            // The division is cut down to whole numbers: 14 wide gives 4 bays, which the loop
            // below then spreads evenly, 3.5 apart. Buildings under 3 in width or height still get
            // one bay or floor.
            const int bays = std::max(1, static_cast<int>(s.x / 3.f));
            auto pane = cached(p, "window pane", [] {
                // In the software preset the pane's face alone: its sides are under a pixel.
                const Vec3 size{1.4f, 1.3f, 0.05f};
                // Read from right to left: the flat plane is first stood up to face -z, then moved
                // to the pane's front face.
                const Mat4 outwards = glm::translate(Mat4(1.f), Vec3(0.f, 0.f, -size.z * 0.5f)) *
                                      glm::rotate(Mat4(1.f), -kPi / 2.f, kRight);
                return meshes::withCoarse(
                    meshes::box(size),
                    meshes::transformed(*meshes::plane({size.x, size.y}), outwards));
            });
            // Window centres start half a bay in from the corner, at -7 + 1.75 = -5.25 for the
            // default width, and at heights 1.6, 4.6, 7.6 and 10.6. The offset of 0.03 leaves the
            // back of the pane, 0.05 thick, 0.005 in front of the wall, so the two don't share a
            // plane.
            for (int f = 0; f < floors; ++f)
                for (int b = 0; b < bays; ++b)
                    part(o, "Window", pane, p.window,
                         {-s.x * 0.5f +
                              (static_cast<float>(b) + 0.5f) * s.x / static_cast<float>(bays),
                          1.6f + static_cast<float>(f) * 3.f, -s.z * 0.5f - 0.03f});
            part(o, "Roof", boxMesh(p, {s.x + 0.3f, 0.3f, s.z + 0.3f}), p.wallCap,
                 {0.f, s.y + 0.15f, 0.f});
            break;
        }
        case DecorationKind::Container: {
            const auto& mat =
                p.containers[static_cast<std::size_t>(std::abs(d.variant)) % p.containers.size()];
            part(o, "Box", boxMesh(p, s), mat, {0.f, s.y * 0.5f, 0.f});
            // Each rib is 0.04 wider than the box and so stands out by 0.02 on both long sides. On
            // a container 6 long they are at -1.5, 0 and 1.5.
            for (float z : {-s.z * 0.25f, 0.f, s.z * 0.25f})
                part(o, "Rib", boxMesh(p, {s.x + 0.04f, s.y * 0.9f, 0.08f}), mat,
                     {0.f, s.y * 0.5f, z});
            break;
        }
        case DecorationKind::Bench: {
            part(o, "Seat", boxMesh(p, {s.x, 0.08f, s.z * 0.7f}), p.bench, {0.f, s.y * 0.5f, 0.f});
            part(o, "Back", boxMesh(p, {s.x, s.y * 0.45f, 0.06f}), p.bench,
                 {0.f, s.y * 0.75f, s.z * 0.35f});
            for (float x : {-s.x * 0.42f, s.x * 0.42f})
                part(o, "Leg", boxMesh(p, {0.08f, s.y * 0.5f, s.z * 0.6f}), p.metal,
                     {x, s.y * 0.25f, 0.f});
            break;
        }
        case DecorationKind::Marking: {
            const Vec2 area{s.x, s.z};
            // For markings the variant chooses the picture: 1 a bay outline, turned like the lines
            // of the real bay, 2 an arrow, 3 hatching; any other value, 0 included, a plain line.
            switch (d.variant) {
                case 1:
                    part(o, "Paint", planeMesh(p, area), p.bayLines, {0.f, 0.028f, 0.f},
                         {0.f, 180.f, 0.f});
                    break;
                case 2:
                    part(o, "Paint", planeMesh(p, area), p.laneArrow, {0.f, 0.028f, 0.f});
                    break;
                case 3:
                    // One repeat for every 2 units, so the stripes keep their width whatever the
                    // area: a patch of 4 by 6 gets 2 by 3 repeats.
                    part(o, "Paint", planeMesh(p, area, area / 2.f), p.hatchMark,
                         {0.f, 0.028f, 0.f});
                    break;
                default:
                    part(o, "Paint", planeMesh(p, area), p.lineMark, {0.f, 0.028f, 0.f});
                    break;
            }
            break;
        }
        case DecorationKind::Verge:
            // One repeat per 8 units, the same as the paving and the surround, so a patch doesn't
            // show a different grain from the ground around it.
            part(o, "Patch", planeMesh(p, {s.x, s.z}, Vec2(s.x, s.z) / 8.f),
                 vergeMaterial(setting, p), {0.f, 0.018f, 0.f});
            break;
    }
}

void buildGround(Object& root, const CourseLayout& l, const Palette& p) {
    // The paving and the surround are drawn only. What the car stands on is the slab added here: 1
    // thick with its centre at -0.5, which puts its top at y = 0.
    Object& ground = root.addChild("Ground");
    // One slab under everything, so the car never drives off the world's edge.
    ground.add<BoxCollider>(Vec3(400.f, 1.f, 400.f), Vec3(0.f, -0.5f, 0.f));
    // These starting values are the look of the city lot and the park, whose cases change nothing.
    std::shared_ptr<Material> paving = p.asphalt, surround = p.grass;
    switch (l.setting) {
        case CourseSetting::CityLot:
            break;
        case CourseSetting::Harbour:
            paving = p.quay;
            surround = p.water;
            break;
        case CourseSetting::Park:
            break;
        case CourseSetting::Garage:
            paving = p.garageFloor;
            surround = p.concrete;
            break;
        case CourseSetting::Street:
            paving = p.streetAsphalt;
            surround = p.pavement;
            break;
        case CourseSetting::Night:
            paving = p.nightAsphalt;
            surround = p.nightGrass;
            break;
        case CourseSetting::MultiStorey:
            paving = p.deck;
            surround = p.deckEdge;
            break;
    }
    const Vec2 tiles = l.groundSize / 8.f;
    part(ground, "Paving", planeMesh(p, l.groundSize, tiles), paving, {0.f, 0.01f, 0.f});
    part(ground, "Surround", planeMesh(p, {400.f, 400.f}, {50.f, 50.f}), surround,
         {0.f, -0.02f, 0.f});
    // A kerb line around the paving.
    const Vec2 h = l.groundSize * 0.5f;
    auto edge = [&](Vec3 size, Vec3 at) { part(ground, "Edge", boxMesh(p, size), p.wallCap, at); };
    // The two strips along x are 0.4 longer than the paving, which closes the corners with the
    // strips along z. None of them has a collider, so the car drives over them.
    edge({l.groundSize.x + 0.4f, 0.06f, 0.2f}, {0.f, 0.03f, -h.y});
    edge({l.groundSize.x + 0.4f, 0.06f, 0.2f}, {0.f, 0.03f, h.y});
    edge({0.2f, 0.06f, l.groundSize.y}, {-h.x, 0.03f, 0.f});
    edge({0.2f, 0.06f, l.groundSize.y}, {h.x, 0.03f, 0.f});
    // An arrow ahead of the car shows the way to go.
    Object& arrow = part(ground, "StartArrow", planeMesh(p, {1.6f, 2.4f}), p.laneArrow,
                         worldPoint(l.spawn.position, 0.02f) +
                             headingRotation(l.spawn.heading) * Vec3(0.f, 0.f, 4.5f));
    // The offset above was turned by the heading to find the place; the mesh needs the same turn
    // to point that way. With heading 90 the arrow lies 4.5 along +x from the spawn point and
    // points along +x.
    arrow.localRotation = headingRotation(l.spawn.heading);
}

void buildBay(Object& root, const CourseLayout& l, const Palette& p) {
    Object& bay = placed(root, courseparts::kBay, l.bay);
    bay.tag = "Finish";
    // A trigger as large as the whole bay, from the ground up to 2. It is larger than the glow, so
    // a car touches it before it can be parked.
    bay.add<BoxCollider>(Vec3(l.baySize.x, 2.f, l.baySize.y), Vec3(0.f, 1.f, 0.f), true);
    // The glow fills the bay inside its painted lines; the car is parked once it lies wholly
    // on the glow (BayMarker::holds), whatever part of it first touched the trigger.
    const Vec2 glow = l.baySize - Vec2(0.3f);
    part(bay, "Glow", planeMesh(p, glow), p.bayGlow, {0.f, 0.025f, 0.f});
    // The open end of the marking faces the way in (-z of the bay).
    part(bay, "Lines", planeMesh(p, l.baySize + Vec2(0.3f)), p.bayLines, {0.f, 0.03f, 0.f},
         {0.f, 180.f, 0.f});
    // Sized from the shorter side so that it fits inside the bay: 3 by 6 gives a square of 1.65.
    const float t = std::min(l.baySize.x, l.baySize.y) * 0.55f;
    part(bay, "Target", planeMesh(p, {t, t}), p.bayTarget, {0.f, 0.035f, 0.f});
    auto& marker = bay.add<BayMarker>();
    // Has to stay the size of the glow, or the area that is tested would differ from the one
    // shown. A bay of 3 by 6 has a glow of 2.7 by 5.7 and half extents of {1.35, 2.85}.
    marker.halfSize = glow * 0.5f;
}

void buildStars(Object& root, const CourseLayout& l, const Palette& p) {
    Object& stars = root.addChild(courseparts::kStars);
    for (std::size_t i = 0; i < l.stars.size(); ++i) {
        Object& s = stars.addChild(fmt::format("Star{}", i));
        // A height of 0 or less counts as ground level and is raised by 1.1; a positive height is
        // used as given, for instance for a star on a ramp. So y = 0 becomes 1.1 and y = 2 stays
        // 2.
        s.localPosition = l.stars[i] + Vec3(0.f, l.stars[i].y <= 0.f ? 1.1f : 0.f, 0.f);
        s.tag = "star";
        // The trigger's radius of 0.9 is well over the star's 0.55, so passing close by is enough
        // to touch it.
        s.add<SphereCollider>(0.9f, Vec3(0.f), true);
        Object& shape = part(s, "Shape", starMesh(p), p.star);
        // The spinner is on the child, so the object with the tag and the trigger doesn't turn.
        shape.add<Spinner>().degreesPerSecond = 120.f;
    }
}

void buildStopLines(Object& root, const CourseLayout& l, const Palette& p) {
    Object& lines = root.addChild(courseparts::kStopLines);
    for (std::size_t i = 0; i < l.stopLines.size(); ++i) {
        const CourseStopLine& sl = l.stopLines[i];
        Object& line = placed(lines, fmt::format("StopLine{}", i), sl.pose);
        line.tag = "atstop";
        // Covers 0.4 on either side of the line. The gate's trigger further down begins at 0.5, so
        // the two don't overlap.
        line.add<BoxCollider>(Vec3(sl.width, 2.f, 0.8f), Vec3(0.f, 1.f, 0.f), true);
        part(line, "Paint", planeMesh(p, {sl.width, 0.5f}), p.stopPaint, {0.f, 0.02f, 0.f});
        // The barrier: a post at the kerb side and its arm across the lane, held raised.
        Object& post = line.addChild(fmt::format("BarrierPost{}", i));
        post.localPosition = postOffset(sl);
        hurdleCollider(post, kBarrierPostSize);
        roundedPart(post, "Housing", p, kBarrierPostSize, 0.06f, p.hazard,
                    {0.f, kBarrierPostSize.y * 0.5f, 0.f});
        // The mast the arm rides up on, so that an open arm is seen held, not floating.
        const float mast = kArmOpenHeight + 0.3f - kBarrierPostSize.y;
        // Stands on the housing and ends at 3.7, which is 0.3 above the open arm, whatever the
        // post's height.
        part(post, "Mast", boxMesh(p, {0.14f, mast, 0.14f}), p.metal,
             {0.f, kBarrierPostSize.y + mast * 0.5f, 0.f});
        // The arm closes the lane; the barrier's volume, between the line and the arm, opens it
        // once the car has crossed the line.
        Object& arm = post.addChild(courseparts::kBoomArm);
        // The same height is given to the gate's component below as startpoint, so both have to
        // change together. It is measured from the post's foot.
        arm.localPosition = {0.f, kArmClosedHeight, 0.f};
        arm.tag = "hurdle";
        arm.add<RigidBody>(1.f, BodyKind::Kinematic);
        const float reach = armLength(sl);
        // The arm's origin is at the post, so the box is shifted by half its length to reach out
        // across the lane. Seen from above it is the box that barrierArmBox returns.
        arm.add<BoxCollider>(Vec3(reach, kArmThickness, kArmThickness),
                             Vec3(reach * 0.5f, 0.f, 0.f));
        part(arm, "Pole", boxMesh(p, {reach, 0.12f, 0.12f}), p.stripes, {reach * 0.5f, 0.f, 0.f});
        Object& gate = line.addChild(fmt::format("BarrierGate{}", i));
        // The trigger runs from 0.5 beyond the line to 0.3 short of the arm. If the arm were set
        // back by 4, it would be 3.2 deep with its centre at 2.1, covering 0.5 to 3.7. The
        // set-back must therefore be more than 0.8.
        const float deep = kBarrierSetBack - 0.3f - 0.5f;
        gate.localPosition = {0.f, 0.f, 0.5f + deep * 0.5f};
        gate.add<BoxCollider>(Vec3(sl.width, 2.f, deep), Vec3(0.f, 1.f, 0.f), true);
        auto& barrier = gate.add<moveup>();
        // A plain pointer, not ownership: arm and gate are both below this stop line in the tree.
        barrier.arm = &arm;
        barrier.startpoint = kArmClosedHeight;
        barrier.endpoint = kArmOpenHeight;
    }
}

// A moving part: a kinematic hurdle body, so the car's contact with it fails the level.
Object& movingHurdle(Object& parent, std::string name) {
    // Gives no collider or position; each caller adds its own, since the pivot is at a different
    // end of every shape.
    Object& o = parent.addChild(std::move(name));
    o.tag = "hurdle";
    o.add<RigidBody>(1.f, BodyKind::Kinematic);
    return o;
}

// `n` is the index in the layout's props. Each kind reads only some of the layout's fields, and
// those that go through orUsual may be left at 0.
void buildProp(Object& parent, const CourseProp& prop, int n, const Palette& p) {
    auto name = [&](const char* kind) { return fmt::format("{}{}", kind, n); };
    switch (prop.kind) {
        case PropKind::SwingArm: {
            const float length = orUsual(prop.length, kSwingArmLength);
            Object& o = placed(parent, name("SwingArm"), prop.pose);
            // The arm is modelled along -x, and the half turn brings it out to the right of the
            // pose's heading, where propSweep expects it.
            o.localRotation = headingRotation(prop.pose.heading + 180.f);
            Object& post = o.addChild("Post");
            hurdleCollider(post, {0.6f, 1.2f, 0.6f});
            roundedPart(post, "Housing", p, {0.6f, 1.2f, 0.6f}, 0.05f, p.hazard, {0.f, 0.6f, 0.f});
            // A separate object beside the post, so the arm can turn while the post stays put.
            Object& pivot = movingHurdle(o, "Pivot");
            pivot.localPosition = {0.f, 1.f, 0.f};
            pivot.add<BoxCollider>(Vec3(length, 0.25f, 0.25f), Vec3(-length * 0.5f, 0.f, 0.f));
            part(pivot, "Arm", boxMesh(p, {length, 0.2f, 0.2f}), p.stripes,
                 {-length * 0.5f, 0.f, 0.f});
            auto& arm = pivot.add<centerpoint>();
            // The layout's phase is a float but the component takes an int, so it is rounded to
            // the nearest one: 1.6 becomes 2.
            arm.randomcheck1 = static_cast<int>(std::lround(prop.phase));
            break;
        }
        case PropKind::Slider: {
            const float w = orUsual(prop.length, kSliderBlock.x);
            Object& track = placed(parent, name("Slider"), prop.pose);
            part(track, "Rail", boxMesh(p, {prop.range + w, 0.04f, 0.3f}), p.hazard,
                 {prop.range * 0.5f, 0.02f, 0.f});
            Object& block = movingHurdle(track, "Block");
            const Vec3 size{w, kSliderBlock.y, kSliderBlock.z};
            // The block is 0.05 off the ground, just clear of the rail, whose top is at 0.04.
            block.add<BoxCollider>(size, Vec3(0.f, size.y * 0.5f + 0.05f, 0.f));
            roundedPart(block, "Body", p, size, 0.06f, p.stripes,
                        {0.f, size.y * 0.5f + 0.05f, 0.f});
            block.add<TOGGLINGBACKANDFORTH>().range = prop.range;
            break;
        }
        case PropKind::Nodder: {
            const float length = orUsual(prop.length, kNodderLength);
            Object& o = placed(parent, name("Nodder"), prop.pose);
            // This quarter turn lays the frame's x axis along the pose's heading, so tipping about
            // x swings the arm across the heading, the way the box in propSweep lies.
            o.localRotation = headingRotation(prop.pose.heading - 90.f);
            Object& base = o.addChild("Base");
            hurdleCollider(base, {0.7f, 0.3f, 0.7f});
            roundedPart(base, "Housing", p, {0.7f, 0.3f, 0.7f}, 0.05f, p.hazard, {0.f, 0.15f, 0.f});
            Object& pivot = movingHurdle(o, "Pivot");
            pivot.localPosition = {0.f, 0.3f, 0.f};
            // The pivot is at the arm's foot, on top of the 0.3 high base, so box and pole are
            // both shifted up by half the length.
            pivot.add<BoxCollider>(Vec3(0.25f, length, 0.25f), Vec3(0.f, length * 0.5f, 0.f));
            part(pivot, "Arm", boxMesh(p, {0.2f, length, 0.2f}), p.stripes,
                 {0.f, length * 0.5f, 0.f});
            auto& nod = pivot.add<maxirotation>();
            nod.rot = prop.amplitude;
            // The fallback is the component's own starting value, so a speed of 0 in the layout
            // leaves it as it is. The amplitude has no such fallback and is copied even when it is
            // 0.
            nod.rotSpeed = orUsual(prop.speed, nod.rotSpeed);
            break;
        }
        case PropKind::Walker: {
            // front() on an empty vector is undefined, so a walker with no route is left out
            // before any object is made for it.
            if (prop.waypoints.empty()) break;
            Object& o = parent.addChild(name("Walker"));
            o.tag = "hurdle";
            o.localPosition = worldPoint(prop.waypoints.front(), 0.02f);
            auto& mover = o.add<CharacterMover>();
            // The radius propSweep widens its boxes by, so the reserved ground fits the walker.
            mover.radius = kWalkerRadius;
            part(o, "Body",
                 cached(p, "walker body", [] { return meshes::cylinder(0.26f, 1.1f, 12); }),
                 p.jacket, {0.f, 0.95f, 0.f});
            part(o, "Legs", boxMesh(p, {0.34f, 0.45f, 0.2f}), p.rubber, {0.f, 0.22f, 0.f});
            part(o, "Head", cached(p, "walker head", [] { return meshes::sphere(0.16f, 12); }),
                 p.skin, {0.f, 1.66f, 0.f});
            auto& walk = o.add<waypointhandle>();
            for (Vec2 w : prop.waypoints) walk.waypoint.push_back(worldPoint(w));
            walk.patrolSpeed = orUsual(prop.speed, walk.patrolSpeed);
            walk.loop = prop.loop;
            walk.pauseDuration = prop.pause;
            // The route component moves the walker through the mover on the same object, so the
            // mover has to be added first.
            walk.character = &mover;
            break;
        }
        case PropKind::Thrower: {
            Object& o = placed(parent, name("Thrower"), prop.pose);
            hurdleCollider(o, {1.f, 1.4f, 1.f});
            roundedPart(o, "Machine", p, {1.f, 1.4f, 1.f}, 0.1f, p.hazard, {0.f, 0.7f, 0.f});
            Object& ball = o.addChild("Ball");
            ball.setShown(false);  // the template
            ball.tag = "hurdle";
            auto& body = ball.add<RigidBody>(0.45f, BodyKind::Kinematic);
            body.drag = 1.5f;
            body.angularDrag = 2.f;
            ball.add<SphereCollider>(kBallRadius);
            part(ball, "Shape", cached(p, "ball", [] { return meshes::sphere(kBallRadius, 16); }),
                 p.ball);
            ball.add<footballlookat>();
            // Placed under the common parent and not under the machine, so that the machine's pose
            // doesn't turn or shift the point given in the layout.
            Object& point = parent.addChild(name("ThrowPoint"));
            point.localPosition = prop.throwPoint;
            auto& thrower = o.add<footballlokat>();
            // The hidden ball and the throw point are handed over as plain pointers; they must
            // stay in the tree as long as the thrower does.
            thrower.footballs = &ball;
            thrower.pointtoin = &point;
            break;
        }
        case PropKind::Coin: {
            Object& o = placed(parent, name("Coin"), prop.pose, orUsual(prop.height, 1.2f));
            Object& face =
                part(o, "Face",
                     cached(p, "coin", [] { return meshes::cylinder(0.45f, 0.08f, 24); }), p.star);
            // A cylinder stands upright, so a quarter turn about x makes its faces look along z.
            // It is done on the child, which leaves the parent's rotation to rotation_coins.
            face.setLocalEuler({90.f, 0.f, 0.f});
            o.add<rotation_coins>();
            break;
        }
        case PropKind::Blinker: {
            Object& o = placed(parent, name("Blinker"), prop.pose);
            part(o, "Pole",
                 cached(p, "blinker pole", [] { return meshes::cylinder(0.06f, 1.4f, 10); }),
                 p.metal, {0.f, 0.7f, 0.f});
            Object& lens =
                part(o, "Lens", cached(p, "blinker lens", [] { return meshes::sphere(0.16f, 12); }),
                     p.blinkLens, {0.f, 1.5f, 0.f});
            Object& lamp = o.addChild("Lamp");
            lamp.localPosition = {0.f, 1.5f, 0.f};
            auto& light = lamp.add<Light>();
            light.type = Light::Type::Point;
            light.color = {1.f, 0.62f, 0.15f, 1.f};
            light.range = 8.f;
            auto& blink = o.add<lightstimerusing>();
            // The component gets the light and the lens as separate objects at the same height, so
            // the visible lens and the light it casts can be switched together.
            blink.lights.push_back(&light);
            blink.lens = &lens;
            break;
        }
        case PropKind::FollowLight: {
            const float h = orUsual(prop.height, 4.5f);
            Object& o = placed(parent, name("FollowLight"), prop.pose);
            part(o, "Pole",
                 cached(p, fmt::format("pole{:.2f}", h),
                        [&] { return meshes::cylinder(0.08f, h, 10); }),
                 p.metal, {0.f, h * 0.5f, 0.f});
            Object& head = o.addChild("Head");
            // The lamp's housing is 0.3 high, so raising its centre by 0.15 rests it on top of the
            // pole: 4.5 to 4.8 by default.
            head.localPosition = {0.f, h + 0.15f, 0.f};
            roundedPart(head, "Lamp", p, {0.3f, 0.3f, 0.5f}, 0.05f, p.lampHead);
            auto& light = head.add<Light>();
            light.type = Light::Type::Spot;
            light.intensity = 2.f;
            light.range = 20.f;
            light.spotAngle = 35.f;
            // On the head and not on the pole's object, so that housing and spot light turn as
            // one.
            head.add<Lightlookat>();
            break;
        }
    }
}

void buildProps(Object& root, const CourseLayout& l, const Palette& p) {
    // Without props there is no group object at all, unlike stars and stop lines, whose groups are
    // made even when empty. Code that looks the group up has to allow for its absence.
    if (l.props.empty()) return;
    Object& props = root.addChild(courseparts::kProps);
    for (std::size_t i = 0; i < l.props.size(); ++i)
        buildProp(props, l.props[i], static_cast<int>(i), p);
}

}  // namespace

// The result belongs to `levelsParent`. It is still hidden on return, so the caller has to show
// it.
Object& buildCourse(Object& levelsParent, const CourseLayout& layout, int index) {
    // The palette goes away when this function returns; the materials in use live on through the
    // shared pointers given to the renderers.
    const Palette p = makePalette(levelsParent.engine().assets());
    Object& root = levelsParent.addChild(fmt::format("Course{}", index));
    root.setShown(false);
    auto& ambience = root.add<CourseAmbience>();
    // Each case sets only what differs, and the rest keeps the defaults of CourseAmbience. The
    // city lot uses them all, and only the night changes the sun and the fill light.
    switch (layout.setting) {
        case CourseSetting::CityLot:
            break;
        case CourseSetting::Harbour:
            ambience.skyTop = {0.36f, 0.6f, 0.88f, 1.f};
            ambience.skyHorizon = {0.82f, 0.88f, 0.92f, 1.f};
            break;
        case CourseSetting::Park:
            ambience.skyTop = {0.28f, 0.58f, 0.92f, 1.f};
            ambience.skyHorizon = {0.8f, 0.9f, 0.95f, 1.f};
            break;
        case CourseSetting::Garage:
            ambience.skyTop = {0.2f, 0.22f, 0.27f, 1.f};
            ambience.skyHorizon = {0.42f, 0.44f, 0.48f, 1.f};
            ambience.ambient = {0.38f, 0.38f, 0.42f, 1.f};
            break;
        case CourseSetting::Street:
            ambience.skyTop = {0.4f, 0.58f, 0.82f, 1.f};
            ambience.skyHorizon = {0.86f, 0.86f, 0.84f, 1.f};
            break;
        case CourseSetting::Night:
            ambience.skyTop = {0.02f, 0.03f, 0.09f, 1.f};
            ambience.skyHorizon = {0.12f, 0.13f, 0.24f, 1.f};
            ambience.ambient = {0.2f, 0.21f, 0.3f, 1.f};
            // Moonlight: enough to read the course by, with the lamps pooling warm light.
            ambience.sunColor = {0.62f, 0.7f, 1.f, 1.f};
            ambience.sunIntensity = 0.38f;
            ambience.fillIntensity = 0.1f;
            break;
        case CourseSetting::MultiStorey:
            ambience.skyTop = {0.45f, 0.55f, 0.68f, 1.f};
            ambience.skyHorizon = {0.7f, 0.72f, 0.74f, 1.f};
            ambience.ambient = {0.42f, 0.42f, 0.45f, 1.f};
            break;
    }

    buildGround(root, layout, p);
    // Slightly above the ground, so that a car placed here doesn't start out cutting into the
    // slab.
    Object& spawn = placed(root, courseparts::kSpawnPoint, layout.spawn, 0.05f);
    spawn.tag = "spawnpointtag";
    buildBay(root, layout, p);

    Object& obstacles = root.addChild(courseparts::kObstacles);
    // The braces set every slot to null, which buildObstacle reads as "model not built yet". The
    // array is local, so cars are never copied from another course.
    ParkedModels parked{};
    for (std::size_t i = 0; i < layout.obstacles.size(); ++i)
        buildObstacle(obstacles, layout.obstacles[i], static_cast<int>(i), p, parked);
    buildStars(root, layout, p);
    buildStopLines(root, layout, p);
    buildProps(root, layout, p);

    Object& decor = root.addChild("Decoration");
    for (std::size_t i = 0; i < layout.decorations.size(); ++i)
        buildDecoration(decor, layout.decorations[i], static_cast<int>(i), p, layout.setting);
    return root;
}

}  // namespace lumi
