#pragma once

#include <vector>

#include "engine/render.hpp"
#include "engine/script.hpp"

namespace lumi {

// A blinker: the first of its lights goes dark at start, then switches between 2 and 0 every
// half second.
class lightstimerusing : public Cloneable<lightstimerusing, Script> {
public:
    std::vector<Ref<Light>> lights;
    Ref<Object> lens;  // shown while the light is on; optional

    static constexpr float kOnIntensity = 2.f;
    static constexpr float kHalfPeriod = 0.5f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void blink();

protected:
    void started() override;

private:
    void set(float intensity);
};

}  // namespace lumi
