/*
 * Places balls on a repeating timer: the start books the first throw, and each throw books the
 * next, trims the list of earlier copies and appends a new one.
 */
#include "game/level/footballlokat.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& footballlokat::table() {
    static const OpTable t("footballlokat", {op("throwball", &footballlokat::throwball)});
    return t;
}

void footballlokat::started() {
    callLater(&footballlokat::throwball, kFirstThrow);
}

void footballlokat::throwball() {
    // Booked before the early return, so an unset ball or throw point skips this throw without
    // ending the series.
    callLater(&footballlokat::throwball, kEvery);
    const Object* ball = footballs;
    const Object* at = pointtoin;
    if (!ball || !at) return;
    // Empty references go first, so they don't use up the limit.
    std::erase_if(balls_, [](const Ref<Object>& b) { return !b; });
    // With maxBalls at 3 and three balls listed, the oldest goes and the new one makes three
    // again; a limit of 0 or less acts as 1.
    while (!balls_.empty() && static_cast<int>(balls_.size()) >= std::max(1, maxBalls)) {
        if (Object* old = balls_.front()) engine().destroy(*old);
        balls_.erase(balls_.begin());
    }
    Object& copy = engine().instantiate(*ball, at->position(), at->rotation(), &object());
    copy.setShown(true);
    balls_.push_back(&copy);
}

}  // namespace lumi
