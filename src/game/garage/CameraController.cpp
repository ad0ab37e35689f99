/*
 * Turns input into orbit angles, a distance and a target, then derives the camera's position from
 * them each frame. readInput changes only that state, calling pick and pan to change the target,
 * and place alone moves the camera. Picking and panning share previousSmoothing, which brings
 * smoothing back after a pan has switched it off.
 */
#include "game/garage/CameraController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "engine/physics/world.hpp"
#include "engine/render.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& CameraController::table() {
    static const OpTable t("CameraController", {});
    return t;
}

// One correction is enough while the angle starts in 0..360 and the step is at most a full turn:
// 350 + 20 gives 10, and 10 - 20 gives 350.
float CameraController::wrapOrbit(float angle, float by) {
    float a = angle + by;
    if (a > 360.f) a -= 360.f;
    if (a < 0.f) a += 360.f;
    return a;
}

namespace {

// Half the view's width and height at one metre in front of `cam`.
Vec2 halfView(const Camera& cam, Vec2 screen) {
    // The field of view is vertical: at 90 degrees the half height is 1, and a 1920 x 1080 view is
    // about 1.78 wide by half. The clamps keep the tangent finite and the height above zero.
    const float tanHalf = std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.f, 179.f)) * 0.5f);
    const float w = std::max(screen.x * cam.viewport.z, 1.f);
    const float h = std::max(screen.y * cam.viewport.w, 1.f);
    return {tanHalf * w / h, tanHalf};
}

}  // namespace

void CameraController::created() {
    // Vertical sync paces the frames: ask for no more than the display shows.
    engine().targetFrameRate = engine().vsyncCount >= 1 ? 60 : -1;
    previousSmoothing = MovementSmoothing;
}

void CameraController::started() {
    prefs().setString(keys::kSunroofOk, keys::kNo);
    if (!CameraTarget) {
        Object& made = engine().activeScene()->create("Camera Target");
        CameraTarget = &made;
        dummyTarget = &made;
    }
}

void CameraController::readInput() {
    const Input& in = input();
    float wheel = in.scroll();
    // A pointer over the interface belongs to the interface.
    const auto free = [&](Vec2 p) { return engine().ui().controlAt(p) == nullptr; };
    const bool shift = in.key(Key::LeftShift) || in.key(Key::RightShift);
    // A positive step lowers the elevation, so dragging up lowers the camera while the Up key
    // passes a negative step to raise it.
    const auto elevate = [&](float by) {
        ElevationAngle = std::clamp(ElevationAngle - by, MinElevationAngle, MaxElevationAngle);
    };
    if (shift || in.touchCount() > 0) {
        wheel *= 10.f;
        if (in.keyDown(Key::I)) CameraMode = Mode::Isometric;
        if (in.keyDown(Key::F)) CameraMode = Mode::Follow;
        if (in.keyDown(Key::S)) MovementSmoothing = !MovementSmoothing;
        const Vec2 m = in.mouseAxes();
        if (in.mouseButton(1) && free(in.mousePosition())) {
            if (std::abs(m.y) > 0.01f) elevate(m.y * MoveSensitivity);
            if (std::abs(m.x) > 0.01f)
                OrbitalAngle = wrapOrbit(OrbitalAngle, m.x * MoveSensitivity);
        }
        const auto& touches = in.touches();
        if (touches.size() == 1 && touches[0].phase == TouchPhase::Moved &&
            free(touches[0].position)) {
            const Vec2 d = touches[0].delta;
            if (std::abs(d.y) > 0.01f) elevate(d.y * 0.1f);
            if (std::abs(d.x) > 0.01f) OrbitalAngle = wrapOrbit(OrbitalAngle, d.x * 0.1f);
        }
        // A click (the left button, or a tap: the mouse acts as a finger) that did not
        // turn into a drag.
        if (in.mouseButtonDown(0)) pressedAt_ = in.mousePosition();
        // Picking waits for the release, since only then is it known how far the pointer travelled
        // from pressedAt_.
        if (in.mouseButtonUp(0) && glm::length(in.mousePosition() - pressedAt_) <= kClickSlop &&
            free(in.mousePosition()))
            pick(in.mousePosition());
        if (in.mouseButton(2)) pan(m);
        if (touches.size() == 2) {
            const Touch &a = touches[0], &b = touches[1];
            // Taking off each finger's delta gives the gap one step earlier. Fingers going from
            // 200 to 240 pixels apart give -40, which brings the camera 10 metres closer.
            const float before = glm::length((a.position - a.delta) - (b.position - b.delta));
            const float zoom = before - glm::length(a.position - b.position);
            if (std::abs(zoom) > 0.01f)
                FollowDistance =
                    std::clamp(FollowDistance + zoom * 0.25f, MinFollowDistance, MaxFollowDistance);
        }
    }
    // The arrow keys orbit at any time: the menu has no other use for them.
    const float step = kKeyOrbitSpeed * deltaTime();
    const auto zoom = [&](float by) {
        FollowDistance = std::clamp(FollowDistance + by, MinFollowDistance, MaxFollowDistance);
    };
    // Shift turns the Up and Down keys from elevation to zoom; Left and Right orbit either way.
    if (shift) {
        if (in.key(Key::Up)) zoom(-kKeyZoomSpeed * deltaTime());
        if (in.key(Key::Down)) zoom(kKeyZoomSpeed * deltaTime());
    } else {
        if (in.key(Key::Up)) elevate(-step);
        if (in.key(Key::Down)) elevate(step);
    }
    if (in.key(Key::Left)) OrbitalAngle = wrapOrbit(OrbitalAngle, -step);
    if (in.key(Key::Right)) OrbitalAngle = wrapOrbit(OrbitalAngle, step);
    // A scroll of 1 moves the camera 5 metres, or 50 with shift or a touch, because of the factor
    // of 10 above.
    if (std::abs(wheel) > 0.01f) zoom(-wheel * 5.f);
}

