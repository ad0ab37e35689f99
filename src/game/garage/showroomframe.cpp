#include "game/garage/showroomframe.hpp"

#include <algorithm>
#include <limits>

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "game/audio/soundmanager.hpp"
#include "game/garage/CameraController.hpp"
#include "game/garage/cameraMovingScript_menu.hpp"
#include "game/garage/planeselection.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/livery.hpp"

namespace lumi {

const OpTable& showroomframe::table() {
    static const OpTable t("showroomframe", {op("freeview", &showroomframe::freeview)});
    return t;
}

void showroomframe::useOrbit(bool free) {
    if (!camera || !orbit) return;
    orbit->setEnabled(free);
    camera->setEnabled(!free);
    if (Image* look = freeviewButton) look->color = free ? lit : unlit;
}

void showroomframe::freeview() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    if (orbit) useOrbit(!orbit->enabled());
}

void showroomframe::created() {
    if (target) home_ = target->localPosition;
}

Vec3 showroomframe::nearestTyre() const {
    const Object* car = nullptr;
    for (const Ref<Object>& c : garage->carrchanger)
        if (c && c->shown()) car = c.get();
    if (!car) return target->position();
    const Vec3 eye = camera->object().position();
    Vec3 best = target->position();
    float bestDistance = std::numeric_limits<float>::max();
    for (std::string_view name : vehicle::parts::kWheels) {
        const Object* wheel = vehicle::findPart(*car, name);
        if (!wheel) continue;
        const float d = glm::length(wheel->position() - eye);
        if (d < bestDistance) {
            bestDistance = d;
            best = wheel->position();
        }
    }
    return best;
}

void showroomframe::frame() {
    CameraController* cam = camera;
    if (!cam || !target || !garage) return;
    const bool open = page && page->shown();
    if (open && !wasOpen_) {
        // The shop shows the car as a whole: a tyre or a pan picked before gives way.
        if (orbit && orbit->enabled()) useOrbit(false);
        if (cam->CameraTarget.get() != target.get()) {
            cam->CameraTarget = target;
            cam->MovementSmoothing = cam->previousSmoothing;
        }
    }
    wasOpen_ = open;
    // The target goes to the middle of the room left free beside the panel; without the
    // panel, a little above the middle, clear of the buttons along the bottom.
    cam->frameAt = Vec2(0.f, open ? 0.f : lift);
    if (open && cover) {
        const Vec2 screen = engine().screenSize();
        const Rect r = UiLayout::screenRect(*cover, screen);
        if (r.min.x > 0.f && r.min.x < screen.x) cam->frameAt.x = r.min.x / screen.x - 1.f;
    }
    const bool tyreView = open && prefs().getString(keys::kCurrentWork) == "third";
    if (tyreView != onTyre_) {
        onTyre_ = tyreView;
        if (tyreView) {
            savedDistance_ = cam->FollowDistance;
            cam->FollowDistance = std::min(cam->FollowDistance, tyreDistance);
        } else {
            cam->FollowDistance = savedDistance_;
        }
    }
    const Object* parent = target->parent();
    const Vec3 home = parent ? Vec3(parent->worldMatrix() * Vec4(home_, 1.f)) : home_;
    const Vec3 goalWorld = tyreView ? nearestTyre() : home;
    const float ease = std::clamp(follow * deltaTime(), 0.f, 1.f);
    target->setPosition(glm::mix(target->position(), goalWorld, ease));
}

}  // namespace lumi
