/*
 * Builds the garage's car templates in a live scene and checks them against their CarDesign and
 * GarageBars data. The fixture loads the scene once per test and keeps what the mesh builders
 * wrote to stderr; the tests then walk the object trees by part name. The CarDesigns tests need no
 * engine and look at the numbers alone. Much of the checking is relative, comparing cars with each
 * other or meshes with the design, so designs can be tuned without touching it.
 */
#include "scenes/cars.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/engine.hpp"

namespace lumi {
namespace {

using vehicle::CarDefinition;
using vehicle::CarDesign;

// A live scene holding the five templates, the way the game's scenes build them.
class CarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        engine->registerScene("Cars", [](Scene& scene) {
            Object& garage = scene.create("Garage");
            for (int i = 0; i < kCarCount; ++i) buildCarTemplate(scene, &garage, i);
        });
        // Mesh builders report bad outlines on stderr; the cars must give them none.
        ::testing::internal::CaptureStderr();
        // Both the load and the first frame lie inside the capture, so complaints from either end
        // up in buildOutput.
        engine->loadScene("Cars");
        engine->runFrames(1, 1.f / 60.f);
        buildOutput = ::testing::internal::GetCapturedStderr();
    }
    // Templates are found by the path "Garage/Car" plus index, so the builder's naming is part of
    // what is tested.
    Object& car(int i) {
        Object* o = engine->find("Garage/Car" + std::to_string(i));
        EXPECT_NE(o, nullptr);
        return *o;
    }
    // Declared before the engine, which refers to it, so that it is destroyed after it.
    Log log;
    std::unique_ptr<Engine> engine;
    std::string buildOutput;
};

// Visits the object itself first, then its children depth first, hidden ones included.
void forEachObject(const Object& o, const std::function<void(const Object&)>& f) {
    f(o);
    for (const auto& c : o.children()) forEachObject(*c, f);
}

// A missing part is reported here with the car's name, but null is still returned; callers that
// use the part must check it.
Object* part(const Object& car, std::string_view name) {
    Object* p = vehicle::findPart(car, name);
    EXPECT_NE(p, nullptr) << car.name << " has no " << name;
    return p;
}

// Null-tolerant at each step, so it can be wrapped round a lookup that may have failed.
std::shared_ptr<Mesh> meshOf(const Object* o) {
    auto* r = o ? o->get<MeshRenderer>() : nullptr;
    return r ? r->mesh : nullptr;
}

