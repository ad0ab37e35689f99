#pragma once

#include <utility>
#include <vector>

#include "engine/script.hpp"

namespace lumi {

// The end camera: once the outcome is reported it takes over from the chase camera at the
// chase camera's place, closes in on the body of the decisive contact while circling it,
// and makes that body blink: an obstacle that was hit in red, the bay of a win in green,
// each between the flash and its own colours.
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

    void onoff();   // the body in its own colours
    void offonn();  // the body in the flash colour

protected:
    void started() override;
    void frame() override;

private:
    void flash(bool on);
    Color flash_{1.f, 0.f, 0.f, 1.f};
    std::vector<std::pair<Ref<Object>, Color>> own_;  // each part of the body, as it was
};

}  // namespace lumi
