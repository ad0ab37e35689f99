#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

// One burst of confetti in the user interface: each time it is shown, its children (the
// paper pieces) fly out along the burst's own up direction, tumble, fall and fade; the
// burst then hides itself, free to be shown again.
class ConfettiBurst : public Cloneable<ConfettiBurst, Script> {
public:
    float speed = 1500.f;    // canvas units per second at launch
    float spread = 28.f;     // degrees either side of the burst's up direction
    float gravity = 1700.f;  // canvas units per second squared, downwards
    float life = 2.6f;       // seconds

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    void finish();
    // Room for every piece's flight, made on the template so that its copies launch without
    // allocating.
    void makeRoom();

protected:
    void shown() override;
    void frame() override;

private:
    struct Piece {
        Vec2 velocity{0.f};
        float spin = 0.f;  // degrees per second
    };
    std::vector<Piece> pieces_;
    float age_ = 0.f;
    bool flying_ = false;
};

}  // namespace lumi
