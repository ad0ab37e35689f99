#pragma once

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

// A highlight that blinks between cyan and magenta, changing every 2 s for as long as it
// exists. Sits on an interface image.
class changetexturecolor : public Cloneable<changetexturecolor, Script> {
public:
    static constexpr float kPeriod = 2.f;
    static constexpr Color kCyan{0.f, 1.f, 1.f, 1.f};
    static constexpr Color kMagenta{1.f, 0.f, 1.f, 1.f};

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void onecolor();
    void secondcolor();

protected:
    void created() override;

private:
    void paint(Color c);
};

}  // namespace lumi
