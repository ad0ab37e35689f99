#pragma once

#include <string>
#include <vector>

#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace lumi {

// One sector of the wheel: what it shows, its share of the odds, and its hit event.
struct WheelSector {
    std::string label;
    Color color{1.f};
    int weight = 1;  // odds: weight over the sum of all weights; 0 never comes up
    Bindings onHit;  // fired when the wheel stops with this sector under the pointer
};

// The fortune wheel widget: a disc of sectors drawn in the interface, turned by a spin that
// eases out over a few seconds of frame time, with a fixed pointer at 12 o'clock.
//
// Sector i covers the disc angles [i, i + 1) × 360/N, clockwise from 12 o'clock. A spin picks
// the sector to land on by the odds, then turns the disc there; when it stops, the sector is
// read back from the disc's own rotation, the one drawn, and only that sector's event fires.
// A spin asked for while one runs is refused.
class FortuneWheel : public Cloneable<FortuneWheel, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    std::vector<WheelSector> sectors;
    Ref<Object> disc;  // turns about its pivot; build() draws the sectors on it
    Ref<Text> result;  // the label of the last sector hit, when set
    float spinSeconds = 4.5f;
    int fullTurns = 5;  // whole turns before the landing one
    Bindings onSpinStarted;

    // Draws the sectors (their wedges, labels and the edges between them) on `disc`, which
    // turns with them; the disc's first children are the sectors, in order.
    void build(Object& discObject, float radius, float labelSize);

    // Starts a spin; nothing happens while one runs or when no sector can come up.
    void spin();
    bool spinning() const { return spinning_; }
    // The sector the last spin stopped on; -1 before any.
    int lastHit() const { return lastHit_; }

    // The disc's turn, clockwise as seen, in degrees 0..360, read from its rotation.
    float discAngle() const;
    // The sector under the pointer now.
    int sectorUnderPointer() const;

    // The sector under the pointer of a disc turned `clockwiseDegrees`, of `count` sectors.
    static int sectorAt(float clockwiseDegrees, int count);
    // The sector that a draw `u` in [0, 1) picks by the weights; -1 when all weigh nothing.
    static int pick(const std::vector<int>& weights, float u);
    // White or a deep ink, whichever reads better on a sector of colour `face`.
    static Color labelColorOn(Color face);
    // How far along a spin of progress 0..1 the disc has turned: fast, then easing out.
    static float ease(float t);

protected:
    void frame() override;

private:
    void setDiscAngle(float clockwiseDegrees);

    bool spinning_ = false;
    float from_ = 0.f, to_ = 0.f, elapsed_ = 0.f;
    int lastHit_ = -1;
};

}  // namespace lumi