// Everything the appearance scripts, the cameras and the vehicle controller look up.
void expectAllParts(const Object& car, int index) {
    // A failed ASSERT leaves only this helper, so the calling loop still goes on to the next car.
    SCOPED_TRACE(car.name);
    auto* def = car.get<CarDefinition>();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->garageIndex, index);
    EXPECT_EQ(def->design.name, carDesign(index).name);

    for (auto wheelName : vehicle::parts::kWheels) {
        // findChild is used instead of findPart because the wheels must hang directly below the
        // root.
        Object* wheel = car.findChild(wheelName);
        ASSERT_NE(wheel, nullptr) << wheelName << " must be a child of the root";
        Object* holder = wheel->findChild(vehicle::parts::kTyreHolder);
        ASSERT_NE(holder, nullptr);
        ASSERT_EQ(holder->childCount(), static_cast<std::size_t>(vehicle::kTyreModelCount));
        for (std::size_t i = 0; i < holder->childCount(); ++i) {
            // Only the first tyre model is active; the others wait switched off, yet each needs a
            // mesh.
            EXPECT_EQ(holder->child(i)->activeSelf(), i == 0) << "tyre " << i;
            EXPECT_NE(meshOf(holder->child(i)), nullptr);
        }
        EXPECT_TRUE(holder->child(0)->shown());
        EXPECT_NE(meshOf(wheel->findChild(vehicle::parts::kRim)), nullptr);
    }
    for (auto n : vehicle::parts::kPaintBodies) {
        Object* body = part(car, n);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->shown());
        EXPECT_NE(body->get<MeshRenderer>()->sharedMaterial()->texture("_MainTex"), nullptr);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        Object* decal = part(car, vehicle::parts::kDecalBodies[k]);
        ASSERT_NE(decal, nullptr);
        EXPECT_FALSE(decal->activeSelf());
        // The pointers are compared: the decal draws the very mesh of its paint body, so the two
        // shapes cannot drift apart.
        EXPECT_EQ(meshOf(decal), meshOf(part(car, vehicle::parts::kPaintBodies[k])));
        EXPECT_NE(decal->get<MeshRenderer>()->sharedMaterial()->texture("_MainTex"), nullptr);
    }
    EXPECT_NE(meshOf(part(car, vehicle::parts::kSecondaryBody)), nullptr);
    Object* plate = part(car, vehicle::parts::kNumberPlate);
    ASSERT_NE(plate, nullptr);
    EXPECT_NE(meshOf(plate), nullptr);
    EXPECT_NE(plate->get<MeshRenderer>()->sharedMaterial()->texture("_MainTex"), nullptr);
    ASSERT_NE(plate->findChild(vehicle::parts::kPlateText), nullptr);
    const auto* plateText = plate->findChild(vehicle::parts::kPlateText)->get<Text>();
    ASSERT_NE(plateText, nullptr);
    EXPECT_EQ(plateText->text, vehicle::kPlateLettering);

    Object* flags = part(car, vehicle::parts::kFlags);
    ASSERT_NE(flags, nullptr);
    ASSERT_EQ(flags->childCount(), static_cast<std::size_t>(vehicle::kFlagCount));
    for (int i = 0; i < vehicle::kFlagCount; ++i) {
        Object* flag = flags->child(static_cast<std::size_t>(i));
        // Order and name must agree, as a flag can be reached by child index or by name; only flag
        // 0 starts active.
        EXPECT_EQ(flag->name, "Flag" + std::to_string(i));
        EXPECT_EQ(flag->activeSelf(), i == 0);
    }
    for (auto n :
         {vehicle::parts::kSunroof, vehicle::parts::kSunroofClosed, vehicle::parts::kSunroofOpen,
          vehicle::parts::kHoodCam, vehicle::parts::kWheelCam})
        EXPECT_NE(part(car, n), nullptr);

    // Templates carry no physics: only drawing, text and the car's description.
    forEachObject(car, [](const Object& o) {
        // This list is exhaustive: a component of another type anywhere in the tree, such as a
        // collider, fails with that object's path.
        for (const auto& c : o.components())
            EXPECT_TRUE(dynamic_cast<MeshRenderer*>(c.get()) || dynamic_cast<Text*>(c.get()) ||
                        dynamic_cast<CarDefinition*>(c.get()))
                << o.path();
    });
}

TEST_F(CarsTest, EveryCarHasEveryPart) {
    for (int i = 0; i < kCarCount; ++i) expectAllParts(car(i), i);
    // Looks at what SetUp captured while building and prints all of it on failure.
    EXPECT_EQ(buildOutput.find("meshes:"), std::string::npos) << buildOutput;
}

TEST_F(CarsTest, ACopyOfATemplateKeepsItsParts) {
    for (int i = 0; i < kCarCount; ++i) {
        // The copy has to pass the same checks as its template, including the garage index and
        // which parts start hidden.
        Object& copy = engine->instantiate(car(i));
        expectAllParts(copy, i);
        EXPECT_NE(&copy, &car(i));
    }
}

TEST_F(CarsTest, FlagsHaveTheirOwnPatterns) {
    Object* flags = vehicle::findPart(car(0), vehicle::parts::kFlags);
    ASSERT_NE(flags, nullptr);
    // Holds whole pixel arrays, so two flags with the same picture collapse into one entry and the
    // final count falls short.
    std::set<std::vector<std::uint8_t>> seen;
    for (const auto& flag : flags->children()) {
        auto tex = flag->get<MeshRenderer>()->sharedMaterial()->texture("_MainTex");
        ASSERT_NE(tex, nullptr) << flag->name;
        std::set<std::uint32_t> colours;
        // Packs red, green and blue into one number, so (255, 128, 0) becomes 0xFF8000. Alpha is
        // left out, so a flag that differs only in transparency counts as one colour.
        for (std::size_t p = 0; p + 3 < tex->rgba.size(); p += 4)
            colours.insert(static_cast<std::uint32_t>(tex->rgba[p]) << 16 |
                           static_cast<std::uint32_t>(tex->rgba[p + 1]) << 8 | tex->rgba[p + 2]);
        EXPECT_GE(colours.size(), 2u) << flag->name;
        seen.insert(tex->rgba);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(vehicle::kFlagCount));
}

