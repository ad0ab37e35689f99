/*
 * Checks that dressing a car through Livery changes the parts it should and leaves the rest as
 * they were. Each fixture test gets its own engine with one bare car in a Garage scene, runs a
 * Livery on it and reads the outcome back from the car's objects: materials, shown children,
 * scales and label text. Material sharing is the state to keep in mind, because a texture set on a
 * shared material shows on every renderer using it, those of copied cars included. The RimTint
 * test needs no engine, since it calls a free function.
 */
#include "platform/vehicle/livery.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/engine.hpp"

namespace lumi::vehicle {
namespace {

// A bare car with the parts a livery dresses, built the way the scenes build theirs: the
// painted bodies share one material, and so do the decal bodies and the rims.
Object& buildBareCar(Scene& scene, Object* parent) {
    Object& car = scene.create("Car", parent);
    auto box = std::make_shared<Mesh>();
    auto paint = makeMaterial("Paint", colors::kWhite);
    auto decal = makeMaterial("Decal", colors::kWhite);
    auto rim = makeMaterial("Rim", colors::kWhite);
    // Returns the new object so the caller can go on with it: the decal bodies are hidden through
    // it and the plate becomes the parent of its label. The mesh is one shared box, as no test
    // looks at shapes.
    auto withMesh = [&](Object& parentObject, std::string_view name,
                        std::shared_ptr<Material> m) -> Object& {
        Object& o = scene.create(std::string(name), &parentObject);
        o.add<MeshRenderer>(box, std::move(m));
        return o;
    };
    for (auto n : parts::kPaintBodies) withMesh(car, n, paint);
    // Decal bodies start hidden while the paint bodies start shown, so a new car has the Paint
    // look.
    for (auto n : parts::kDecalBodies) withMesh(car, n, decal).setShown(false);
    withMesh(car, parts::kSecondaryBody, makeMaterial("Secondary", colors::kWhite));
    for (auto n : parts::kWheels) {
        Object& wheel = scene.create(std::string(n), &car);
        Object& holder = scene.create(std::string(parts::kTyreHolder), &wheel);
        // Every tyre model starts shown, so the first accepted showTyre has to hide the others as
        // well as show its pick. Unlike the rims, each model gets a material of its own.
        for (int i = 0; i < kTyreModelCount; ++i)
            withMesh(holder, fmt::format("Tyre{:02}", i), makeMaterial("Tyre", colors::kBlack));
        withMesh(wheel, parts::kRim, rim);
    }
    Object& plate = withMesh(car, parts::kNumberPlate, makeMaterial("Plate", colors::kWhite));
    scene.create(std::string(parts::kPlateText), &plate).add<Text>("", 0.08f);
    Object& flags = scene.create(std::string(parts::kFlags), &car);
    for (int i = 0; i < kFlagCount; ++i)
        withMesh(flags, fmt::format("Flag{}", i), makeMaterial("Flag", colors::kWhite));
    return car;
}

// Members are destroyed in reverse order, so log, declared before the engine built with it,
// outlives that engine. The car pointer is borrowed from the scene and is not owned here.
class LiveryTest : public ::testing::Test {
protected:
    // The scene must be registered before it can be loaded by name, and one frame runs before the
    // car is looked up. If the ASSERT fails, gtest skips the test body, which is why the tests
    // dereference car without checking it.
    void SetUp() override {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        engine->registerScene("Garage", [](Scene& s) { buildBareCar(s, nullptr); });
        engine->loadScene("Garage");
        engine->frame(1.f / 60.f);
        car = engine->find("Car");
        ASSERT_NE(car, nullptr);
    }
    // The shown children of a group, by index.
    static std::vector<std::size_t> shownChildren(const Object& group) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < group.childCount(); ++i)
            if (group.child(i)->activeSelf()) out.push_back(i);
        return out;
    }
    // The part must exist and carry a renderer with a material, as nothing is checked on the way.
    // The result is null for a material that has no texture yet. It reads sharedMaterial() because
    // material() would give the renderer a copy of its own and so disturb the sharing under test.
    static std::shared_ptr<Texture> mainTexture(const Object& car, std::string_view part) {
        return findPart(car, part)->get<MeshRenderer>()->sharedMaterial()->texture();
    }

    Log log;
    std::unique_ptr<Engine> engine;
    Object* car = nullptr;
};

