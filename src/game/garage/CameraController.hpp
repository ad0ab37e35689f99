#pragma once

#include <cstdint>

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace lumi {

// The showroom's follow camera: orbits its target by elevation and orbital angle (shift and
// the right mouse button, one finger, or the arrow keys), zooms by wheel, pinch, shift and
// wheel or shift and the up/down keys, and places itself in Follow, Isometric or Free mode.
// A click on something on the showroom's pick layers makes it the target; the middle mouse
// button pans a stand-in target. Looking down on the car from 30 degrees or more asks the
// showroom car to open its sunroof ("sunroofok").
class CameraController : public Cloneable<CameraController, Script> {
public:
    enum class Mode { Follow = 0, Isometric = 1, Free = 2 };
    static constexpr float kSunroofElevation = 30.f;
    static constexpr float kKeyOrbitSpeed = 60.f;  // degrees per second
    static constexpr float kKeyZoomSpeed = 8.f;    // metres per second
    static constexpr float kPickRange = 300.f;
    // Layers a click can pick a new target on: bodies, wheels, the stand, details.
    static constexpr std::uint32_t kPickLayers = (1u << 10) | (1u << 11) | (1u << 12) | (1u << 14);
    static constexpr float kPanPerPixel = 0.01f;  // metres of pan per pixel of mouse travel
    static constexpr float kClickSlop = 8.f;      // pixels a click may travel and stay a click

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
    // Where on the screen the target is drawn, in normalised device units (-1 left edge,
    // 1 right edge): a panel over one side of the view moves the car into the free side.
    Vec2 frameAt{0.f};
    float FrameSmoothing = 6.f;  // per second, towards frameAt

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // `angle` moved by `by`, kept in 0..360.
    static float wrapOrbit(float angle, float by);
    // A click at `screen` pixels: picks a new target, or faces the current one again.
    void pick(Vec2 screen);

protected:
    void created() override;
    void started() override;
    void lateFrame() override;
    // The input it reads and the placement it makes each frame; the level's intro flight
    // reuses both.
    void readInput();
    void pan(Vec2 mouseAxes);
    void place();
    Vec2 framed_{0.f};     // the eased frameAt
    Vec2 pressedAt_{0.f};  // where the left button went down
};

}  // namespace lumi
