/*
 * Moves a roof panel between two measured poses, one axis at a time, in fixed steps per frame.
 * Creation measures the poses and schedules lateschecks(), which measures again and lets frame()
 * start. From then on frame() turns the subclass's triggers into an opening or closing mode, steps
 * the panel and reports through moved() or atRest().
 */
#include "game/garage/roof_slide.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "platform/vehicle/livery.hpp"

namespace lumi {

void RoofSlide::measure() {
    const Object& panel = object();
    // Both ends default to the panel's own position, so with neither marker present there is no
    // travel.
    closed_ = open_ = panel.localPosition;
    if (const Object* frame = panel.parent()) {
        if (const Object* c = frame->findChild(vehicle::parts::kSunroofClosed))
            closed_ = c->localPosition;
        if (const Object* o = frame->findChild(vehicle::parts::kSunroofOpen))
            open_ = o->localPosition;
    }
}

void RoofSlide::created() {
    activnow = false;
    measure();
    // From the closed pose, so nothing jumps when the first trigger comes.
    zz = closed_.z;
    yy = closed_.y;
    callLater(&RoofSlide::lateschecks, kStartAfter);
}

void RoofSlide::lateschecks() {
    measure();
    demo = demonnew = demonnewrrr = false;
    activnow = true;
}

void RoofSlide::frame() {
    if (!activnow) return;
    const bool open = openTrigger(), close = closeTrigger();
    // The two latches make a trigger set the mode once; running in one mode re-arms the other, so
    // the next reversal is noticed.
    if (close && !demonnew) demo = demonnew = true;
    if (open && !demonnewrrr) {
        demo = false;
        demonnewrrr = true;
    }
    const int car = carIndex();
    if (car < 0 || car > 4) return;
    // A rise of 0.24 gives steps of 0.02 over 12 frames. The open end must exceed the closed one
    // in y and z; an axis where it does not is skipped.
    const float lift = (open_.y - closed_.y) / kLiftFrames;
    const float slide = (open_.z - closed_.z) / kSlideFrames;
    bool moving = true, lifting = false;
    if (!demo) {
        if (!open) return;
        demonnew = false;
        if (yy < open_.y) {
            yy = std::min(yy + lift, open_.y);
            lifting = true;
        } else if (zz < open_.z) {
            zz = std::min(zz + slide, open_.z);
        } else {
            moving = false;
        }
    } else {
        if (!close) return;
        demonnewrrr = false;
        // The slide must finish before the panel drops, the mirror of opening, and a reversal
        // midway carries on from the current yy and zz.
        if (zz > closed_.z) {
            zz = std::max(zz - slide, closed_.z);
        } else if (yy > closed_.y) {
            yy = std::max(yy - lift, closed_.y);
            lifting = true;
        } else {
            moving = false;
        }
    }
    Object& panel = object();
    panel.localPosition.y = yy;
    panel.localPosition.z = zz;
    if (moving) {
        moved(!demo, lifting);
    } else {
        atRest();
    }
}

}  // namespace lumi
