/*
 * Walks an object along a list of points and predicts that walk for others. The frame step moves
 * it and keeps the current point and arrival time; poseAhead replays the same rules from copies of
 * that state, and sweepPoses samples the whole path without regard to time. A change to arrival,
 * pausing or looping in the frame step has to be repeated in poseAhead, or the forecast drifts
 * from the real walk.
 */
#include "game/level/waypointhandle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/clock.hpp"
#include "engine/object.hpp"

namespace lumi {

namespace {
Vec3 flat(Vec3 v) {
    return {v.x, 0.f, v.z};
}
}  // namespace

const OpTable& waypointhandle::table() {
    static const OpTable t("waypointhandle", {});
    return t;
}

void waypointhandle::started() {
    // A mover assigned beforehand is kept; without any mover, the frame step shifts the object's
    // position directly.
    if (!character) character = object().get<CharacterMover>();
}

void waypointhandle::frame() {
    const int count = static_cast<int>(waypoint.size());
    if (currentWaypoint >= count) {
        if (!loop || count == 0) return;
        currentWaypoint = 0;
    }
    const Vec3 d = flat(waypoint[static_cast<std::size_t>(currentWaypoint)] - object().position());
    const float dist = glm::length(d);
    if (dist < kArrived) {
        // Zero means not yet arrived, so the time is taken on the first frame within reach and
        // later frames measure the pause from it.
        if (curTime == 0.f) curTime = static_cast<float>(clock().time());
        if (clock().time() - curTime >= pauseDuration) {
            curTime = 0.f;
            ++currentWaypoint;
        }
        // Returning here also keeps a near-zero distance from reaching the division below.
        return;
    }
    const float dt = deltaTime();
    const Quat look = quatFromEuler({0.f, glm::degrees(std::atan2(d.x, d.z)), 0.f});
    object().localRotation =
        glm::slerp(object().localRotation, look, std::clamp(dt * dampingLook, 0.f, 1.f));
    // Never past the point: at full speed a long frame would step over it.
    const Vec3 step = d / dist * std::min(dist, patrolSpeed * dt);
    if (CharacterMover* mover = character)
        mover->move(step);
    else
        object().localPosition += step;
}

bool waypointhandle::settled() const {
    return !loop && currentWaypoint >= static_cast<int>(waypoint.size());
}

Mat4 waypointhandle::at(Vec3 position) const {
    return glm::translate(Mat4(1.f), position);
}

Mat4 waypointhandle::poseAhead(float seconds) const {
    // Its walk replayed ahead without anything in the way.
    Vec3 p = object().position();
    // Copies, so that the forecast leaves the walker's own state untouched.
    int next = currentWaypoint;
    float arrived = curTime;
    const int count = static_cast<int>(waypoint.size());
    const float now = static_cast<float>(clock().time());
    float t = 0.f;
    // The guard bounds the replay: looping points closer together than kArrived, with no pause,
    // would use up no time and keep it going forever.
    for (int guard = 0; guard < 64 && t < seconds; ++guard) {
        if (next >= count) {
            if (!loop || count == 0) break;
            next = 0;
        }
        const Vec3 target = waypoint[static_cast<std::size_t>(next)];
        const Vec3 d = flat(target - p);
        const float dist = glm::length(d);
        if (dist >= kArrived) {
            // It counts as there once within kArrived, and pauses where it is.
            const float need = (dist - kArrived * 0.98f) / std::max(0.01f, patrolSpeed);
            // With 3 m to go at 3 m/s, need is (3 - 0.49) / 3, about 0.84 s, which ends 0.49 m
            // from the point, just within kArrived.
            const float go = std::min(need, seconds - t);
            p += d / dist * (go * patrolSpeed);
            t += go;
            if (go < need) break;
            arrived = 0.f;
        }
        // A pause already under way counts only for its remainder: arrived at 10 s, now 10.5 s and
        // a 2 s pause leave 1.5 s. An arrival within the replay waits in full.
        const float waited = arrived == 0.f ? 0.f : now - arrived;
        const float rest = std::max(0.f, pauseDuration - waited);
        if (t + rest > seconds) break;
        t += rest;
        arrived = 0.f;
        ++next;
    }
    return at(p);
}

std::vector<Mat4> waypointhandle::sweepPoses() const {
    std::vector<Mat4> out{at(object().position())};
    Vec3 from = object().position();
    const int count = static_cast<int>(waypoint.size());
    // A loop comes round to every point again; a walk that ends only to the points ahead.
    for (int i = loop ? 0 : currentWaypoint; i <= count; ++i) {
        // For a loop, i == count is the leg back to point 0. The break has to precede the modulo,
        // which would divide by zero on an empty list.
        if (i == count && (!loop || count == 0)) break;
        const Vec3 to = waypoint[static_cast<std::size_t>(i % count)];
        const Vec3 d = flat(to - from);
        // The division rounds down, so a 1 m leg gets 2 steps of 0.5 m; a very short leg still
        // gets one.
        const int n = std::max(1, static_cast<int>(glm::length(d) / 0.4f));
        for (int k = 1; k <= n; ++k)
            out.push_back(at(from + d * (static_cast<float>(k) / static_cast<float>(n))));
        // The starting height is kept, matching the flattened leg.
        from = {to.x, from.y, to.z};
    }
    return out;
}

}  // namespace lumi
