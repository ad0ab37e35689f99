#pragma once

#include <vector>

#include "engine/script.hpp"

namespace lumi {

namespace vehicle {
class Car;
}

// Puts the car chosen in the garage into the scene at the spawn point, switched off, and
// from 1 s after spawning lets it be driven exactly while "voff" is not 10.
class PlayerVehicleSpawner : public Cloneable<PlayerVehicleSpawner, Script> {
public:
    std::vector<Ref<Object>> spawnVehicleTemplates;  // in garage order
    Ref<vehicle::Car> currentVehicle;
    Ref<Object> spawnTransform;  // found by its tag "spawnpointtag"
    bool playerVehicle = true;
    bool controllable = false;
    bool engineRunning = true;
    bool onetimemore = false;  // the car has been spawned
    bool onetime = false;      // the control gate is on

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void SetPlayer();
    void SetControl(bool on);
    void kSetControl(bool on);
    void SetEngine(bool on);
    void DeRegisterPlayer();
    void bbb() { onetime = true; }

protected:
    void started() override;
    void frame() override;

private:
    bool warned_ = false;
};

}  // namespace lumi