TEST_F(CarsTest, WheelsSitAtTheHubsInsideTheFootprint) {
    for (int i = 0; i < kCarCount; ++i) {
        SCOPED_TRACE(i);
        const CarDesign design = carDesign(i);
        const float halfLength = design.bodySize.z * 0.5f, halfWidth = design.bodySize.x * 0.5f;
        // Wheel order matters: 0 and 1 are the steered front pair, 2 and 3 the rear, with even
        // numbers on the left.
        for (std::size_t w = 0; w < 4; ++w) {
            const auto& ws = design.wheels[w];
            Object* wheel = car(i).findChild(vehicle::parts::kWheels[w]);
            ASSERT_NE(wheel, nullptr);
            EXPECT_EQ(wheel->localPosition, ws.hub);
            // Hub distance plus radius has to stay below half the body length, so no tyre sticks
            // out at the front or back.
            EXPECT_LT(std::abs(ws.hub.z) + ws.radius, halfLength);
            EXPECT_LT(std::abs(ws.hub.x), halfWidth);
            // A hub about one radius up puts the bottom of the tyre at y = 0 of the car.
            EXPECT_NEAR(ws.hub.y, ws.radius, 0.02f);
            EXPECT_EQ(ws.steered, w < 2);
            EXPECT_EQ(ws.hub.x < 0.f, w % 2 == 0);  // left wheels on -x
            // The tyre turns about x: round in y/z, as wide as the wheel along x.
            auto tyre = meshOf(vehicle::findPart(*wheel, vehicle::parts::kTyreHolder)->child(0));
            EXPECT_NEAR(tyre->boundsMax.y, ws.radius, 0.01f);
            EXPECT_NEAR(tyre->boundsMax.z, ws.radius, 0.01f);
            EXPECT_NEAR(tyre->boundsMax.x - tyre->boundsMin.x, ws.width, 0.03f);
            EXPECT_LT(meshOf(wheel->findChild(vehicle::parts::kRim))->boundsMax.y, ws.radius);
        }
        EXPECT_GT(design.wheels[0].hub.z, 0.f);
        EXPECT_LT(design.wheels[2].hub.z, 0.f);
        // One wheel stands for each axle; front, rear and four-wheel drive all pass, but a car
        // with no driven axle does not.
        const bool driven[] = {design.wheels[0].driven, design.wheels[2].driven};
        EXPECT_TRUE(driven[0] || driven[1]);
    }
}

