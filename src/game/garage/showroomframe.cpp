#include "game/garage/showroomframe.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.hpp"
#include "engine/render.hpp"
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
    const Vec2 screen = engine().screenSize();
    cam->frameAt = Vec2(0.f, open ? 0.f : lift);
    if (open && cover) {
        // Beside the panel on a wide screen, under it on a tall one: whichever room is larger.
        const Rect r = UiLayout::screenRect(*cover, screen);
        const float left = std::clamp(r.min.x, 0.f, screen.x) * screen.y;
        const float below = screen.x * (screen.y - std::clamp(r.max.y, 0.f, screen.y));
        if (left >= below && left > 0.f)
            cam->frameAt.x = r.min.x / screen.x - 1.f;
        else if (below > 0.f)
            cam->frameAt.y = -r.max.y / screen.y;  // the middle of the room below, -1..1 up
    }
    // A tall window keeps most of the width a wide one shows, so the car is not cut off.
    if (Camera* lens = cam->object().get<Camera>(); lens && screen.y > 0.f) {
        const float aspect = screen.x / screen.y;
        float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
        if (aspect < kKeptWidth) halfHeight *= kKeptWidth / aspect;
        lens->fieldOfView = glm::degrees(2.f * std::atan(halfHeight));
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
