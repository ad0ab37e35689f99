/*
 * Copies the course's colours and light levels into the engine's render settings and the
 * directional lights when the course is shown.
 */
#include "game/level/CourseAmbience.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& CourseAmbience::table() {
    static const OpTable t("CourseAmbience", {});
    return t;
}

void CourseAmbience::apply(Engine& engine) const {
    RenderSettings& r = engine.renderSettings();
    r.skyTop = skyTop;
    r.skyHorizon = skyHorizon;
    r.ambient = ambient;
    // Cleared by the first directional light found, so the later ones get only the fill intensity
    // and keep their own colour.
    bool sun = true;
    for (Light* l : engine.findAll<Light>(true)) {
        if (l->type != Light::Type::Directional) continue;
        if (sun) {
            l->color = sunColor;
            l->intensity = sunIntensity;
            sun = false;
        } else {
            l->intensity = fillIntensity;
        }
    }
}

void CourseAmbience::shown() {
    apply(engine());
}

}  // namespace lumi
