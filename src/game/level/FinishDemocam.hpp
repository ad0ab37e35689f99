#pragma once

#include "engine/script.hpp"

namespace lumi {

// The end camera: once the outcome is reported it takes over from the chase camera at the
// chase camera's place, closes in on the body of the decisive contact while circling it,
// and makes that body blink red and green.
class FinishDemocam : public Cloneable<FinishDemocam, Script> {
public:
    Ref<Object> endcam;     // carries the vehicle controller's chase camera
    bool onetimee = false;  // the end shot is set up

    static constexpr float kNearest = 8.5f;        // closes in no nearer than this
    static constexpr float kApproachStep = 0.05f;  // per frame
    static constexpr float kRiseStep = 0.02f;      // per frame
    static constexpr float kOrbitDegPerSecond = 10.f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void onoff();
    void offonn();

protected:
    void started() override;
    void frame() override;
};

}  // namespace lumi
