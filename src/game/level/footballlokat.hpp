#pragma once

#include <vector>

#include "engine/script.hpp"

namespace lumi {

// A ball thrower: 5 s after it starts and then every 35 s it places a copy of its ball at its
// throw point. It keeps the last few; an older ball goes when a new one would pass the limit.
class footballlokat : public Cloneable<footballlokat, Script> {
public:
    Ref<Object> footballs;  // the ball template
    Ref<Object> pointtoin;  // where a ball appears (position and rotation)
    int maxBalls = 3;

    static constexpr float kFirstThrow = 5.f;
    static constexpr float kEvery = 35.f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void throwball();
    const std::vector<Ref<Object>>& balls() const { return balls_; }

protected:
    void started() override;

private:
    std::vector<Ref<Object>> balls_;  // oldest first
};

}  // namespace lumi
