#pragma once

#include <string>
#include <string_view>

#include "engine/engine.hpp"
#include "game/ads/AdsManager.hpp"
#include "game/audio/Bgsoundscript.hpp"

// Small helpers the level scripts share: reaching the two single instances, showing scene
// references that may be unset, the mode and level a result is filed under, and the few
// things of the vehicle controller the level touches (button holds, the chase camera).
namespace lumi::level {

// Plays one of the engine's sound manager's effects; nothing when there is no sound manager.
inline void sound(Engine& engine, void (Bgsoundscript::*effect)()) {
    if (Bgsoundscript* s = Bgsoundscript::Instance(engine)) (s->*effect)();
}

// Asks the engine's ad manager for something; nothing when there is none.
inline void ads(Engine& engine, void (AdsManager::*request)()) {
    if (AdsManager* a = AdsManager::Instance(engine)) (a->*request)();
}

// Scene references are set in the scene; an unset one is skipped rather than dereferenced.
inline void show(Object* object, bool shown) {
    if (object) object->setShown(shown);
}

// "modeselectionz": 1 Easy, 2 Hard, 3 Time, 4 Random.
int mode(const Prefs& prefs);
// "timercheckex": the level a result is filed under.
int filedLevel(const Prefs& prefs);
// The selected option colour.
inline Color optionColor(bool selected) {
    return selected ? colors::kSelected : colors::kUnselected;
}
void setImageColor(Object* object, Color color);
// Whether the button on `object` takes presses; nothing when it has none.
void setInteractable(Object* object, bool on);
void setText(Text* text, std::string_view value);

// The first shown object of the loaded scenes carrying `tag`, depth first.
Object* findShownWithTag(const Engine& engine, std::string_view tag);

// Colours the body's own materials (every mesh renderer on it and below it).
void setBodyColor(Object* body, Color color);

// A copy of `original` placed at `point`: a user-interface point lends its rect (the copy
// joins the point's parent, taken from the parent's CopyPool of `original` when it has one),
// a scene point its world position and rotation.
Object& placeCopyAt(Engine& engine, const Object& original, const Object& point);

// The hold state of one of the vehicle controller's on-screen driving buttons (brake,
// handbrake): held acts as if pressed.
void setHeld(Object* button, bool held);
bool isHeld(const Object* button);

// Switches the vehicle controller's chase camera on `cameraObject` on or off.
void setChaseCamera(Object* cameraObject, bool on);

// --- the moving props of a course ---

// The props move by time, at the speeds their per-frame steps had at 60 frames a second, so a
// course plays the same on every screen.
inline constexpr float kPropFrameRate = 60.f;

// Runs from 0 up to `length` and back down to 0 over each 2 * `length` of `t`.
float pingPong(float t, float length);

// The world matrix `object` would have with this local position and rotation (its parent and
// scale as they are now).
Mat4 worldWith(const Object& object, Vec3 localPosition, Quat localRotation);

}  // namespace lumi::level
