#pragma once

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

class BoxCollider;

// The painted parking bay: its glow turns green while the player's car stands wholly in it,
// until the outcome is decided (the end camera then makes the bay blink). The same test
// decides whether the car has parked, so the bay is green exactly when the level can end.
class BayMarker : public Cloneable<BayMarker, Script> {
public:
    Vec2 halfSize{1.7f, 3.f};  // half width and half length of the glowing area
    Color idle{1.f, 1.f, 1.f, 0.16f};
    Color occupied{0.1f, 0.95f, 0.3f, 0.55f};

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    bool occupiedNow() const { return occupied_; }
    // Whether the footprint of `car`'s body box lies inside the glowing area (a car without
    // one counts by its origin).
    bool holds(const Object& car) const;

protected:
    void frame() override;

private:
    bool holds(const Object& car, const BoxCollider* box) const;

    Ref<Object> car_;
    Ref<BoxCollider> carBox_;  // the car's body box, looked up once per car
    bool occupied_ = false;
    bool painted_ = false;
};

}  // namespace lumi