TEST_F(CarsTest, BodiesMatchTheirCollisionBox) {
    for (int i = 0; i < kCarCount; ++i) {
        SCOPED_TRACE(i);
        const CarDesign design = carDesign(i);
        auto body = meshOf(vehicle::findPart(car(i), vehicle::parts::kPaintBodies[0]));
        auto cabin = meshOf(vehicle::findPart(car(i), vehicle::parts::kPaintBodies[1]));
        auto bumpers = meshOf(vehicle::findPart(car(i), "Bumpers"));
        ASSERT_TRUE(body && cabin && bumpers);
        // No single mesh fills the collision box: the bumpers span its length, the body its width
        // and bottom, and the cabin its top. A box centred at y = 0.8 and 1.2 high, for instance,
        // needs a body from 0.2 and a cabin up to 1.4.
        EXPECT_NEAR(bumpers->boundsMax.z - bumpers->boundsMin.z, design.bodySize.z, 0.02f);
        EXPECT_NEAR(body->boundsMax.x - body->boundsMin.x, design.bodySize.x, 0.02f);
        EXPECT_NEAR(cabin->boundsMax.y, design.bodyCentre.y + design.bodySize.y * 0.5f, 0.02f);
        EXPECT_NEAR(body->boundsMin.y, design.bodyCentre.y - design.bodySize.y * 0.5f, 0.02f);
        EXPECT_LT(cabin->boundsMax.x, body->boundsMax.x);
        // Camera mounts: the hood camera over the bonnet, the wheel camera by the front-left.
        Object* hood = vehicle::findPart(car(i), vehicle::parts::kHoodCam);
        Object* low = vehicle::findPart(car(i), vehicle::parts::kWheelCam);
        EXPECT_GT(hood->localPosition.z, 0.f);
        // Between the middle of the body and its roof, which is where a view over the bonnet
        // belongs.
        EXPECT_GT(hood->localPosition.y, design.bodyCentre.y);
        EXPECT_LT(hood->localPosition.y, design.bodyCentre.y + design.bodySize.y * 0.5f);
        EXPECT_LT(glm::distance(low->localPosition, design.wheels[0].hub), 1.2f);
        EXPECT_LT(low->localPosition.x, design.wheels[0].hub.x);
        EXPECT_EQ(hood->localRotation, Quat(1.f, 0.f, 0.f, 0.f));
        // The sunroof opens towards the tail and a little up, staying on the roof.
        Object* closed = vehicle::findPart(car(i), vehicle::parts::kSunroofClosed);
        Object* open = vehicle::findPart(car(i), vehicle::parts::kSunroofOpen);
        // Both markers are brought into the car's own space, so the comparison does not depend on
        // where the car stands or what the markers hang from. The tail is towards -z.
        const Vec3 c = car(i).inverseTransformPoint(closed->position());
        const Vec3 o = car(i).inverseTransformPoint(open->position());
        EXPECT_LT(o.z, c.z - 0.1f);
        EXPECT_GT(o.y, c.y);
        // The panel itself starts at the closed marker.
        EXPECT_EQ(vehicle::findPart(car(i), vehicle::parts::kSunroof)->localPosition,
                  closed->localPosition);
    }
}

TEST_F(CarsTest, MeshesAreWellFormedAndWithinBudget) {
    for (int i = 0; i < kCarCount; ++i) {
        SCOPED_TRACE(i);
        // Meshes are told apart by address. Four wheels sharing a 500-triangle tyre add 500 to
        // uniqueTris but 2000 to shownTris, since each visible use is drawn.
        std::set<const Mesh*> unique;
        std::size_t uniqueTris = 0, shownTris = 0;
        forEachObject(car(i), [&](const Object& o) {
            auto* r = o.get<MeshRenderer>();
            if (!r) return;
            // Inside the lambda a failed ASSERT skips only the rest of this object; the walk
            // continues.
            ASSERT_TRUE(r->mesh && r->sharedMaterial()) << o.path();
            const Mesh& m = *r->mesh;
            ASSERT_FALSE(m.indices.empty()) << o.path();
            if (unique.insert(&m).second) {
                uniqueTris += m.indices.size() / 3;
                // An index at or beyond the number of positions would read outside the vertex
                // data. This and the normals need checking only once per mesh.
                for (auto idx : m.indices) ASSERT_LT(idx, m.positions.size()) << o.path();
                for (Vec3 n : m.normals) ASSERT_NEAR(glm::length(n), 1.f, 1e-3f) << o.path();
            }
            if (o.shown()) shownTris += m.indices.size() / 3;
        });
        EXPECT_LE(uniqueTris, 20000u);
        EXPECT_LE(shownTris, 10000u);
    }
}

