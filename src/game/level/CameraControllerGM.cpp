/*
 * Runs the intro from timers set in created(): the callbacks mostly flip flags, and lateFrame()
 * reads those flags to decide whether to approach, follow or do both. The target is the tagged
 * car, looked for again until one is found. chase_cam_on() ends the flight by shutting this camera
 * down and lighting the chase camera and overlays.
 */
#include "game/level/CameraControllerGM.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& CameraControllerGM::table() {
    using C = CameraControllerGM;
    static const OpTable t("CameraControllerGM", {
                                                     op("startdemo", &C::startdemo),
                                                     op("latecalll", &C::latecalll),
                                                     op("lateboolzz", &C::lateboolzz),
                                                     op("lateboolzzxx", &C::lateboolzzxx),
                                                     op("chase_cam_on", &C::chase_cam_on),
                                                 });
    return t;
}

void CameraControllerGM::created() {
    camok = false;
    level::setChaseCamera(cameramain, false);
    // The rise is added to the place the camera has at creation, so moving it in the scene moves
    // the start of the flight too.
    object().setPosition(object().position() + Vec3(0.f, kRise, 0.f));
    showOverlays(false);
    followtowardss = true;
    followtowardsszz = true;
    latebool = false;
    findCar();
    callLater(&CameraControllerGM::startdemo, 1.f);
    callLater(&CameraControllerGM::latecalll, 1.5f);
    callLater(&CameraControllerGM::lateboolzz, 2.5f);
    callLater(&CameraControllerGM::chase_cam_on, 5.f);
}

// Unlike the showroom camera it makes no target of its own and writes no preference.
void CameraControllerGM::started() {
    latebool = false;
}

void CameraControllerGM::findCar() {
    // A car already set is kept, so the search by tag runs only while there is none.
    if (!carcheck) carcheck = level::findShownWithTag(engine(), "Player");
}

void CameraControllerGM::startdemo() {
    findCar();
}

void CameraControllerGM::latecalll() {
    previousSmoothing = MovementSmoothing;
    findCar();
    if (carcheck) CameraTarget = carcheck.get();
    latebool = true;
}

void CameraControllerGM::lateboolzz() {
    followtowardss = false;
    followtowardsszz = false;
    // Runs 2.5 s after a callback itself due at 2.5 s, so following is held again at 5 s, when the
    // handover is due.
    callLater(&CameraControllerGM::lateboolzzxx, 2.5f);
}

void CameraControllerGM::lateboolzzxx() {
    followtowardsszz = true;
}

void CameraControllerGM::chase_cam_on() {
    camok = true;
    setEnabled(false);
    if (Object* target = CameraTarget) object().lookAt(target->position());
    // Its camera goes dark too: drawn above the chase camera it would hide it for good.
    if (auto* camera = object().get<Camera>()) camera->enabled = false;
    level::setChaseCamera(cameramain, true);
    showOverlays(true);
}

void CameraControllerGM::showOverlays(bool shown) {
    level::show(Canvas1, shown);
    level::show(Canvas2, shown);
    level::show(Canvas3, shown);
}

void CameraControllerGM::lateFrame() {
    findCar();
    if (!CameraTarget && carcheck) CameraTarget = carcheck.get();
    Object& self = object();
    // Holds from 2.5 s until the handover: lateboolzz() clears followtowardss and chase_cam_on()
    // sets camok.
    if (!followtowardss && !camok && carcheck) {
        self.lookAt(carcheck->position());
        if (Object* chase = cameramain) {
            const Vec3 to = chase->position() - self.position();
            const float step = kApproachSpeed * deltaTime();
            const float left = glm::length(to);
            // The last step lands exactly on the chase camera instead of passing it, and a
            // distance of zero takes this branch too, so there is no division by zero. At 3 units
            // per second a 0.02 s frame moves 0.06 units.
            self.setPosition(left <= step ? chase->position() : self.position() + to / left * step);
        }
    }
    // Comes after the approach step, so place() has the last word on this frame's position. It
    // needs both latebool, set at 1.5 s, and the hold released at 2.5 s.
    if (latebool && CameraTarget && !followtowardsszz) {
        readInput();
        place();
    }
}

}  // namespace lumi
