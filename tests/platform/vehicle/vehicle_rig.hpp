/*
 * Builds an engine with one scene and runs its first frame, so that a test can spawn cars at once.
 * Input goes in through key(), drive() or the engine itself, run() moves time on, and results are
 * read from the car or the log.
 */
#pragma once

// A flat test course with a car template, the vehicle controller and frame helpers.

#include <functional>
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi::vehicle::testing {

class VehicleRig {
public:
    explicit VehicleRig(std::function<void(Scene&)> extra = {}) {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        controller = &engine->addService(std::make_unique<VehicleController>(*engine));
        engine->registerScene("course", [extra](Scene& s) {
            Object& ground = s.create("ground");
            // The box is 1 high, so a centre at -0.5 puts its top at y = 0, the default spawn
            // height.
            ground.localPosition = {0.f, -0.5f, 0.f};
            ground.add<BoxCollider>(Vec3(2000.f, 1.f, 2000.f));
            Object& t = s.create("carTemplate");
            t.add<CarDefinition>(CarDesign{}, 0);
            t.setShown(false);
            if (extra) extra(s);
        });
        engine->loadScene("course");
        engine->frame(1.f / 60.f);
    }
    Car& spawn(Vec3 at = Vec3(0.f), float yawDeg = 0.f, bool player = true,
               bool controllable = true, bool engineOn = true) {
        Car* car =
            controller->spawn(*engine->find("carTemplate"), at, quatFromEuler({0.f, yawDeg, 0.f}),
                              player, controllable, engineOn);
        return *car;
    }
    void run(float seconds, float dt = 1.f / 60.f) { engine->runSeconds(seconds, dt); }
    void key(Key k, bool down) { engine->input().queueKey(k, down); }
    // Holds the virtual pedals of `car` for `seconds`.
    void drive(Car& car, DriveInput in, float seconds, float dt = 1.f / 60.f) {
        car.setVirtualInput(in);
        run(seconds, dt);
        // Virtual input lasts until it is replaced, so the pedals are let go here.
        car.setVirtualInput({});
    }

    // Declared before the engine, which refers to it, so that it is destroyed after it.
    Log log;
    std::unique_ptr<Engine> engine;
    VehicleController* controller = nullptr;  // the engine's
};

// Heading in degrees about y: forward +z gives 0 and +x gives 90.
inline float yawOf(const Object& o) {
    const Vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace lumi::vehicle::testing
