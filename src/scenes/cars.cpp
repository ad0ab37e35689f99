#include "scenes/cars.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "engine/procedural_mesh.hpp"
#include "engine/procedural_texture.hpp"

namespace lumi {
namespace {

using vehicle::kFlagCount;
using vehicle::kTyreModelCount;
namespace parts = vehicle::parts;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBumperOut = 0.05f;  // how far the bumpers stand proud of the body's ends
constexpr float kBodyBevel = 0.06f;
constexpr float kCabinBevel = 0.06f;

enum class Drive { Front, Rear, All };
enum class Style { Hatchback, Saloon, Pickup, Sports, Suv };

// Everything that makes one car: its size, its handling and the outline of its body.
// Heights are above the ground, z along the car with the footprint's centre at 0.
struct Design {
    const char* name;
    Style style;
    GarageBars bars;
    float mass;
    float length, width, height;
    float frontAxle, wheelbase, track;  // z of the front hubs; hub to hub
    float wheelRadius, tyreWidth;
    Drive drive;
    float maxSteerDeg, topSpeedKmh, peakRpm, maxRpm, finalDrive, frictionSlip;
    std::vector<float> gears;
    // Body outline.
    float sill;              // underside of the body
    float noseTop, hoodTop;  // bonnet height at the nose and at the windscreen's foot
    float deckTop, tailTop;  // height at the rear window's foot and at the tail
    float wsBase, wsTop, roofEnd, rearBase;  // z of the cabin's four corners
    float cabinWidth;                        // share of the body width
    float archGap;                           // clearance between tyre and wheel arch
    float bedFloor, cabBack;                 // pickup only
    Vec2 headlight, taillight;               // lamp width and height
    Color paint;
};

// clang-format off
const std::vector<Design>& designs() {
    static const std::vector<Design> all{
        {.name = "Hatchback", .style = Style::Hatchback, .bars = {0.5f, 0.6f, 0.7f, 0.9f},
         .mass = 1150.f, .length = 3.90f, .width = 1.74f, .height = 1.48f,
         .frontAxle = 1.20f, .wheelbase = 2.50f, .track = 1.50f,
         .wheelRadius = 0.31f, .tyreWidth = 0.20f, .drive = Drive::Front,
         .maxSteerDeg = 38.f, .topSpeedKmh = 170.f, .peakRpm = 4300.f, .maxRpm = 6500.f,
         .finalDrive = 3.9f, .frictionSlip = 2.2f, .gears = {3.45f, 2.05f, 1.40f, 1.05f, 0.86f},
         .sill = 0.30f, .noseTop = 0.74f, .hoodTop = 0.94f, .deckTop = 0.98f, .tailTop = 0.95f,
         .wsBase = 0.72f, .wsTop = -0.05f, .roofEnd = -1.55f, .rearBase = -1.78f,
         .cabinWidth = 0.84f, .archGap = 0.06f, .bedFloor = 0.f, .cabBack = 0.f,
         .headlight = {0.34f, 0.11f}, .taillight = {0.26f, 0.14f},
         .paint = {0.80f, 0.08f, 0.07f, 1.f}},
        {.name = "Saloon", .style = Style::Saloon, .bars = {0.6f, 0.7f, 0.8f, 0.8f},
         .mass = 1450.f, .length = 4.60f, .width = 1.80f, .height = 1.44f,
         .frontAxle = 1.38f, .wheelbase = 2.75f, .track = 1.55f,
         .wheelRadius = 0.32f, .tyreWidth = 0.21f, .drive = Drive::Rear,
         .maxSteerDeg = 35.f, .topSpeedKmh = 200.f, .peakRpm = 4500.f, .maxRpm = 6800.f,
         .finalDrive = 3.6f, .frictionSlip = 2.3f, .gears = {3.6f, 2.2f, 1.5f, 1.15f, 0.92f, 0.76f},
         .sill = 0.30f, .noseTop = 0.72f, .hoodTop = 0.92f, .deckTop = 1.00f, .tailTop = 0.99f,
         .wsBase = 0.86f, .wsTop = 0.06f, .roofEnd = -0.95f, .rearBase = -1.50f,
         .cabinWidth = 0.84f, .archGap = 0.06f, .bedFloor = 0.f, .cabBack = 0.f,
         .headlight = {0.38f, 0.09f}, .taillight = {0.36f, 0.10f},
         .paint = {0.10f, 0.28f, 0.80f, 1.f}},
        {.name = "Pickup", .style = Style::Pickup, .bars = {0.8f, 0.5f, 0.9f, 0.9f},
         .mass = 1950.f, .length = 5.20f, .width = 1.90f, .height = 1.82f,
         .frontAxle = 1.65f, .wheelbase = 3.20f, .track = 1.62f,
         .wheelRadius = 0.38f, .tyreWidth = 0.25f, .drive = Drive::All,
         .maxSteerDeg = 33.f, .topSpeedKmh = 175.f, .peakRpm = 3600.f, .maxRpm = 5600.f,
         .finalDrive = 3.9f, .frictionSlip = 2.1f, .gears = {3.9f, 2.3f, 1.5f, 1.1f, 0.85f},
         .sill = 0.46f, .noseTop = 1.08f, .hoodTop = 1.22f, .deckTop = 1.28f, .tailTop = 1.28f,
         .wsBase = 1.00f, .wsTop = 0.42f, .roofEnd = -0.42f, .rearBase = -0.56f,
         .cabinWidth = 0.88f, .archGap = 0.05f, .bedFloor = 0.96f, .cabBack = -0.64f,
         .headlight = {0.30f, 0.17f}, .taillight = {0.10f, 0.30f},
         .paint = {0.92f, 0.92f, 0.90f, 1.f}},
        {.name = "Sports", .style = Style::Sports, .bars = {0.9f, 0.3f, 0.9f, 0.6f},
         .mass = 1350.f, .length = 4.30f, .width = 1.92f, .height = 1.20f,
         .frontAxle = 1.32f, .wheelbase = 2.55f, .track = 1.64f,
         .wheelRadius = 0.32f, .tyreWidth = 0.25f, .drive = Drive::Rear,
         .maxSteerDeg = 36.f, .topSpeedKmh = 260.f, .peakRpm = 6000.f, .maxRpm = 8200.f,
         .finalDrive = 3.4f, .frictionSlip = 2.6f, .gears = {3.2f, 2.2f, 1.65f, 1.3f, 1.05f, 0.87f},
         .sill = 0.22f, .noseTop = 0.66f, .hoodTop = 0.84f, .deckTop = 0.92f, .tailTop = 0.90f,
         .wsBase = 0.52f, .wsTop = -0.10f, .roofEnd = -0.75f, .rearBase = -1.72f,
         .cabinWidth = 0.80f, .archGap = 0.05f, .bedFloor = 0.f, .cabBack = 0.f,
         .headlight = {0.42f, 0.07f}, .taillight = {0.44f, 0.07f},
         .paint = {0.98f, 0.80f, 0.06f, 1.f}},
        {.name = "SUV", .style = Style::Suv, .bars = {0.6f, 1.0f, 0.8f, 0.9f},
         .mass = 2050.f, .length = 4.70f, .width = 1.92f, .height = 1.76f,
         .frontAxle = 1.45f, .wheelbase = 2.82f, .track = 1.62f,
         .wheelRadius = 0.37f, .tyreWidth = 0.24f, .drive = Drive::All,
         .maxSteerDeg = 34.f, .topSpeedKmh = 190.f, .peakRpm = 4000.f, .maxRpm = 6200.f,
         .finalDrive = 3.8f, .frictionSlip = 2.2f, .gears = {3.8f, 2.3f, 1.55f, 1.15f, 0.9f, 0.75f},
         .sill = 0.45f, .noseTop = 1.02f, .hoodTop = 1.12f, .deckTop = 1.16f, .tailTop = 1.13f,
         .wsBase = 0.90f, .wsTop = 0.32f, .roofEnd = -2.02f, .rearBase = -2.20f,
         .cabinWidth = 0.88f, .archGap = 0.06f, .bedFloor = 0.f, .cabBack = 0.f,
         .headlight = {0.32f, 0.15f}, .taillight = {0.22f, 0.20f},
         .paint = {0.08f, 0.36f, 0.18f, 1.f}},
    };
    return all;
}
// clang-format on

int checkedIndex(int garageIndex) {
    return std::clamp(garageIndex, 0, kCarCount - 1);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// --- meshes ---

Mat4 at(Vec3 p) {
    return glm::translate(Mat4(1.f), p);
}
// Meshes built about the y axis, turned so that their axis is the axle (x) and their
// outer face looks to +x.
const Mat4 kAxleFromY = glm::rotate(Mat4(1.f), -kPi / 2.f, Vec3(0.f, 0.f, 1.f));

using Parts = std::vector<meshes::MeshPart>;

void addBox(Parts& parts, Vec3 size, Vec3 centre, const Mat4& extra = Mat4(1.f)) {
    parts.push_back({meshes::box(size), at(centre) * extra});
}

// A thin panel, `width` across the car, lying on the outline segment a -> b (z, y), lifted
// along the segment's outward side; `trim` shortens it at both ends.
meshes::MeshPart panelOn(Vec2 a, Vec2 b, float width, float thickness, float lift, float trim) {
    Vec2 d = b - a;
    const float len = glm::length(d);
    d /= len;
    const Vec2 out{d.y, -d.x};  // outward for a counter-clockwise outline
    const Vec2 mid = (a + b) * 0.5f + out * lift;
    const float tilt = std::atan2(-d.y, d.x);
    return {meshes::box({width, thickness, std::max(len - 2.f * trim, 0.01f)}),
            at({0.f, mid.y, mid.x}) * glm::rotate(Mat4(1.f), tilt, kRight)};
}

float hoodHeightAt(const Design& d, float z) {
    const float noseZ = d.length * 0.5f - kBumperOut - 0.14f;
    const float t = std::clamp((noseZ - z) / (noseZ - d.wsBase), 0.f, 1.f);
    return lerp(d.noseTop, d.hoodTop, t);
}

// The wheel arch notch cut into the body's bottom edge around one hub, walked towards +z.
void addArch(std::vector<Vec2>& outline, const Design& d, float hubZ) {
    const float r = d.wheelRadius;
    const float ra = r + d.archGap;
    const float delta = std::asin(std::clamp((r - d.sill) / ra, -0.95f, 0.95f));
    constexpr int kSteps = 9;
    for (int i = 0; i <= kSteps; ++i) {
        float a = lerp(kPi + delta, -delta, static_cast<float>(i) / kSteps);
        outline.push_back({hubZ + ra * std::cos(a), r + ra * std::sin(a)});
    }
}

// Side outline of the lower body: bumpers to bonnet and boot, with the wheel arches.
std::vector<Vec2> lowerOutline(const Design& d) {
    const float zf = d.length * 0.5f - kBumperOut, zr = -zf;
    std::vector<Vec2> o{{zr + 0.10f, d.sill}};
    addArch(o, d, d.frontAxle - d.wheelbase);
    addArch(o, d, d.frontAxle);
    o.insert(o.end(), {{zf - 0.10f, d.sill},
                       {zf, d.sill + 0.12f},
                       {zf, d.noseTop - 0.10f},
                       {zf - 0.14f, d.noseTop}});
    // On a low bonnet the wing rises over the front wheel, so the arch keeps some metal above.
    const float crest = d.wheelRadius + d.archGap + 2.f * kBodyBevel + 0.04f;
    if (hoodHeightAt(d, d.frontAxle) < crest) o.push_back({d.frontAxle, crest});
    o.push_back({d.wsBase, d.hoodTop});
    if (d.style == Style::Pickup) {
        o.insert(o.end(), {{d.cabBack, d.deckTop}, {d.cabBack, d.bedFloor}, {zr, d.bedFloor}});
    } else {
        o.push_back({d.rearBase, d.deckTop});
        if (d.rearBase - 0.02f > zr + 0.12f) o.push_back({zr + 0.12f, d.tailTop});
        o.push_back({zr, d.tailTop - 0.08f});
    }
    o.push_back({zr, d.sill + 0.12f});
    return o;
}

// The cabin's side outline, counter-clockwise: its foot sinks into the body.
std::vector<Vec2> cabinOutline(const Design& d) {
    return {{d.rearBase, d.deckTop - 0.16f}, {d.wsBase, d.hoodTop - 0.16f},
            {d.wsBase, d.hoodTop},           {d.wsTop, d.height},
            {d.roofEnd, d.height},           {d.rearBase, d.deckTop}};
}

float cabinWidth(const Design& d) {
    return d.width * d.cabinWidth;
}
std::shared_ptr<Mesh> lowerBodyMesh(const Design& d) {
    Parts parts{{meshes::extrude(lowerOutline(d), d.width, kBodyBevel), Mat4(1.f)}};
    if (d.style == Style::Pickup) {
        // The load bed's walls and tailgate.
        const float zr = -(d.length * 0.5f - kBumperOut);
        const float wallH = d.deckTop - d.bedFloor + 0.02f;
        const float bedLen = d.cabBack - zr;
        const float y = d.bedFloor - 0.02f + wallH * 0.5f;
        for (float side : {-1.f, 1.f})
            addBox(parts, {0.07f, wallH, bedLen},
                   {side * (d.width * 0.5f - 0.05f), y, (d.cabBack + zr) * 0.5f});
        addBox(parts, {d.width - 0.1f, wallH, 0.07f}, {0.f, y, zr + 0.035f});
    }
    return meshes::merge(parts, std::string(d.name) + " body");
}

std::shared_ptr<Mesh> cabinMesh(const Design& d) {
    const float wc = cabinWidth(d);
    Parts parts{{meshes::extrude(cabinOutline(d), wc, kCabinBevel), Mat4(1.f)}};
    if (d.style != Style::Sports) {
        // B-pillars split the side glass in two.
        const float z = lerp(d.wsTop, d.roofEnd, d.style == Style::Pickup ? 0.62f : 0.42f);
        const float y0 = lerp(d.hoodTop, d.deckTop, 0.5f), y1 = d.height - 0.04f;
        for (float side : {-1.f, 1.f})
            addBox(parts, {0.03f, y1 - y0, 0.09f},
                   {side * (wc * 0.5f + 0.01f), (y0 + y1) * 0.5f, z});
    }
    return meshes::merge(parts, std::string(d.name) + " cabin");
}

std::shared_ptr<Mesh> glassMesh(const Design& d) {
    const float wc = cabinWidth(d);
    const auto c = cabinOutline(d);
    const float paneWidth = wc - 2.f * kCabinBevel - 0.14f;
    Parts parts{panelOn(c[2], c[3], paneWidth, 0.02f, 0.004f, 0.05f),
                panelOn(c[4], c[5], paneWidth, 0.02f, 0.004f, 0.05f)};
    // Side windows: the cabin's side less the pillars and the sill below them.
    const std::vector<Vec2> side =
        meshes::insetOutline({c[5], c[2], c[3], c[4]}, kCabinBevel + 0.06f);
    auto pane = meshes::extrude(side, 0.02f);
    for (float s : {-1.f, 1.f}) parts.push_back({pane, at({s * wc * 0.5f, 0.f, 0.f})});
    return meshes::merge(parts, std::string(d.name) + " glass");
}

// Mirrors and each car's own extras, dressed in the second paint.
std::shared_ptr<Mesh> secondaryMesh(const Design& d) {
    const float wc = cabinWidth(d);
    const float zf = d.length * 0.5f - kBumperOut, zr = -zf;
    Parts parts;
    const float my = d.hoodTop + 0.1f, mz = d.wsBase - 0.14f;
    for (float s : {-1.f, 1.f}) {
        addBox(parts, {0.13f, 0.10f, 0.08f}, {s * (d.width * 0.5f + 0.04f), my, mz});
        const float armLen = d.width * 0.5f - wc * 0.5f + 0.02f;
        addBox(parts, {armLen, 0.03f, 0.05f}, {s * (wc * 0.5f + armLen * 0.5f - 0.02f), my, mz});
    }
    switch (d.style) {
        case Style::Hatchback:  // roof spoiler over the tailgate
            addBox(parts, {wc * 0.86f, 0.04f, 0.20f}, {0.f, d.height - 0.005f, d.roofEnd - 0.05f},
                   glm::rotate(Mat4(1.f), glm::radians(-8.f), kRight));
            break;
        case Style::Saloon:  // boot lip
            addBox(parts, {d.width * 0.74f, 0.03f, 0.08f}, {0.f, d.tailTop + 0.01f, zr + 0.10f});
            break;
        case Style::Pickup:  // roll bar behind the cab
            for (float s : {-1.f, 1.f})
                addBox(parts, {0.07f, 0.26f, 0.07f},
                       {s * (d.width * 0.5f - 0.08f), d.deckTop + 0.13f, d.cabBack - 0.12f});
            addBox(parts, {d.width - 0.1f, 0.07f, 0.07f},
                   {0.f, d.deckTop + 0.27f, d.cabBack - 0.12f});
            break;
        case Style::Sports: {  // rear wing on two struts, and a bonnet scoop
            const float wingY = d.tailTop + 0.22f;
            for (float s : {-1.f, 1.f})
                addBox(parts, {0.04f, 0.22f, 0.10f}, {s * 0.55f, d.tailTop + 0.1f, zr + 0.24f});
            addBox(parts, {d.width * 0.9f, 0.035f, 0.28f}, {0.f, wingY, zr + 0.22f},
                   glm::rotate(Mat4(1.f), glm::radians(6.f), kRight));
            const float scoopZ = lerp(d.wsBase, zf, 0.35f);
            addBox(parts, {0.42f, 0.07f, 0.40f}, {0.f, hoodHeightAt(d, scoopZ) + 0.01f, scoopZ});
            break;
        }
        case Style::Suv:  // roof rails
            for (float s : {-1.f, 1.f}) {
                const float x = s * wc * 0.36f;
                const float len = d.wsTop - d.roofEnd - 0.25f;
                addBox(parts, {0.05f, 0.04f, len},
                       {x, d.height + 0.07f, (d.wsTop + d.roofEnd) * 0.5f});
                for (float z : {d.wsTop - 0.15f, d.roofEnd + 0.15f})
                    addBox(parts, {0.05f, 0.07f, 0.06f}, {x, d.height + 0.025f, z});
            }
            break;
    }
    return meshes::merge(parts, std::string(d.name) + " trim paint");
}

std::shared_ptr<Mesh> bumpersMesh(const Design& d, int segments = 2) {
    const float zf = d.length * 0.5f - kBumperOut;
    Parts parts;
    const float h = d.style == Style::Sports ? 0.16f : 0.22f;
    for (float s : {-1.f, 1.f})
        parts.push_back({meshes::roundedBox({d.width - 0.04f, h, 0.18f}, 0.05f, segments),
                         at({0.f, d.sill + 0.11f, s * (zf - 0.04f)})});
    auto m = meshes::merge(parts, std::string(d.name) + " bumpers");
    // Bevelled in the software preset: the same at half resolution.
    if (segments > 1) m->coarse = bumpersMesh(d, 1);
    return m;
}

// Black plastic: grille, sills, and on the pickup the bed's floor liner.
std::shared_ptr<Mesh> blackTrimMesh(const Design& d) {
    const float zf = d.length * 0.5f - kBumperOut, zr = -zf;
    Parts parts;
    const float grilleH = std::max(d.noseTop - d.sill - 0.36f, 0.06f);
    addBox(parts, {d.width * 0.42f, grilleH, 0.04f},
           {0.f, d.sill + 0.24f + grilleH * 0.5f, zf + 0.005f});
    const float rearHub = d.frontAxle - d.wheelbase;
    const float sillLen = d.wheelbase - 2.f * (d.wheelRadius + d.archGap) - 0.06f;
    for (float s : {-1.f, 1.f})
        addBox(parts, {0.05f, 0.09f, sillLen},
               {s * (d.width * 0.5f - 0.01f), d.sill + 0.04f, (d.frontAxle + rearHub) * 0.5f});
    if (d.style == Style::Pickup)
        addBox(parts, {d.width - 0.2f, 0.02f, d.cabBack - zr - 0.14f},
               {0.f, d.bedFloor + 0.01f, (d.cabBack + zr) * 0.5f});
    return meshes::merge(parts, std::string(d.name) + " black trim");
}

std::shared_ptr<Mesh> lampsMesh(const Design& d, bool front) {
    const float zf = d.length * 0.5f - kBumperOut;
    Parts parts;
    const Vec2 size = front ? d.headlight : d.taillight;
    for (float s : {-1.f, 1.f}) {
        if (front) {
            const float z = zf - 0.07f;
            addBox(parts, {size.x, size.y, 0.16f},
                   {s * (d.width * 0.5f - size.x * 0.5f - 0.1f), hoodHeightAt(d, z) - size.y * 0.5f,
                    z});
        } else {
            const float y = d.style == Style::Pickup ? d.deckTop - 0.22f : d.tailTop - 0.13f;
            addBox(parts, {size.x, size.y, 0.04f},
                   {s * (d.width * 0.5f - size.x * 0.5f - 0.08f), y, -zf - 0.01f});
        }
    }
    return meshes::merge(parts, std::string(d.name) + (front ? " headlights" : " tail lights"));
}

// A tyre about the y axis: sidewalls down to the rim, a tread with `grooves` rings.
struct TyreShape {
    const char* name;
    float widthScale;
    float shoulder;  // share of the width rounded off at each edge
    int grooves;
    float grooveDepth;  // share of the radius
    float bulge;        // sidewall bulge, share of the width
    int segments;
};

constexpr TyreShape kTyreShapes[] = {
    {"road", 1.00f, 0.14f, 2, 0.030f, 0.04f, 20},
    {"touring", 1.00f, 0.16f, 3, 0.030f, 0.05f, 20},
    {"slick", 1.04f, 0.08f, 0, 0.f, 0.03f, 20},
    {"sport", 1.06f, 0.06f, 2, 0.020f, 0.02f, 20},
    {"all-terrain", 1.05f, 0.20f, 4, 0.045f, 0.06f, 18},
    {"mud", 1.10f, 0.24f, 3, 0.075f, 0.07f, 14},
};
constexpr float kRimShare = 0.62f;  // rim radius over tyre radius

std::shared_ptr<Mesh> tyreMesh(const TyreShape& shape, float radius, float width) {
    const float hw = width * shape.widthScale * 0.5f;
    const float ri = radius * kRimShare;
    const float sh = hw * 2.f * shape.shoulder;
    const float mid = lerp(ri, radius, 0.55f);
    const float side = hw * (1.f - shape.bulge);
    std::vector<Vec2> o{{ri, -side}, {mid, -hw}, {radius - sh, -hw}, {radius, -hw + sh}};
    const float grooveW = width * 0.07f;
    for (int g = 0; g < shape.grooves; ++g) {
        const float y = lerp(-hw + sh, hw - sh, (g + 1.f) / (shape.grooves + 1.f));
        const float depth = radius * shape.grooveDepth;
        o.insert(o.end(), {{radius, y - grooveW * 0.5f},
                           {radius - depth, y - grooveW * 0.5f},
                           {radius - depth, y + grooveW * 0.5f},
                           {radius, y + grooveW * 0.5f}});
    }
    o.insert(o.end(), {{radius, hw - sh}, {radius - sh, hw}, {mid, hw}, {ri, side}});
    auto m = meshes::transformed(*meshes::lathe(o, shape.segments), kAxleFromY);
    m->name = std::string("tyre ") + shape.name;
    return m;
}

// Coloured rings on both sidewalls, between two shares of the sidewall (0 rim, 1 tread).
std::shared_ptr<Mesh> sidewallRingMesh(float radius, float width, float from, float to) {
    const float ri = radius * kRimShare;
    const float a = lerp(ri, radius, from), b = lerp(ri, radius, to);
    const float y = width * 0.5f + 0.004f;
    auto outer = meshes::lathe({{b, y}, {a, y}}, 20);
    auto inner = meshes::lathe({{a, -y}, {b, -y}}, 20);
    return meshes::merge({{outer, kAxleFromY}, {inner, kAxleFromY}}, "tyre sidewall ring");
}

struct TyreModel {
    int shape;
    Color rubber;
    Color ring;  // alpha 0: no ring
    float ringFrom, ringTo;
};

constexpr Color kRubber{0.07f, 0.07f, 0.075f, 1.f};
constexpr Color kNoRing{0.f, 0.f, 0.f, 0.f};

// The tyre catalogue, in the garage's order.
const TyreModel kTyreModels[kTyreModelCount] = {
    {0, kRubber, kNoRing, 0, 0},
    {0, kRubber, {0.95f, 0.95f, 0.93f, 1.f}, 0.30f, 0.65f},
    {1, kRubber, kNoRing, 0, 0},
    {1, {0.22f, 0.22f, 0.23f, 1.f}, kNoRing, 0, 0},
    {2, kRubber, kNoRing, 0, 0},
    {2, kRubber, {0.85f, 0.10f, 0.08f, 1.f}, 0.72f, 0.90f},
    {3, kRubber, kNoRing, 0, 0},
    {3, kRubber, {0.98f, 0.82f, 0.10f, 1.f}, 0.70f, 0.86f},
    {4, kRubber, kNoRing, 0, 0},
    {4, kRubber, {0.95f, 0.95f, 0.93f, 1.f}, 0.50f, 0.72f},
    {5, kRubber, kNoRing, 0, 0},
    {5, {0.20f, 0.13f, 0.08f, 1.f}, kNoRing, 0, 0},
    {0, {0.12f, 0.25f, 0.70f, 1.f}, kNoRing, 0, 0},
    {0, {0.70f, 0.10f, 0.10f, 1.f}, kNoRing, 0, 0},
    {1, {0.86f, 0.86f, 0.84f, 1.f}, kNoRing, 0, 0},
    {2, {0.90f, 0.75f, 0.10f, 1.f}, kNoRing, 0, 0},
    {3, {0.12f, 0.55f, 0.20f, 1.f}, kNoRing, 0, 0},
    {4, {0.55f, 0.45f, 0.30f, 1.f}, kNoRing, 0, 0},
    {5, {0.90f, 0.45f, 0.08f, 1.f}, kNoRing, 0, 0},
    {3, kRubber, {0.15f, 0.40f, 0.95f, 1.f}, 0.68f, 0.84f},
    {2, kRubber, {0.20f, 0.80f, 0.30f, 1.f}, 0.60f, 0.85f},
    {1, kRubber, {0.95f, 0.95f, 0.93f, 1.f}, 0.18f, 0.40f},
    {0, {0.88f, 0.40f, 0.62f, 1.f}, kNoRing, 0, 0},
    {5, kRubber, {0.85f, 0.10f, 0.08f, 1.f}, 0.55f, 0.75f},
    {4, {0.35f, 0.35f, 0.36f, 1.f}, {0.98f, 0.82f, 0.10f, 1.f}, 0.40f, 0.60f},
    {3, {0.45f, 0.18f, 0.62f, 1.f}, kNoRing, 0, 0},
};

// The dish from its lip in (the barrel behind the lip hides in the tyre), `sides` round. With
// `coarse`, the software preset's stand-in: a dozen sides, and the face alone (the lip and the
// hub's rise are under a pixel at its half resolution).
std::shared_ptr<Mesh> rimMesh(float radius, float width, int sides, bool coarse = false) {
    const float rr = radius * kRimShare, hw = width * 0.4f;
    auto dish =
        coarse
            ? meshes::lathe(
                  {{rr, hw}, {rr * 0.8f, hw * 0.6f}, {rr * 0.25f, hw * 0.5f}, {0.f, hw * 0.9f}}, 12)
            : meshes::lathe({{rr, hw},
                             {rr * 0.9f, hw * 1.05f},
                             {rr * 0.8f, hw * 0.6f},
                             {rr * 0.25f, hw * 0.5f},
                             {rr * 0.2f, hw * 0.85f},
                             {0.f, hw * 0.9f}},
                            sides);
    Parts parts{{dish, kAxleFromY}};
    const float spokeLen = rr * 0.62f, spokeY = hw * 0.62f;
    for (int i = 0; i < 5; ++i) {
        // Spokes along the wheel's face, in its y/z plane.
        const Mat4 spin = glm::rotate(Mat4(1.f), kPi * 2.f * static_cast<float>(i) / 5.f, kRight);
        // Thin along the axle, narrow across, long from the hub outwards.
        parts.push_back({meshes::box({0.04f * radius, 0.06f * radius, spokeLen}),
                         spin * at({spokeY, 0.f, rr * 0.22f + spokeLen * 0.5f})});
    }
    return meshes::merge(parts, "rim");
}

// --- materials and textures ---

std::shared_ptr<Material> material(std::string name, Color color, float smoothness = 0.3f,
                                   Color emission = {0.f, 0.f, 0.f, 1.f}) {
    return makeMaterial(std::move(name), color, smoothness, emission);
}

std::shared_ptr<Material> textured(std::string name, std::shared_ptr<Texture> texture,
                                   float smoothness) {
    auto m = material(std::move(name), colors::kWhite, smoothness);
    m->setTexture("_MainTex", std::move(texture));
    return m;
}

// Flag patterns: bands top to bottom (or left to right), a few chequered or striped.
struct FlagPattern {
    enum class Kind { Bands, VerticalBands, Checker, Stripes } kind;
    std::vector<Color> colors;
};

std::shared_ptr<Texture> flagTexture(int index) {
    const Color red{0.85f, 0.1f, 0.1f, 1.f}, white{0.96f, 0.96f, 0.96f, 1.f},
        blue{0.1f, 0.25f, 0.75f, 1.f}, green{0.1f, 0.55f, 0.25f, 1.f},
        yellow{0.98f, 0.82f, 0.1f, 1.f}, black{0.05f, 0.05f, 0.05f, 1.f},
        orange{0.95f, 0.5f, 0.1f, 1.f}, sky{0.45f, 0.7f, 0.95f, 1.f},
        purple{0.5f, 0.2f, 0.65f, 1.f};
    using K = FlagPattern::Kind;
    static const FlagPattern patterns[kFlagCount] = {
        {K::Bands, {red, white}},
        {K::VerticalBands, {blue, white, red}},
        {K::VerticalBands, {green, white, red}},
        {K::Bands, {black, red, yellow}},
        {K::Bands, {red, white, red}},
        {K::Bands, {blue, yellow}},
        {K::VerticalBands, {orange, white, green}},
        {K::Bands, {white, blue}},
        {K::Checker, {black, white}},
        {K::VerticalBands, {red, yellow, green}},
        {K::Bands, {sky, white, sky}},
        {K::Bands, {green, yellow, blue}},
        {K::VerticalBands, {purple, white}},
        {K::Stripes, {red, white}},
        {K::Checker, {blue, yellow}},
        {K::Bands, {black, yellow}},
    };
    const FlagPattern& p = patterns[std::clamp(index, 0, kFlagCount - 1)];
    std::shared_ptr<Texture> t;
    switch (p.kind) {
        case K::Bands:
            t = textures::flag(48, 32, p.colors, false);
            break;
        case K::VerticalBands:
            t = textures::flag(48, 32, p.colors, true);
            break;
        case K::Checker:
            t = textures::checker(32, 4, p.colors[0], p.colors[1]);
            break;
        case K::Stripes:
            t = textures::diagonalStripes(32, p.colors[0], p.colors[1], 3);
            break;
    }
    t->name = fmt::format("flag {}", index);
    return t;
}

struct CarMaterials {
    std::shared_ptr<Material> paint, paintSecondary, decal, glass, black, bumpers, headlight,
        taillight, rim, plate, antenna, sunroofOpening;
};

CarMaterials carMaterials(const Design& d) {
    CarMaterials m;
    m.paint = textured("Paint", textures::carPaint(d.paint), 0.7f);
    m.paintSecondary = textured("PaintSecondary", textures::carPaint(d.paint), 0.7f);
    // Decal: stripes of a pale tint of the paint; on a white car, dark ones.
    const Color stripe = d.style == Style::Pickup ? Color{0.15f, 0.15f, 0.18f, 1.f}
                                                  : glm::mix(d.paint, colors::kWhite, 0.85f);
    m.decal = textured("Decal", textures::diagonalStripes(64, d.paint, stripe, 3), 0.6f);
    m.glass = material("Glass", {0.05f, 0.07f, 0.09f, 1.f}, 0.95f);
    m.black = material("BlackTrim", {0.07f, 0.07f, 0.08f, 1.f}, 0.2f);
    m.bumpers = d.style == Style::Pickup
                    ? material("Chrome", {0.78f, 0.79f, 0.8f, 1.f}, 0.9f)
                    : material("BumperTrim", {0.12f, 0.12f, 0.13f, 1.f}, 0.25f);
    m.headlight = material("Headlight", {1.f, 0.98f, 0.92f, 1.f}, 0.9f, {0.9f, 0.88f, 0.8f, 1.f});
    m.taillight =
        material("TailLight", {0.85f, 0.05f, 0.05f, 1.f}, 0.8f, {0.7f, 0.02f, 0.02f, 1.f});
    // The rim's colour is its tint; its texture carries the metal's grey.
    m.rim = textured("Rim", std::make_shared<Texture>(4, 4, Color{0.74f, 0.75f, 0.77f, 1.f}), 0.8f);
    // The plate's face is drawn by the livery when the car is dressed.
    m.plate = textured("NumberPlate", nullptr, 0.5f);
    m.antenna = material("Antenna", {0.05f, 0.05f, 0.05f, 1.f}, 0.5f);
    m.sunroofOpening = material("SunroofOpening", {0.02f, 0.02f, 0.02f, 1.f}, 0.1f);
    return m;
}

// --- objects ---

Object& part(Scene& scene, Object& parent, std::string name, std::shared_ptr<Mesh> mesh,
             std::shared_ptr<Material> mat, Vec3 position = Vec3(0.f)) {
    Object& o = scene.create(std::move(name), &parent);
    o.localPosition = position;
    if (mesh) o.add<MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
}

// A part whose shadow falls within the body's (glass, lamps, plate, overlays) or is too thin to
// see (the antenna) stays out of the sun's map: the same shadow for less work.
Object& inSilhouette(Object& o) {
    o.get<MeshRenderer>()->castShadows = false;
    return o;
}

void buildWheels(Scene& scene, Object& root, const Design& d, const vehicle::CarDesign& design,
                 const CarMaterials& mats) {
    // Each tread also as seen from afar: no grooves, fewer sides.
    constexpr int kFarSides = 12;
    std::vector<std::shared_ptr<Mesh>> tyres, farTyres;
    for (TyreShape s : kTyreShapes) {
        auto tyre = tyreMesh(s, d.wheelRadius, d.tyreWidth);
        s.grooves = 0;
        // The grooves are under a pixel wide at the software preset's half resolution.
        s.segments = std::min(s.segments, 16);
        tyre->coarse = tyreMesh(s, d.wheelRadius, d.tyreWidth);
        tyres.push_back(tyre);
        s.segments = kFarSides;
        auto far = tyreMesh(s, d.wheelRadius, d.tyreWidth);
        // Eight sides from ten metres on: within a pixel of round at half resolution.
        s.segments = 8;
        far->coarse = tyreMesh(s, d.wheelRadius, d.tyreWidth);
        farTyres.push_back(far);
    }
    std::vector<std::shared_ptr<Material>> rubber, rings;
    std::vector<std::shared_ptr<Mesh>> ringMeshes;
    for (int i = 0; i < kTyreModelCount; ++i) {
        const TyreModel& t = kTyreModels[i];
        rubber.push_back(material(fmt::format("Tyre{:02}", i), t.rubber, 0.15f));
        const bool ringed = t.ring.a > 0.f;
        rings.push_back(ringed ? material(fmt::format("TyreRing{:02}", i), t.ring, 0.3f) : nullptr);
        ringMeshes.push_back(
            ringed ? sidewallRingMesh(d.wheelRadius, d.tyreWidth * kTyreShapes[t.shape].widthScale,
                                      t.ringFrom, t.ringTo)
                   : nullptr);
    }
    // From afar with as many sides as the tyre, so the two still meet; one stand-in for both.
    auto coarseRim = rimMesh(d.wheelRadius, d.tyreWidth, 12, true);
    auto rim = meshes::withCoarse(rimMesh(d.wheelRadius, d.tyreWidth, 20), coarseRim);
    auto farRim = meshes::withCoarse(rimMesh(d.wheelRadius, d.tyreWidth, kFarSides), coarseRim);
    // The sun's map sees a tyre as a plain drum; the rim's shadow falls inside the tyre's.
    const float drumHalf = d.tyreWidth * 0.5f, drumInner = d.wheelRadius * kRimShare;
    auto drum = meshes::transformed(*meshes::lathe({{drumInner, -drumHalf},
                                                    {d.wheelRadius, -drumHalf},
                                                    {d.wheelRadius, drumHalf},
                                                    {drumInner, drumHalf}},
                                                   12),
                                    kAxleFromY);
    for (std::size_t w = 0; w < 4; ++w) {
        Object& wheel = scene.create(std::string(parts::kWheels[w]), &root);
        wheel.localPosition = design.wheels[w].hub;
        // A driven car's wheels roll, steer, ride and lean as its physics says.
        if (auto* def = root.get<vehicle::CarDefinition>()) def->wheelObjects[w] = &wheel;
        Object& holder = scene.create(std::string(parts::kTyreHolder), &wheel);
        for (int i = 0; i < kTyreModelCount; ++i) {
            const TyreModel& t = kTyreModels[i];
            Object& tyre =
                part(scene, holder, fmt::format("Tyre{:02}", i), tyres[t.shape], rubber[i]);
            auto* look = tyre.get<MeshRenderer>();
            look->shadowMesh = drum;
            look->farMesh = farTyres[t.shape];
            if (ringMeshes[i])
                part(scene, tyre, "SidewallRing", ringMeshes[i], rings[i])
                    .get<MeshRenderer>()
                    ->castShadows = false;
        }
        Object& rimObject = part(scene, wheel, std::string(parts::kRim), rim, mats.rim);
        rimObject.get<MeshRenderer>()->castShadows = false;
        rimObject.get<MeshRenderer>()->farMesh = farRim;
        // Left wheels show the rim's face to the left.
        if (design.wheels[w].hub.x < 0.f) rimObject.localRotation = glm::angleAxis(kPi, kUp);
    }
}

void buildFlags(Scene& scene, Object& root, const Design& d, const CarMaterials& mats) {
    const float zr = -(d.length * 0.5f - kBumperOut);
    Vec3 base;
    switch (d.style) {
        case Style::Sports:
            base = {d.width * 0.5f - 0.32f, d.tailTop, zr + 0.30f};
            break;
        default:
            base = {cabinWidth(d) * 0.5f - 0.16f, d.height, d.roofEnd + 0.12f};
            break;
    }
    constexpr float kMast = 0.6f;
    // The mast stands on the antenna's origin.
    auto mast =
        meshes::transformed(*meshes::cylinder(0.008f, kMast, 6), at({0.f, kMast * 0.5f, 0.f}));
    Object& antenna = inSilhouette(part(scene, root, "Antenna", mast, mats.antenna, base));
    Object& flags = scene.create(std::string(parts::kFlags), &antenna);
    flags.localPosition = {0.f, kMast, 0.f};
    auto cloth = meshes::box({0.006f, 0.16f, 0.24f});
    for (int i = 0; i < kFlagCount; ++i) {
        auto mat = textured(fmt::format("Flag{}", i), flagImage(scene.engine().assets(), i), 0.2f);
        Object& flag =
            part(scene, flags, fmt::format("Flag{}", i), cloth, mat, {0.f, -0.08f, -0.125f});
        flag.get<MeshRenderer>()->castShadows = false;
    }
}

void buildSunroof(Scene& scene, Object& root, const Design& d, const CarMaterials& mats) {
    const float wc = cabinWidth(d);
    const float roofLen = d.wsTop - d.roofEnd;
    const float panelLen = std::min(0.6f, roofLen * 0.42f);
    const float closedZ = d.wsTop - 0.10f - panelLen * 0.5f;
    const float slide = std::min(panelLen * 0.9f, closedZ - panelLen * 0.5f - d.roofEnd - 0.06f);
    // The frame faces the tail, so sliding open runs along its +z, rising a little.
    Object& frame = scene.create("SunroofFrame", &root);
    frame.localPosition = {0.f, d.height, closedZ};
    frame.localRotation = glm::angleAxis(kPi, kUp);
    inSilhouette(part(scene, frame, "SunroofOpening",
                      meshes::box({wc * 0.46f, 0.004f, panelLen * 0.92f}), mats.sunroofOpening,
                      {0.f, 0.003f, 0.f}));
    const Vec3 closed{0.f, 0.012f, 0.f}, open{0.f, 0.034f, slide};
    inSilhouette(part(scene, frame, std::string(parts::kSunroof),
                      meshes::box({wc * 0.5f, 0.018f, panelLen}), mats.glass, closed));
    scene.create(std::string(parts::kSunroofClosed), &frame).localPosition = closed;
    scene.create(std::string(parts::kSunroofOpen), &frame).localPosition = open;
}

void buildPlate(Scene& scene, Object& root, const Design& d, const CarMaterials& mats) {
    const float zr = -(d.length * 0.5f - kBumperOut);
    const float bumperTop = d.sill + 0.11f + (d.style == Style::Sports ? 0.08f : 0.11f);
    Object& plate = inSilhouette(part(scene, root, std::string(parts::kNumberPlate),
                                      meshes::box({0.52f, 0.12f, 0.02f}), mats.plate,
                                      {0.f, bumperTop + 0.09f, zr - 0.012f}));
    plate.localRotation = glm::angleAxis(kPi, kUp);  // its front (+z) faces the tail
    Object& text = scene.create(std::string(parts::kPlateText), &plate);
    text.localPosition = {0.f, 0.f, 0.011f};
    text.add<Text>(std::string(), 0.08f, Color{0.08f, 0.08f, 0.1f, 1.f});
}

}  // namespace

GarageBars garageBars(int garageIndex) {
    return designs()[checkedIndex(garageIndex)].bars;
}

vehicle::CarDesign carDesign(int garageIndex) {
    const Design& d = designs()[checkedIndex(garageIndex)];
    const GarageBars& b = d.bars;
    vehicle::CarDesign s;
    s.name = d.name;
    s.mass = d.mass;
    s.bodySize = {d.width, d.height - d.sill, d.length};
    s.bodyCentre = {0.f, (d.height + d.sill) * 0.5f, 0.f};
    const float rearAxle = d.frontAxle - d.wheelbase;
    s.centreOfMass = {0.f, d.sill + 0.2f, lerp(rearAxle, d.frontAxle, 0.52f)};
    for (std::size_t w = 0; w < 4; ++w) {
        const bool front = w < 2, left = w % 2 == 0;
        vehicle::WheelSpec& wheel = s.wheels[w];
        wheel.hub = {(left ? -0.5f : 0.5f) * d.track, d.wheelRadius,
                     front ? d.frontAxle : rearAxle};
        wheel.radius = d.wheelRadius;
        wheel.width = d.tyreWidth;
        wheel.steered = front;
        wheel.driven = d.drive == Drive::All || (front == (d.drive == Drive::Front));
    }
    s.maxSteerDeg = d.maxSteerDeg;
    s.highSpeedSteerDeg = d.maxSteerDeg * 0.33f;
    // Engine: torque per tonne, so the bar means the same pull on every car.
    s.engineTorque = d.mass * lerp(0.10f, 0.26f, b.engine);
    s.peakRpm = d.peakRpm;
    s.maxRpm = d.maxRpm;
    s.gearRatios = d.gears;
    s.finalDrive = d.finalDrive;
    s.topSpeedKmh = d.topSpeedKmh;
    // Brakes: the deceleration they can give, shared over four wheels.
    const float decel = lerp(5.f, 12.f, b.brakes);
    s.brakeTorque = d.mass * decel * d.wheelRadius / 4.f;
    s.handbrakeTorque = s.brakeTorque * 1.6f;
    // Comfort: softer springs (the stiffness is per kilogram), damping kept in proportion.
    s.suspensionStiffness = lerp(44.f, 20.f, b.comfort);
    s.suspensionDamping = 0.6f * std::sqrt(s.suspensionStiffness);
    s.suspensionCompression = 0.5f * std::sqrt(s.suspensionStiffness);
    // Landing gear: suspension travel.
    s.suspensionRest = lerp(0.12f, 0.30f, b.landingGear);
    s.frictionSlip = d.frictionSlip;
    s.statSpeed = std::clamp(d.topSpeedKmh / 270.f, 0.f, 1.f);
    s.statAcceleration = b.engine;
    s.statHandling = b.landingGear;
    s.statBraking = b.brakes;
    return s;
}

Object& buildCarTemplate(Scene& scene, Object* parent, int garageIndex) {
    const int index = checkedIndex(garageIndex);
    if (index != garageIndex)
        scene.engine().log().info("cars: no garage car {}; building car {}", garageIndex, index);
    const Design& d = designs()[index];
    const vehicle::CarDesign design = carDesign(index);
    const CarMaterials mats = carMaterials(d);

    Object& root = scene.create(fmt::format("Car{}", index), parent);
    root.add<vehicle::CarDefinition>(design, index);

    auto lower = lowerBodyMesh(d);
    auto cabin = cabinMesh(d);
    part(scene, root, std::string(parts::kPaintBodies[0]), lower, mats.paint);
    part(scene, root, std::string(parts::kPaintBodies[1]), cabin, mats.paint);
    inSilhouette(part(scene, root, std::string(parts::kDecalBodies[0]), lower, mats.decal));
    inSilhouette(part(scene, root, std::string(parts::kDecalBodies[1]), cabin, mats.decal));
    part(scene, root, std::string(parts::kSecondaryBody), secondaryMesh(d), mats.paintSecondary);
    inSilhouette(part(scene, root, "Windows", glassMesh(d), mats.glass));
    part(scene, root, "Bumpers", bumpersMesh(d), mats.bumpers);
    part(scene, root, "BlackTrim", blackTrimMesh(d), mats.black);
    inSilhouette(part(scene, root, "Headlights", lampsMesh(d, true), mats.headlight));
    inSilhouette(part(scene, root, "TailLights", lampsMesh(d, false), mats.taillight));
    buildPlate(scene, root, d, mats);
    buildFlags(scene, root, d, mats);
    buildSunroof(scene, root, d, mats);
    buildWheels(scene, root, d, design, mats);

    // Camera mounts look along the car's +z.
    const float hoodZ = d.wsBase + 0.3f;
    scene.create(std::string(parts::kHoodCam), &root).localPosition = {
        0.f, hoodHeightAt(d, hoodZ) + 0.18f, hoodZ};
    const Vec3 fl = design.wheels[0].hub;
    scene.create(std::string(parts::kWheelCam), &root).localPosition = {
        fl.x - d.tyreWidth * 0.5f - 0.16f, d.wheelRadius * 0.9f, fl.z - d.wheelRadius - 0.3f};

    // A new car: its own paint, no decal, the first tyre and flag, the game's plate.
    vehicle::Livery look(root);
    look.showBody(vehicle::BodyLook::Paint);
    look.showTyre(0);
    look.showFlag(0);
    look.setPlateText(vehicle::kPlateLettering);
    return root;
}

std::shared_ptr<Texture> flagImage(AssetCache& assets, int flag) {
    const int f = std::clamp(flag, 0, kFlagCount - 1);
    return assets.get<Texture>(fmt::format("flag {}", f), [f] { return flagTexture(f); });
}

std::shared_ptr<Texture> tyreThumbnail(AssetCache& assets, int model) {
    const int m = std::clamp(model, 0, kTyreModelCount - 1);
    return assets.get<Texture>(fmt::format("tyre thumbnail {}", m), [m] {
        const TyreModel& t = kTyreModels[m];
        const TyreShape& shape = kTyreShapes[t.shape];
        const Color rim{0.74f, 0.75f, 0.77f, 1.f}, hub{0.35f, 0.36f, 0.38f, 1.f};
        constexpr float kOuter = 0.47f, kRim = kOuter * kRimShare;
        auto tex = textures::drawn(96, 96, fmt::format("tyre {}", m), [&](float u, float v) {
            const Vec2 d{u - 0.5f, v - 0.5f};
            const float r = glm::length(d);
            const float a = std::atan2(d.y, d.x);
            // Tread blocks round the edge: more and deeper notches for coarser treads.
            const int blocks = 18 + 6 * shape.grooves;
            const float notch = shape.grooveDepth * 1.2f + 0.012f;
            const bool gap = std::sin(a * static_cast<float>(blocks)) > 0.55f;
            const float outer = kOuter - (gap ? notch : 0.f);
            if (r > outer) return Color(0.f, 0.f, 0.f, 0.f);
            if (r > kRim) {
                const float along = (r - kRim) / (kOuter - kRim);
                const bool ring = t.ring.a > 0.f && along >= t.ringFrom && along <= t.ringTo;
                const float shade = 0.85f + 0.3f * (1.f - std::abs(along - 0.5f) * 2.f);
                const Color c = ring ? t.ring : t.rubber;
                return Color(std::min(c.r * shade + 0.03f, 1.f), std::min(c.g * shade + 0.03f, 1.f),
                             std::min(c.b * shade + 0.03f, 1.f), 1.f);
            }
            // The rim's face: five spokes over a dark dish, a hub in the middle.
            if (r < kRim * 0.22f) return hub;
            const float spoke = std::abs(std::sin(a * 2.5f));
            if (r > kRim * 0.88f || spoke < 0.28f) return rim * vehicle::rimTint(m);
            return Color(0.16f, 0.16f, 0.17f, 1.f);
        });
        tex->repeat = false;
        return tex;
    });
}

}  // namespace lumi
