#pragma once

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

// The painted parking bay: its glow turns green while the player's car stands in it, until
// the outcome is decided (the end camera then makes the bay blink).
class BayMarker : public Cloneable<BayMarker, Script> {
public:
    Vec2 halfSize{1.7f, 3.f};  // half width and half length of the bay
    Color idle{1.f, 1.f, 1.f, 0.16f};
    Color occupied{0.1f, 0.95f, 0.3f, 0.55f};

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    bool occupiedNow() const { return occupied_; }

protected:
    void frame() override;

private:
    Ref<Object> car_;
    bool occupied_ = false;
    bool painted_ = false;
};

}  // namespace lumi