TEST(CarDesigns, SizesAreRealisticAndDistinct) {
    std::set<std::pair<int, int>> silhouettes;
    for (int i = 0; i < kCarCount; ++i) {
        SCOPED_TRACE(i);
        const CarDesign s = carDesign(i);
        EXPECT_GE(s.mass, 1100.f);
        EXPECT_LE(s.mass, 2100.f);
        EXPECT_GT(s.bodySize.z, 3.7f);
        EXPECT_LT(s.bodySize.z, 5.4f);
        // Front hub minus rear hub along z. It is judged as a share of body length, so one range
        // fits short and long cars.
        const float wheelbase = s.wheels[0].hub.z - s.wheels[2].hub.z;
        EXPECT_GT(wheelbase / s.bodySize.z, 0.55f);
        EXPECT_LT(wheelbase / s.bodySize.z, 0.68f);
        // Left and right front hubs must mirror each other about the car's centre line.
        EXPECT_NEAR(s.wheels[0].hub.x, -s.wheels[1].hub.x, 1e-5f);
        // Length and roof height are cut to tenths: 4.27 by 1.48 becomes {42, 14}. Cars that share
        // a pair collapse in the set and make the count below too small.
        silhouettes.insert({static_cast<int>(s.bodySize.z * 10.f),
                            static_cast<int>((s.bodyCentre.y + s.bodySize.y * 0.5f) * 10.f)});
    }
    EXPECT_EQ(silhouettes.size(), static_cast<std::size_t>(kCarCount));
    auto length = [](int i) { return carDesign(i).bodySize.z; };
    auto height = [](int i) { return carDesign(i).bodyCentre.y + carDesign(i).bodySize.y * 0.5f; };
    EXPECT_LT(length(0), length(3));  // hatchback shortest, pickup longest
    EXPECT_LT(length(3), length(1));
    EXPECT_LT(length(4), length(2));
    for (int i : {0, 1, 2, 4}) EXPECT_LT(height(3), height(i) - 0.2f);  // the sports car is low
    EXPECT_GT(height(4), height(1) + 0.2f);
}

TEST(CarDesigns, HandlingFollowsTheGarageBars) {
    for (int i = 0; i < kCarCount; ++i) {
        const GarageBars a = garageBars(i);
        const CarDesign sa = carDesign(i);
        // These three bars are copied into the design unchanged, so exact equality is right.
        EXPECT_EQ(sa.statBraking, a.brakes);
        EXPECT_EQ(sa.statAcceleration, a.engine);
        EXPECT_EQ(sa.statHandling, a.landingGear);
        // Each ordered pair is compared. The tests below use a strict greater-than, so a car
        // against itself, or two equal bars, demands nothing.
        for (int j = 0; j < kCarCount; ++j) {
            SCOPED_TRACE(testing::Message() << i << " vs " << j);
            const GarageBars b = garageBars(j);
            const CarDesign sb = carDesign(j);
            // Torque over radius is the braking force, and dividing by mass makes light and heavy
            // cars comparable: 3000 / (1500 * 0.3) is about 6.7.
            auto decel = [](const CarDesign& s) {
                return s.brakeTorque / (s.mass * s.wheels[0].radius);
            };
            if (a.brakes > b.brakes) {
                EXPECT_GT(decel(sa), decel(sb));
            }
            if (a.engine > b.engine) {
                EXPECT_GT(sa.engineTorque / sa.mass, sb.engineTorque / sb.mass);
            }
            if (a.comfort > b.comfort) {
                // Comfort runs the other way: the higher bar must have the softer springs.
                EXPECT_LT(sa.suspensionStiffness, sb.suspensionStiffness);
            }
            if (a.landingGear > b.landingGear) {
                EXPECT_GT(sa.suspensionRest, sb.suspensionRest);
            }
        }
    }
    // The orderings above would hold for many sets of bars, so a few values are pinned as well.
    EXPECT_EQ(garageBars(3).brakes, 0.3f);
    EXPECT_EQ(garageBars(4).brakes, 1.0f);
    EXPECT_FLOAT_EQ(garageBars(2).comfort, 0.8f);
    // The SUV stops hardest of all, the sports car softest.
    for (int i : {0, 1, 2, 3})
        EXPECT_GT(carDesign(4).brakeTorque / carDesign(4).mass,
                  carDesign(i).brakeTorque / carDesign(i).mass);
}

TEST_F(CarsTest, AnUnknownCarIsLoggedAndTheNearestBuilt) {
    // Emptied first, so the message found below must come from this build.
    log.clearRecent();
    Scene& scene = *engine->activeScene();
    // Indices are clamped to the ends of the range: 9 gives the last car, Car4, and -3 gives car
    // 0. The null parent is allowed too.
    Object& built = buildCarTemplate(scene, nullptr, 9);
    EXPECT_EQ(built.name, "Car4");
    EXPECT_TRUE(log.contains("no garage car 9"));
    EXPECT_EQ(carDesign(-3).name, carDesign(0).name);
}

}  // namespace
}  // namespace lumi
