#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "game/level/PlayerVehicleSpawner.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/livery.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/car_catalogue.hpp"
#include "scenes/cars.hpp"
#include "scenes/scenes.hpp"

namespace lumi {
namespace {

namespace parts = vehicle::parts;

// The real level scene with the garage's keys set as a player left them: what the level car
// wears is what was equipped, never what was only picked.
class LevelCarLook : public testing::GameFixture {
protected:
    // A new process: a fresh engine with its vehicle controller.
    void restart() {
        makeEngine();
        engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
        registerGameScenes(*engine);
    }
    Object* levelCar() {
        auto* spawner = engine->findFirst<PlayerVehicleSpawner>(true);
        return spawner && spawner->currentVehicle ? &spawner->currentVehicle->object() : nullptr;
    }
    static const Material& materialOf(const Object& car, std::string_view part) {
        return *vehicle::findPart(car, part)->get<MeshRenderer>()->sharedMaterial();
    }
};

TEST_F(LevelCarLook, WearsTheEquippedPaintDecalTyreAndTuning) {
    struct Case {
        int car, colour, decal, tyre, flag;
        float width, height, suspension, camber;
    };
    const Case cases[] = {
        {0, 5, 3, 20, 9, 0.2f, 0.1f, 0.3f, 0.5f},  // tinted rims, a decal over a catalogue paint
        {3, 0, 0, 4, 0, 0.f, 0.f, 0.f, 0.f},       // stock paint, no decal: the painted body
        {4, 11, 10, 25, 15, 0.4f, 0.15f, 1.f,
         1.f},                                    // the last of every list, sliders at their ends
        {2, 1, 7, 12, 3, 0.f, 0.05f, -1.f, 0.f},  // the last tyre with white rims; soft springs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "car " << c.car << " colour " << c.colour);
        restart();
        Prefs& p = prefs();
        p.setInt(keys::kModeSelection, 1);
        p.setInt(keys::kTimerCheck, 1);
        GuiManagers::lvlNumber = 1;
        p.setInt(keys::kCarUnlockedPermanent, c.car);
        p.setInt(keys::kCarSelectedColorFinal, c.colour);
        p.setInt(keys::kCarSelectedDecalFinal, c.decal);
        p.setInt(keys::kCarSelectedTireFinal, c.tyre);
        p.setInt(keys::kFlagSelected, c.flag);
        p.setFloat(keys::wheelWidth(c.car), c.width);
        p.setFloat(keys::wheelHeight(c.car), c.height);
        p.setFloat(keys::suspension(c.car), c.suspension);
        p.setFloat(keys::wheelWidthP(c.car), c.camber);
        // Another car's tuning, which this car must not wear.
        const int other = (c.car + 1) % kCarCount;
        p.setFloat(keys::wheelWidth(other), 0.3f);
        p.setFloat(keys::suspension(other), 0.7f);
        p.setFloat(keys::wheelWidthP(other), 0.7f);
        // Picks the player never equipped.
        p.setInt(keys::kCarSelectedColor, (c.colour + 1) % kPaintCount);
        p.setInt(keys::kCarSelectedDecal, (c.decal + 1) % kDecalCount);
        p.setInt(keys::kCarSelectedTires, (c.tyre + 7) % vehicle::kTyreModelCount);
        p.setString(keys::kBodyColorDecalSelected, c.decal ? "color" : "decal");
        engine->loadScene("GamePlay");
        seconds(1.0);
        Object* car = levelCar();
        ASSERT_NE(car, nullptr);

        const auto paint = materialOf(*car, parts::kPaintBodies[0]).texture();
        ASSERT_NE(paint, nullptr);
        if (c.colour == 0) {
            EXPECT_EQ(paint->name, fmt::format("stock paint {}", c.car));
        } else {
            EXPECT_EQ(paint, paintCatalogue(engine->assets())[c.colour]);
        }
        const vehicle::Livery look(*car);
        EXPECT_EQ(look.bodyLook(), c.decal ? vehicle::BodyLook::Decal : vehicle::BodyLook::Paint);
        if (c.decal) {
            const auto face = materialOf(*car, parts::kDecalBodies[1]).texture();
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->name, fmt::format("decal {} on {}", c.decal, paint->name));
        }
        ASSERT_EQ(look.tyreHolders().size(), 4u);
        for (const Object* holder : look.tyreHolders()) {
            for (std::size_t i = 0; i < holder->childCount(); ++i)
                EXPECT_EQ(holder->child(i)->activeSelf(), static_cast<int>(i) == c.tyre) << i;
            EXPECT_NEAR(holder->localScale.x, 1.f + c.width, 1e-5f);
            EXPECT_NEAR(holder->localScale.y, 1.f + c.height, 1e-5f);
            EXPECT_NEAR(holder->localScale.z, 1.f + c.height, 1e-5f);
        }
        EXPECT_EQ(materialOf(*car, parts::kRim).color(), vehicle::rimTint(c.tyre));
        // The chassis follows the tuning, and the wheel seen leans with it.
        const auto& tuned = car->get<vehicle::Car>()->tuning();
        EXPECT_EQ(tuned.suspension, c.suspension);
        EXPECT_EQ(tuned.camber, c.camber);
        EXPECT_EQ(tuned.tyreSize, c.height);  // the tyre drawn larger rolls larger
        const Object* wheel = vehicle::findPart(*car, parts::kWheels[0]);
        const Vec3 top = glm::inverse(car->rotation()) * (wheel->rotation() * kUp);
        EXPECT_NEAR(std::asin(top.x), -vehicle::Car::camberAngle(c.camber), 2e-3f);
        const Object* flags = vehicle::findPart(*car, parts::kFlags);
        for (std::size_t i = 0; i < flags->childCount(); ++i)
            EXPECT_EQ(flags->child(i)->activeSelf(), static_cast<int>(i) == c.flag) << i;
    }
}

}  // namespace
}  // namespace lumi