TEST_F(LiveryTest, PaintReachesCopiesOnlyThroughTheSharedMaterial) {
    struct Case {
        Reach reach;
        bool copyChanges;  // a copy made before the paint sees it
    };
    const Case cases[] = {
        {Reach::Shared, true},    // the template's material is the copy's too
        {Reach::ThisCar, false},  // the car paints its own copy of the material
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reach));
        Object& painted = engine->instantiate(*car);
        // The copy has to be made before the paint, while both cars still use the same material.
        Object& copy = engine->instantiate(painted);
        // In the first case this is null. In the second it is the red texture the first case left
        // on the template's shared material, so the test compares pointers and not colours: both
        // textures are equally red.
        const auto before = mainTexture(copy, parts::kPaintBodies[0]);
        auto red = std::make_shared<Texture>(2, 2, Color{1.f, 0.f, 0.f, 1.f});

        Livery(painted).paint(red, c.reach);

        for (auto body : parts::kPaintBodies) EXPECT_EQ(mainTexture(painted, body), red);
        // A second Livery on the same car reads the paint back, so the look is kept in the car and
        // not in the Livery object.
        EXPECT_EQ(Livery(painted).paintTexture(), red);
        EXPECT_EQ(mainTexture(copy, parts::kPaintBodies[1]) == red, c.copyChanges);
        if (!c.copyChanges) {
            EXPECT_EQ(mainTexture(copy, parts::kPaintBodies[1]), before);
        }
        // The second renderer and the decal keep their own images.
        EXPECT_NE(mainTexture(painted, parts::kSecondaryBody), red);
        EXPECT_NE(mainTexture(painted, parts::kDecalBodies[0]), red);
    }
}

TEST_F(LiveryTest, SecondaryPaintAndDecalReachOnlyTheirBodies) {
    Livery look(*car);
    auto blue = std::make_shared<Texture>(2, 2, Color{0.f, 0.f, 1.f, 1.f});
    auto stripes = std::make_shared<Texture>(2, 2, Color{1.f, 1.f, 0.f, 1.f});
    look.paintSecondary(blue);
    look.setDecal(stripes);
    EXPECT_EQ(mainTexture(*car, parts::kSecondaryBody), blue);
    for (auto n : parts::kDecalBodies) EXPECT_EQ(mainTexture(*car, n), stripes);
    for (auto n : parts::kPaintBodies) EXPECT_EQ(mainTexture(*car, n), nullptr);
}

TEST_F(LiveryTest, BodyLookShowsOnePairOfBodies) {
    Livery look(*car);
    // The car starts with the Paint look, so this order makes every step a real switch and covers
    // both directions.
    for (BodyLook l : {BodyLook::Decal, BodyLook::Paint, BodyLook::Decal}) {
        look.showBody(l);
        EXPECT_EQ(look.bodyLook(), l);
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(findPart(*car, parts::kPaintBodies[k])->activeSelf(), l == BodyLook::Paint);
            EXPECT_EQ(findPart(*car, parts::kDecalBodies[k])->activeSelf(), l == BodyLook::Decal);
        }
    }
}

TEST_F(LiveryTest, TyresAndFlagsShowExactlyOneModel) {
    struct Case {
        int index;
        bool accepted;
    };
    const Case tyres[] = {
        {14, true},                   // a middle model
        {0, true},                    // the first
        {kTyreModelCount - 1, true},  // the last
        {kTyreModelCount, false},     // one past the catalogue: the last pick stays
        {-1, false},                  // below it: likewise
    };
    Livery look(*car);
    ASSERT_EQ(look.tyreHolders().size(), 4u);
    // Carries the last accepted pick from case to case. After kTyreModelCount - 1 is accepted, the
    // two rejected indices must leave that model showing on all four wheels. The flag cases reuse
    // it, and their first pick is accepted, so no tyre index leaks into them.
    std::size_t expected = 0;
    for (const Case& c : tyres) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(look.showTyre(c.index), c.accepted);
        if (c.accepted) expected = static_cast<std::size_t>(c.index);
        for (Object* holder : look.tyreHolders())
            EXPECT_EQ(shownChildren(*holder), std::vector<std::size_t>{expected});
    }

    const Case flags[] = {{9, true}, {kFlagCount - 1, true}, {kFlagCount, false}, {-3, false}};
    Object* flagGroup = findPart(*car, parts::kFlags);
    for (const Case& c : flags) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(look.showFlag(c.index), c.accepted);
        if (c.accepted) expected = static_cast<std::size_t>(c.index);
        EXPECT_EQ(shownChildren(*flagGroup), std::vector<std::size_t>{expected});
    }
}

