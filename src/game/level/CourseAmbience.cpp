#include "game/level/CourseAmbience.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& CourseAmbience::table() {
    static const OpTable t("CourseAmbience", {});
    return t;
}

void CourseAmbience::shown() {
    RenderSettings& r = engine().renderSettings();
    r.skyTop = skyTop;
    r.skyHorizon = skyHorizon;
    r.ambient = ambient;
}

}  // namespace lumi
