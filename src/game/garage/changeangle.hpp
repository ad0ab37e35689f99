#pragma once

#include "engine/script.hpp"

namespace lumi {

// The showroom turntable's presets: each browse or body-tab request ("changeangle") turns
// it to the second, then the first preset in turn; a tyre, tuning or other-tab request
// ("changeangleTire") to the side view. "currentwork" names the preset held.
class changeangle : public Cloneable<changeangle, Script> {
public:
    int aa = 0;  // requests since the scene loaded
    // Yaw in degrees; the scene sets them for its camera.
    float firstpoint = -107.855f;
    float secondpoint = -170.509f;
    float thirdpoint = -200.509f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;

private:
    void turnTo(float yaw);
};

}  // namespace lumi