TEST(RimTint, TheUpperHalfOfTheCatalogueIsTinted) {
    const Color tinted{0.6148278f, 0.6431373f, 0.f, 1.f};
    struct Case {
        int tyre;
        Color tint;
    };
    const Case cases[] = {
        {0, colors::kWhite},
        {12, colors::kWhite},  // the last white one
        {13, tinted},          // the first tinted one
        {25, tinted},
    };
    for (const Case& c : cases) EXPECT_EQ(rimTint(c.tyre), c.tint) << c.tyre;
}

TEST_F(LiveryTest, RimTintReachesEveryRim) {
    Livery look(*car);
    // Tyre 20 lies above the switch at 13, so its tint differs from the white the rims start with.
    // A white tint would let the test pass with nothing done.
    const Color tint = rimTint(20);
    look.tintRims(tint);
    for (auto n : parts::kWheels) {
        const Object* rim = findPart(*car, n)->findChild(parts::kRim);
        EXPECT_EQ(rim->get<MeshRenderer>()->sharedMaterial()->color(), tint) << n;
    }
}

TEST_F(LiveryTest, TuningScalesEveryTyreHolderFromItsBase) {
    Livery look(*car);
    // Read once, before any tuning. From a base of 1 on each axis, {0.2, 0.1} gives 1.2 along x
    // and 1.1 along y and z. Taking the base from the tuned wheels on the second pass would stack
    // the offsets.
    const Vec3 base = look.tyreScale();
    // Applying the same tuning twice lands on the same scale: offsets never pile up.
    for (int i = 0; i < 2; ++i) look.setTyreScale(tunedTyreScale(base, {0.2f, 0.1f}));
    for (Object* h : look.tyreHolders()) EXPECT_EQ(h->localScale, Vec3(1.2f, 1.1f, 1.1f));
    look.setTyreScale(tunedTyreScale(base, {}));
    EXPECT_EQ(look.tyreScale(), base);
}

TEST_F(LiveryTest, PlateTextSetsTheLabelAndRedrawsTheFace) {
    Livery look(*car);
    look.setPlateText("OLD1");
    // A copy that took its own plate material keeps the face it had.
    Object& copy = engine->instantiate(*car);
    MeshRenderer* copyPlate = findPart(copy, parts::kNumberPlate)->get<MeshRenderer>();
    // Called for its side effect: it gives the copy its own plate material. This must come before
    // the next setPlateText, or the copy would still share the face being redrawn.
    copyPlate->material();

    look.setPlateText(kPlateLettering);
    Object* plate = findPart(*car, parts::kNumberPlate);
    EXPECT_EQ(plate->findChild(parts::kPlateText)->get<Text>()->text, kPlateLettering);
    const auto face = mainTexture(*car, parts::kNumberPlate);
    ASSERT_NE(face, nullptr);
    // Pixels are compared because plateTexture is called separately here, so the pointers tell
    // nothing about the lettering.
    EXPECT_EQ(face->rgba, plateTexture(kPlateLettering)->rgba);
    EXPECT_NE(face->rgba, plateTexture("OTHER")->rgba);
    EXPECT_NE(face->rgba, plateTexture("")->rgba);  // letters were drawn
    EXPECT_EQ(copyPlate->sharedMaterial()->texture()->rgba, plateTexture("OLD1")->rgba);
}

// Each call has to cope with missing parts and must not create them, hence the child count of zero
// at the end. With no tyre holder to store the scale of 2, tyreScale reads back as 1. showTyre
// still accepts an index within the catalogue, while showFlag refuses when there is no flag group.
TEST_F(LiveryTest, ACarWithoutPartsIsLeftAlone) {
    Object& bare = engine->activeScene()->create("Bare");
    Livery look(bare);
    look.paint(std::make_shared<Texture>(1, 1));
    look.showBody(BodyLook::Decal);
    look.tintRims(colors::kBlack);
    look.setTyreScale(Vec3(2.f));
    look.setPlateText("X");
    EXPECT_TRUE(look.showTyre(3));  // in the catalogue, on no wheels
    EXPECT_FALSE(look.showFlag(3));
    EXPECT_EQ(look.tyreScale(), Vec3(1.f));
    EXPECT_EQ(look.paintTexture(), nullptr);
    EXPECT_EQ(bare.childCount(), 0u);
}

}  // namespace
}  // namespace lumi::vehicle