void CameraController::pick(Vec2 screen) {
    const Camera* cam = object().get<Camera>();
    if (!cam) return;
    const Vec4 vp = cam->viewport;
    const Vec2 size = engine().screenSize();
    // Pixels become a 0..1 place within the camera's viewport, then a ray: 0.5, 0.5 looks straight
    // ahead, and the y axis is flipped because screen y grows downwards.
    const Vec2 local{(screen.x / size.x - vp.x) / vp.z, (screen.y / size.y - vp.y) / vp.w};
    const Vec2 half = halfView(*cam, size);
    const Object& o = object();
    const Vec3 dir = glm::normalize(
        o.rotation() * Vec3((local.x * 2.f - 1.f) * half.x, (1.f - local.y * 2.f) * half.y, 1.f));
    const auto hit = engine().physics().raycast(o.position(), dir, kPickRange, kPickLayers);
    if (!hit || !hit->object) return;
    // Reset before the test below, so clicking the current target still swings the view back to
    // angle 0.
    OrbitalAngle = 0.f;
    if (hit->object == CameraTarget.get()) return;
    CameraTarget = hit->object;
    MovementSmoothing = previousSmoothing;
}

void CameraController::pan(Vec2 mouseAxes) {
    Object* target = CameraTarget;
    if (!target) return;
    if (!dummyTarget) dummyTarget = &engine().activeScene()->create("Camera Target");
    Object& dummy = *dummyTarget;
    if (target != &dummy) {
        dummy.setPosition(target->position());
        dummy.setRotation(target->rotation());
        CameraTarget = &dummy;
        previousSmoothing = MovementSmoothing;
        MovementSmoothing = false;
    }
    // Grab the scene: the view follows the hand, the stand-in moves the other way.
    const Vec3 move = object().rotation() * Vec3(mouseAxes.x, mouseAxes.y, 0.f) * kPanPerPixel;
    dummy.setPosition(dummy.position() - move);
}

void CameraController::place() {
    Object* target = CameraTarget;
    if (!target) return;
    // With both angles at 0 the camera sits FollowDistance behind the target along z. Follow mode
    // turns this offset with the target, Isometric keeps it in world axes, and Free leaves
    // desiredPosition alone.
    Vec3 offset =
        quatFromEuler(Vec3(ElevationAngle, OrbitalAngle, 0.f)) * Vec3(0.f, 0.f, -FollowDistance);
    if (CameraMode == Mode::Follow) offset = target->rotation() * offset;
    if (CameraMode != Mode::Free) desiredPosition = target->position() + offset;
    Object& cam = object();
    // Framing off centre shifts the whole view sideways, so the orbit stays about the target.
    const float ease = std::clamp(FrameSmoothing * deltaTime(), 0.f, 1.f);
    framed_ = placed ? glm::mix(framed_, frameAt, ease) : frameAt;
    Vec3 shift{0.f};
    if (const Camera* lens = cam.get<Camera>(); lens && glm::length(framed_) > 1e-4f) {
        const Vec3 toTarget = target->position() - desiredPosition;
        const float d = glm::length(toTarget);
        if (d > 1e-4f) {
            const Vec3 f = toTarget / d;
            Vec3 r = glm::cross(kUp, f);
            // Looking straight up or down makes the cross product vanish, so a fixed right axis
            // stands in.
            r = glm::length(r) > 1e-6f ? glm::normalize(r) : kRight;
            const Vec3 u = glm::cross(f, r);
            const Vec2 half = halfView(*lens, engine().screenSize());
            // Moving the camera left puts the target right on screen. With half.x at 1, a distance
            // of 30 and framed_.x at 0.5, the camera moves 15 metres left.
            shift = -r * (framed_.x * half.x * d) - u * (framed_.y * half.y * d);
        }
    }
    const Vec3 goal = desiredPosition + shift;
    if (MovementSmoothing && placed) {
        // A critically damped spring towards the desired place.
        const float time = std::max(MovementSmoothingValue * clock().fixedDeltaTime(), 1e-4f);
        const float omega = 2.f / time, x = omega * deltaTime();
        // Approximates exp(-x) without overshooting on long frames: x = 1 gives 1 / 2.715, about
        // 0.368.
        const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
        const Vec3 change = cam.position() - goal;
        const Vec3 temp = (currentVelocity + omega * change) * deltaTime();
        currentVelocity = (currentVelocity - omega * temp) * decay;
        cam.setPosition(goal + (change + temp) * decay);
    } else {
        cam.setPosition(goal);
    }
    placed = true;
    // The look point gets the same shift as the camera, so the view slides sideways without
    // turning back to the target.
    const Vec3 look = target->position() + shift;
    if (RotationSmoothing) {
        // Read before lookAt overwrites it; the turn then covers only part of the way, half of it
        // when the value times the frame time is 0.5.
        const Quat from = cam.rotation();
        cam.lookAt(look);
        cam.setRotation(glm::slerp(from, cam.rotation(),
                                   std::clamp(RotationSmoothingValue * deltaTime(), 0.f, 1.f)));
    } else {
        cam.lookAt(look);
    }
}

void CameraController::lateFrame() {
    // Input comes first so that this frame's placement already uses it. The sunroof answer follows
    // the requested elevation, not the smoothed camera position, and exactly 30 degrees counts as
    // yes.
    readInput();
    place();
    prefs().setString(keys::kSunroofOk, ElevationAngle >= kSunroofElevation ? "yes" : "no");
}

}  // namespace lumi
