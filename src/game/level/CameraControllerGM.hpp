#pragma once

#include "engine/ref.hpp"
#include "game/garage/CameraController.hpp"

namespace lumi {

// The level's intro flight, on a camera of its own: it waits 100 units above its place,
// from 2.5 s looks at the car while it closes in behind it as the showroom camera follows,
// and at 5 s hands over to the chase camera on `cameramain` and shows the driving overlays.
class CameraControllerGM : public Cloneable<CameraControllerGM, CameraController> {
public:
    static constexpr float kRise = 100.f;
    static constexpr float kApproachSpeed = 3.f;  // units per second towards the chase camera

    Ref<Object> cameramain;  // carries the chase camera
    Ref<Object> carcheck;    // the car, found by its tag when unset
    Ref<Object> Canvas1, Canvas2, Canvas3;
    bool latebool = false;         // following allowed
    bool followtowardss = true;    // approach held
    bool followtowardsszz = true;  // following held
    bool camok = false;            // handed over

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void startdemo();
    void latecalll();
    void lateboolzz();
    void lateboolzzxx();
    void chase_cam_on();

protected:
    void created() override;
    void started() override;
    void lateFrame() override;

private:
    void findCar();
    void showOverlays(bool shown);
};

}  // namespace lumi
