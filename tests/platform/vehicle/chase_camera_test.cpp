#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "platform/vehicle/chase_camera.hpp"

namespace lumi::vehicle {
namespace {

constexpr float kDt = 1.f / 60.f;

// A car-sized box at the origin facing +z (its own collider must not count as in the way),
// the chase camera following it, and whatever stands behind it.
struct Lot {
    explicit Lot(std::optional<Vec3> blockCentre, Vec3 blockSize = {}) {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        engine->registerScene("Lot", [&](Scene& s) {
            Object& car = s.create("Car");
            car.add<BoxCollider>(Vec3(1.8f, 1.5f, 4.2f), Vec3(0.f, 0.75f, 0.f));
            if (blockCentre) {
                Object& block = s.create("Block");
                block.localPosition = *blockCentre;
                block.add<BoxCollider>(blockSize);
            }
            Object& eye = s.create("Eye");
            eye.add<ChaseCamera>().target = &car;
        });
        engine->loadScene("Lot");
        engine->runFrames(2, kDt);
    }
    Object& eye() { return *engine->find("Eye"); }
    ChaseCamera& chase() { return *eye().get<ChaseCamera>(); }

    Log log;
    std::unique_ptr<Engine> engine;
};

TEST(ChaseCamera, SitsBehindAndAboveWithNothingInTheWay) {
    Lot lot(std::nullopt);
    const ChaseCamera& c = lot.chase();
    EXPECT_NEAR(lot.eye().position().z, -c.distance, 1e-3f);
    EXPECT_NEAR(lot.eye().position().y, c.height, 1e-3f);
    // It looks past the car at the road ahead.
    EXPECT_GT(lot.eye().forward().z, 0.9f);
}

// Whatever stands behind the car, the camera ends up on the car's side of it (climbing over
// it or pulled in towards the car), clear of it by its lens room, with nothing solid on the
// line from the car to it.
TEST(ChaseCamera, NeverEndsUpInOrBehindWhatStandsBehindTheCar) {
    struct Case {
        const char* what;
        Vec3 centre, size;
        Vec3 face, towardsCar;  // a face of the block and its normal towards the car, if any
    };
    const Case cases[] = {
        {"a tall wall between car and camera",
         {0.f, 3.f, -4.f},
         {12.f, 6.f, 0.3f},
         {0.f, 0.f, -3.85f},
         {0.f, 0.f, 1.f}},
        {"a block the camera's place lies in",
         {0.f, 4.f, -7.f},
         {12.f, 8.f, 4.f},
         {0.f, 0.f, -5.f},
         {0.f, 0.f, 1.f}},
        {"a low roof over and behind the car: no climbing helps, so it is pulled in",
         {0.f, 4.5f, -9.f},
         {12.f, 4.f, 20.f},
         {0.f, 2.5f, 0.f},
         {0.f, -1.f, 0.f}},
        {"a fence it climbs over", {0.f, 1.1f, -3.f}, {12.f, 2.2f, 0.2f}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Lot lot(k.centre, k.size);
        lot.engine->runSeconds(1.0, kDt);
        const Vec3 at = lot.eye().position();
        const ChaseCamera& c = lot.chase();
        const Vec3 pivot(0.f, c.lookHeight, 0.f);
        EXPECT_LT(at.z, 0.f) << "behind the car";
        if (glm::length(k.towardsCar) > 0.f) {
            EXPECT_GE(glm::dot(at - k.face, k.towardsCar), c.clearance * 0.9f);
        }
        EXPECT_FALSE(lot.engine->physics().sphereCast(pivot, at - pivot, c.clearance * 0.9f,
                                                      glm::length(at - pivot),
                                                      lot.engine->find("Car")))
            << "a clear line from the car";
    }
}

TEST(ChaseCamera, EasesBackDownAndOutOnceTheWayIsClear) {
    Lot lot(Vec3(0.f, 3.f, -4.f), Vec3(12.f, 6.f, 0.3f));
    const float pulled = lot.eye().position().z;
    lot.engine->find("Block")->setShown(false);
    lot.engine->runSeconds(0.1, kDt);
    const float after = lot.eye().position().z;
    EXPECT_LT(after, pulled) << "on its way out";
    EXPECT_GT(after, -lot.chase().distance + 1.f) << "not at once";
    lot.engine->runSeconds(4.0, kDt);
    EXPECT_NEAR(lot.eye().position().z, -lot.chase().distance, 0.05f);
}

}  // namespace
}  // namespace lumi::vehicle
