#pragma once

#include <initializer_list>

#include "engine/ui.hpp"

// What the two loading bars (splashscene, sliderzloading) share.
namespace lumi::tyrebar {

// Progress per frame: slow in the loading scene (about 11 s at 60 fps), quick elsewhere.
inline constexpr float kLoadingSceneRate = 0.0015f;
inline constexpr float kOtherSceneRate = 0.009f;

inline void show(Slider* bar, float value) {
    if (bar) bar->setValueWithoutNotify(value);
}

// Each tyre turns about its z axis by progress × −70 degrees more, so they spin faster as
// the bar fills.
inline void spin(std::initializer_list<Object*> tyres, float progress) {
    for (Object* t : tyres)
        if (t) t->rotate(Vec3(0.f, 0.f, progress * -70.f));
}

}  // namespace lumi::tyrebar
