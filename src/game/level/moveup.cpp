/*
 * Runs the barrier as a small state machine. A trigger entry uses up the shared stop flag and
 * books toggle(), which picks the direction and switches the volume off until listenagain().
 * frame() slides the arm in that direction, and poseAhead() predicts the same motion, including a
 * toggle still pending.
 */
#include "game/level/moveup.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/level_support.hpp"

namespace lumi {

const OpTable& moveup::table() {
    static const OpTable t("moveup", {
                                         op("toggle", &moveup::toggle),
                                         op("listenagain", &moveup::listenagain),
                                     });
    return t;
}

Object& moveup::slider() const {
    Object* a = arm;
    return a ? *a : object();
}

void moveup::started() {
    onetime = false;
    downmove = 0;
    moveupbool = true;
    yxix = startpoint;
    // The flag is class-wide, so a stop left over from before this start can't open the barrier.
    Failecomplete_check::onstop = false;
    slider().localPosition.y = yxix;
}

void moveup::triggerEntered(Object&) {
    // Entries count only after a stop; clearing the flag makes each stop good for one toggle.
    if (!Failecomplete_check::onstop) return;
    Failecomplete_check::onstop = false;
    // Kept beside the timer because poseAhead() needs to know when the arm will start to move.
    toggleAt_ = clock().time() + kToggleDelay;
    callLater(&moveup::toggle, kToggleDelay);
}

void moveup::toggle() {
    toggleAt_ = -1.0;
    // onetime blocks a second change of direction until listenagain() clears it. The direction
    // goes from 0 or 2 to opening, and from 1 to closing.
    if (!onetime) {
        onetime = true;
        downmove = downmove == 1 ? 2 : 1;
    }
    if (auto* box = object().get<BoxCollider>()) box->enabled = false;
    callLater(&moveup::listenagain, kDeafSeconds);
}

void moveup::listenagain() {
    onetime = false;
    if (auto* box = object().get<BoxCollider>()) box->enabled = true;
}

void moveup::frame() {
    const float step = speed() * deltaTime();
    if (downmove == 1) {
        if (yxix < endpoint && moveupbool) {
            yxix = std::min(endpoint, yxix + step);
        } else {
            yxix = endpoint;
            // Closing moves step by step only once this is false; before that the arm would jump
            // straight to startpoint. At the default 0.6 units a second the 2.2 units take about
            // 3.7 s, well within the 6 s of deafness.
            moveupbool = false;
        }
    } else if (downmove == 2) {
        if (yxix > startpoint && !moveupbool) {
            yxix = std::max(startpoint, yxix - step);
        } else {
            moveupbool = true;
            yxix = startpoint;
        }
    }
    slider().localPosition.y = yxix;
}

const Object& moveup::hazardBody() const {
    return slider();
}

Mat4 moveup::poseAt(float y) const {
    const Object& s = slider();
    return level::worldWith(s, {s.localPosition.x, y, s.localPosition.z}, s.localRotation);
}

Mat4 moveup::poseAhead(float seconds) const {
    int move = downmove;
    float t = seconds;
    if (toggleAt_ >= 0.0) {  // a stop was made: the arm moves once the delay is over
        const float wait = static_cast<float>(toggleAt_ - clock().time());
        if (seconds < wait) return poseAt(yxix);
        // Mirrors the direction choice in toggle(), including its onetime guard.
        if (!onetime) move = move == 1 ? 2 : 1;
        // Only the time left after the delay moves the arm: asked 2 s ahead with 0.5 s to wait, a
        // closed arm at 0 moves for 1.5 s and reaches 0.9.
        t = seconds - std::max(0.f, wait);
    }
    if (move == 1) return poseAt(std::min(endpoint, yxix + speed() * t));
    if (move == 2) return poseAt(std::max(startpoint, yxix - speed() * t));
    return poseAt(yxix);
}

std::vector<Mat4> moveup::sweepPoses() const {
    std::vector<Mat4> out;
    // Five heights with both ends included: 0, 0.55, 1.1, 1.65 and 2.2 by default.
    for (int i = 0; i <= 4; ++i)
        out.push_back(poseAt(startpoint + (endpoint - startpoint) * static_cast<float>(i) / 4.f));
    return out;
}

}  // namespace lumi
