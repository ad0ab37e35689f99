#pragma once

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace lumi {

// The showroom's follow camera: orbits its target by elevation and orbital angle (shift and
// the right mouse button, one finger, or the arrow keys), zooms by wheel, pinch or
// shift and wheel, and places itself in Follow, Isometric or Free mode. Looking down on the
// car from 30 degrees or more asks the showroom car to open its sunroof ("sunroofok").
class CameraController : public Cloneable<CameraController, Script> {
public:
    enum class Mode { Follow = 0, Isometric = 1, Free = 2 };
    static constexpr float kSunroofElevation = 30.f;
    static constexpr float kKeyOrbitSpeed = 60.f;  // degrees per second

    Ref<Object> CameraTarget;
    Ref<Object> dummyTarget;
    float FollowDistance = 30.f;
    float MaxFollowDistance = 100.f, MinFollowDistance = 2.f;
    float ElevationAngle = 30.f;
    float MaxElevationAngle = 85.f, MinElevationAngle = 0.f;
    float OrbitalAngle = 0.f;
    Mode CameraMode = Mode::Follow;
    bool MovementSmoothing = true, RotationSmoothing = false;
    bool previousSmoothing = true;
    float MovementSmoothingValue = 25.f, RotationSmoothingValue = 5.f;
    float MoveSensitivity = 2.f;
    Vec3 currentVelocity{0.f}, desiredPosition{0.f};
    bool placed = false;  // the first placement jumps, so the camera never flies in

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // `angle` moved by `by`, kept in 0..360.
    static float wrapOrbit(float angle, float by);

protected:
    void created() override;
    void started() override;
    void lateFrame() override;
    // The input it reads and the placement it makes each frame; the level's intro flight
    // reuses both.
    void readInput();
    void place();
};

}  // namespace lumi
