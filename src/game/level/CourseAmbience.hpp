#pragma once

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

// A course's sky and ambient light, applied when the course is shown.
class CourseAmbience : public Cloneable<CourseAmbience, Script> {
public:
    Color skyTop{0.30f, 0.55f, 0.90f, 1.f};
    Color skyHorizon{0.78f, 0.87f, 0.96f, 1.f};
    Color ambient{0.45f, 0.47f, 0.52f, 1.f};

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void shown() override;
};

}  // namespace lumi
