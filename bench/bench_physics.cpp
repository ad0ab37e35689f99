// One physics step of a parking course: one car driving round, 60 static boxes and 10 trigger
// volumes, with the car's drive train and the contact and trigger bookkeeping.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace {

using namespace lumi;

// Members are destroyed in reverse order, so the engine goes before the log it was given. The two
// raw pointers are not freed here.
struct Course {
    Log log;
    std::unique_ptr<Engine> engine;
    vehicle::VehicleController* controller = nullptr;  // the engine's
    vehicle::Car* car = nullptr;

    Course() {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        controller = &engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
        engine->registerScene("course", [](Scene& s) {
            Object& ground = s.create("ground");
            // Centred half its height below zero, which puts the top of the ground at y = 0.
            ground.localPosition = {0.f, -0.5f, 0.f};
            ground.add<BoxCollider>(Vec3(200.f, 1.f, 200.f));
            for (int i = 0; i < 59; ++i) {  // the ground is the 60th
                Object& box = s.create("hurdle" + std::to_string(i));
                box.tag = "hurdle";
                const float a = 0.1f * static_cast<float>(i);
                // A ring in steps of 0.1 rad, ending at 5.8, just short of a full turn. The
                // remainders vary the radius: box 8 stands at cos(0.8) * 21, sin(0.8) * 23.
                box.localPosition = {std::cos(a) * (20.f + i % 7), 0.75f,
                                     std::sin(a) * (20.f + i % 5)};
                box.add<BoxCollider>(Vec3(1.9f, 1.5f, 4.5f));
            }
            for (int i = 0; i < 10; ++i) {
                Object& zone = s.create("zone" + std::to_string(i));
                zone.tag = i == 0 ? "Finish" : "star";
                // A row along x from -6 to 7.5; boxes 1 wide at a spacing of 1.5 leave gaps of
                // 0.5.
                zone.localPosition = {-6.f + 1.5f * static_cast<float>(i), 0.5f, 4.f};
                zone.add<BoxCollider>(Vec3(1.f), Vec3(0.f), true);
            }
            Object& t = s.create("carTemplate");
            t.add<vehicle::CarDefinition>(vehicle::CarDesign{}, 0);
            t.setShown(false);
        });
        engine->loadScene("course");
        engine->frame(0.02f);
        car = controller->spawn(*engine->find("carTemplate"), Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f),
                                true, true, true);
        car->setVirtualInput({0.4f, 0.f, 0.5f, false});  // a slow circle through the zones
        // One simulated second of driving, so that the timed steps do not begin with a car at
        // rest.
        engine->runFrames(50, 0.02f);
    }
};

void BM_PhysicsStepOneCar60Boxes10Triggers(benchmark::State& state) {
    Course course;
    PhysicsWorld& world = course.engine->physics();
    // Steps the world directly, so the rest of an engine frame stays out of the timing.
    for (auto _ : state) world.step(0.02f);
    // Taken after the last step; a value near zero would mean the steps timed a standing car.
    state.counters["kmh"] = course.car->speedKmh();
}
BENCHMARK(BM_PhysicsStepOneCar60Boxes10Triggers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
