#pragma once

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace lumi {

// The showroom's free orbit camera: one finger (or the mouse, which acts as one) turns it
// about its target, two fingers pinch the distance, the right mouse button pans. It
// measures its target afresh each time it takes over the camera, so it carries on from
// wherever the follow camera left it.
class cameraMovingScript_menu : public Cloneable<cameraMovingScript_menu, Script> {
public:
    Ref<Object> target;  // made ("Cam Target") when missing
    Vec3 targetOffset{0.f};
    float distance = 5.f;
    float maxDistance = 20.f, minDistance = 0.6f;
    float xSpeed = 5.f, ySpeed = 5.f;
    int yMinLimit = -80, yMaxLimit = 80;
    float zoomRate = 10.f;
    float zoomDampening = 5.f;
    float panSpeed = 0.3f;  // kept for scenes that set it; the pan uses kPanFactor
    float xDeg = 0.f, yDeg = 0.f;
    float currentDistance = 0.f, desiredDistance = 0.f;
    Quat currentRotation{1.f, 0.f, 0.f, 0.f};
    Quat desiredRotation{1.f, 0.f, 0.f, 0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 position{0.f};
    Vec3 FirstPosition{0.f}, SecondPosition{0.f}, delta{0.f};
    Vec3 lastOffset{0.f};

    static constexpr float kTurnFactor = 0.002f;
    static constexpr float kPinchFactor = 0.0025f;
    static constexpr float kPanFactor = 0.003f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void Init();
    // `angle` brought within one turn either way, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);

protected:
    void lateFrame() override;

private:
    long lastStep_ = -2;  // frame of the last step; a gap means the script took over again
};

}  // namespace lumi
