/*
 * Gives level scripts access to saved values, interface parts, scene objects and the vehicle
 * controller, along with the motion maths of the props. The setters do nothing when the object or
 * the component they need is absent, so callers can pass optional references straight through.
 * pingPong and worldWith keep no state, so a prop can work out a future pose with the same maths
 * it moves by.
 */
#include "game/level/level_support.hpp"

#include <cmath>

#include "engine/copy_pool.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/drive_controls.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi::level {

int mode(const Prefs& prefs) {
    return prefs.getInt(keys::kModeSelection);
}

int filedLevel(const Prefs& prefs) {
    return saved::filedLevel(prefs);
}

void setImageColor(Object* object, Color color) {
    if (!object) return;
    if (auto* img = object->get<Image>()) img->color = color;
}

void setInteractable(Object* object, bool on) {
    if (auto* b = object ? object->get<Button>() : nullptr) b->interactable = on;
}

void setText(Text* text, std::string_view value) {
    // Assigned only on a change, so scripts may call this every frame without rewriting the same
    // string.
    if (text && text->text != value) text->text = std::string(value);
}

namespace {
Object* findTagged(Object& o, std::string_view tag) {
    // A hidden object, or one about to be destroyed, rules out its whole subtree, not just itself.
    if (!o.shown() || o.destroyPending()) return nullptr;
    if (o.tag == tag) return &o;
    for (const auto& c : o.children())
        if (Object* found = findTagged(*c, tag)) return found;
    return nullptr;
}
}  // namespace

Object* findShownWithTag(const Engine& engine, std::string_view tag) {
    for (Scene* scene : engine.loadedScenes())
        for (const auto& root : scene->roots())
            if (Object* found = findTagged(*root, tag)) return found;
    return nullptr;
}

void setBodyColor(Object* body, Color color) {
    if (!body) return;
    std::vector<MeshRenderer*> parts;
    body->collectInChildren(parts);
    for (MeshRenderer* r : parts) r->material().setColor("_Color", color);
}

Object& placeCopyAt(Engine& engine, const Object& original, const Object& point) {
    if (const auto* pointRect = point.get<UiRect>()) {
        Object* layer = point.parent();
        CopyPool* pool = layer ? layer->get<CopyPool>() : nullptr;
        // The pool serves only the original it was set up for; with another original, or when
        // take() yields nothing, a new copy is made below.
        Object* copy = pool && pool->original.get() == &original ? pool->take() : nullptr;
        if (!copy) copy = &engine.instantiateHidden(original, layer);
        // Placed before it shows: its scripts wake where it flies from.
        if (auto* rect = copy->get<UiRect>()) {
            rect->anchorMin = pointRect->anchorMin;
            rect->anchorMax = pointRect->anchorMax;
            rect->position = pointRect->position;
        }
        copy->localRotation = point.localRotation;
        // The copy takes over the original's own active flag, so a hidden template gives a copy
        // that stays hidden until the caller shows it.
        copy->setShown(original.activeSelf());
        return *copy;
    }
    return engine.instantiate(original, point.position(), point.rotation());
}

void setHeld(Object* button, bool held) {
    if (auto* b = button ? button->get<vehicle::DriveButton>() : nullptr) b->setHeld(held);
}

bool isHeld(const Object* button) {
    const auto* b = button ? button->get<vehicle::DriveButton>() : nullptr;
    return b && b->held();
}

void setChaseCamera(Object* cameraObject, bool on) {
    auto* chase = cameraObject ? cameraObject->get<vehicle::ChaseCamera>() : nullptr;
    if (!chase) return;
    // When the controller service exists the switch goes through it; the camera is set directly
    // only without one.
    if (auto* vc = cameraObject->engine().service<vehicle::VehicleController>()) {
        vc->setChaseCameraEnabled(*chase, on);
    } else {
        chase->setEnabled(on);
    }
}

float pingPong(float t, float length) {
    // Written as a negation so that a NaN length also returns 0, as zero and negative lengths do,
    // and never reaches fmod.
    if (!(length > 0.f)) return 0.f;
    // For a length of 90, t = 100 lies on the way back and gives 80, while t = 200 wraps to 20. A
    // negative t mirrors the positive one.
    const float m = std::fmod(std::fabs(t), 2.f * length);
    return m <= length ? m : 2.f * length - m;
}

Mat4 worldWith(const Object& object, Vec3 localPosition, Quat localRotation) {
    // Scale applies first, then rotation, then translation; for an object without a parent this
    // local matrix is already the world matrix.
    const Mat4 local = glm::translate(Mat4(1.f), localPosition) * glm::mat4_cast(localRotation) *
                       glm::scale(Mat4(1.f), object.localScale);
    return object.parent() ? object.parent()->worldMatrix() * local : local;
}

}  // namespace lumi::level
