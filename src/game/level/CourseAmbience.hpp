#pragma once

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

// A course's sky, ambient light and sun (the scene's first directional light: by day the
// sun, by night the moon), applied when the course is shown.
class CourseAmbience : public Cloneable<CourseAmbience, Script> {
public:
    Color skyTop{0.30f, 0.55f, 0.90f, 1.f};
    Color skyHorizon{0.78f, 0.87f, 0.96f, 1.f};
    Color ambient{0.45f, 0.47f, 0.52f, 1.f};
    Color sunColor{1.f, 1.f, 1.f, 1.f};
    float sunIntensity = 1.15f;
    float fillIntensity = 0.28f;  // the other directional lights: the sky's bounce

    // Sets the engine's sky and ambient, and the lights of the active scene.
    void apply(Engine& engine) const;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void shown() override;
};

}  // namespace lumi
