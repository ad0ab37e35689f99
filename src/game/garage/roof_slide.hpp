#pragma once

#include "engine/math.hpp"
#include "engine/script.hpp"

namespace lumi {

// The roof panel's slide, shared by the showroom and the level: from one second after
// creation it opens while the open trigger holds and closes while the close trigger holds,
// each change of trigger acted on once. Opening lifts the panel, then slides it back; closing
// does the reverse. The ends are measured on the car model itself (its closed and open
// markers beside the panel), and the panel starts at the closed pose.
class RoofSlide : public Script {
public:
    static constexpr float kStartAfter = 1.f;  // s
    static constexpr int kLiftFrames = 12;     // frames to lift the panel
    static constexpr int kSlideFrames = 115;   // frames to slide it back
    float zz = 0.f, yy = 0.f;                  // the panel's local z and y
    bool demo = false;                         // closing mode
    bool demonnew = false;                     // closing was armed since the close trigger came
    bool demonnewrrr = false;                  // opening was armed since the open trigger came
    bool activnow = false;

    void lateschecks();
    void closeback() { demo = true; }

protected:
    void created() override;
    void frame() override;
    virtual bool openTrigger() const = 0;
    virtual bool closeTrigger() const = 0;
    virtual int carIndex() const = 0;
    // One step of the panel; `lifting` while it moves up or down rather than along.
    virtual void moved(bool opening, bool lifting) = 0;
    virtual void atRest() {}

private:
    void measure();
    Vec3 closed_{0.f}, open_{0.f};
};

}  // namespace lumi
