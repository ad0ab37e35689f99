/*
 * Drives a car along a planned path, forwards and in reverse, giving one command per step.
 * setPath() comes first: it cuts the path into pieces of a single gear, works out speed limits for
 * each and clears the progress. Each update() then projects the car onto the current piece, gives
 * up if it has strayed, steers at a point further along the rear axle's track and sets the pedals
 * from the speed wanted. A piece ends in a stop, and the next one starts after a pause. The
 * position along the piece is shared by steering, speed and the check for obstacles ahead.
 */
#include "platform/vehicle/path_follower.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace lumi::vehicle {
namespace {

// Distance from p to segment ab and the fraction along it of the nearest point.
float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b, float& t) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment of almost no length would divide by zero; its nearest point is taken to be a.
    t = len2 > 1e-12f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::distance(p, a + ab * t);
}

constexpr std::size_t kSearchBehind = 2;  // segments looked at behind the last projection
constexpr float kSearchAhead = 4.f;       // metres looked at ahead of it

}  // namespace

PathFollower::PathFollower(CarShape car, FollowerTuning tuning) : car_(car), tune_(tuning) {}

// Clears all progress, including a lasting off-track state, but leaves wheelEstimate_ alone, as
// the real wheels do not move when the plan changes. An empty path counts as off track from the
// start.
void PathFollower::setPath(std::vector<PathPoint> path) {
    buildPieces(path);
    piece_ = 0;
    index_ = 0;
    along_ = 0.f;
    crossTrack_ = 0.f;
    phase_ = Phase::Driving;
    pauseTime_ = 0.f;
    integral_ = 0.f;
    done_ = false;
    offTrack_ = pieces_.empty();
}

// Works in two passes: first the points are sorted into pieces of one gear and stubs are dropped,
// then each kept piece gets its rear axle track, distances and speed limits. Later code relies on
// a kept piece having at least one point.
void PathFollower::buildPieces(const std::vector<PathPoint>& path) {
    pieces_.clear();
    for (std::size_t i = 0; i < path.size(); ++i) {
        const PathPoint& p = path[i];
        if (pieces_.empty() || p.reverse != pieces_.back().reverse) {
            Piece next;
            next.reverse = p.reverse;
            // A gear change starts where the last piece ended.
            if (!pieces_.empty()) next.body.push_back(pieces_.back().body.back());
            pieces_.push_back(std::move(next));
        }
        Piece& piece = pieces_.back();
        // Repeated points would make segments of no length. The new piece's first point is often
        // such a repeat of the one copied from the piece before.
        if (!piece.body.empty() && glm::distance(piece.body.back().position, p.position) < 1e-4f) {
            continue;
        }
        piece.body.push_back(p);
    }
    // Pieces too short to drive are dropped, but the path keeps at least its last pose.
    std::vector<Piece> kept;
    for (Piece& piece : pieces_) {
        float length = 0.f;
        for (std::size_t i = 1; i < piece.body.size(); ++i) {
            length += glm::distance(piece.body[i - 1].position, piece.body[i].position);
        }
        if (length >= 0.02f) kept.push_back(std::move(piece));
    }
    // With a single pose left there is nothing to drive, but withinGoal() still has a last point
    // to compare with.
    if (kept.empty() && !path.empty()) {
        Piece last;
        last.reverse = path.back().reverse;
        last.body.push_back(path.back());
        kept.push_back(std::move(last));
    }
    pieces_ = std::move(kept);

    for (Piece& piece : pieces_) {
        const std::size_t n = piece.body.size();
        for (const PathPoint& p : piece.body) {
            // The track and its distances are those of the rear axle, not the body's centre,
            // because the steering arc in pursuitSteer() is the one the rear axle follows.
            piece.rear.push_back(p.position - forwardOf(p.heading) * car_.rearAxleToCentre);
        }
        piece.s.assign(n, 0.f);
        for (std::size_t i = 1; i < n; ++i) {
            piece.s[i] = piece.s[i - 1] + glm::distance(piece.rear[i - 1], piece.rear[i]);
        }
        // Slow for curvature, then make sure each limit can be braked down to in time.
        const float top = piece.reverse ? tune_.reverseSpeed : tune_.cruiseSpeed;
        piece.maxSpeed.assign(n, top);
        for (std::size_t i = 0; i < n; ++i) {
            // Curvature is taken across both neighbours; at the ends the point stands in for the
            // missing one.
            const std::size_t a = i > 0 ? i - 1 : 0, b = std::min(n - 1, i + 1);
            const float ds = piece.s[b] - piece.s[a];
            if (ds < 1e-4f) continue;
            const float curvature =
                std::fabs(wrapAngle(piece.body[b].heading - piece.body[a].heading)) / ds;
            if (curvature > 1e-4f) {
                // From v * v * curvature = lateral acceleration: with a limit of 2 and a curvature
                // of 0.125, a radius of 8 m, the speed is at most 4 m/s.
                piece.maxSpeed[i] = std::min(top, std::sqrt(tune_.lateralAccel / curvature));
            }
        }
        // Curvature over the last half metre, signed per metre driven forwards.
        std::size_t k = n - 1;
        while (k > 0 && piece.s[n - 1] - piece.s[k] < 0.5f) --k;
        const float tail = piece.s[n - 1] - piece.s[k];
        // pursuitSteer() uses this to extend the path beyond its last point. Reversing, the
        // heading changes the other way per metre driven forwards, hence the sign.
        piece.endCurvature = tail > 1e-3f
                                 ? wrapAngle(piece.body[n - 1].heading - piece.body[k].heading) /
                                       tail * (piece.reverse ? -1.f : 1.f)
                                 : 0.f;
        // Runs from the end backwards so that a low limit spreads to the points before it, by v0 *
        // v0 = v1 * v1 + 2 * decel * ds. With decel 1, a limit of 1 m/s and 1.5 m to go, the point
        // before may have 2 m/s. The last point is not set to zero here; targetSpeed() brings the
        // car to rest.
        for (std::size_t i = n; i-- > 1;) {
            const float ds = piece.s[i] - piece.s[i - 1];
            piece.maxSpeed[i - 1] =
                std::min(piece.maxSpeed[i - 1],
                         std::sqrt(piece.maxSpeed[i] * piece.maxSpeed[i] + 2.f * tune_.decel * ds));
        }
    }
}

// Finds the segment nearest the rear axle and stores the progress along it, then measures the
// sideways error and path heading from the body's centre on that same segment. The piece must have
// at least one point.
void PathFollower::project(const Piece& piece, glm::vec2 rear, glm::vec2 body) {
    const std::size_t n = piece.rear.size();
    if (n < 2) {
        index_ = 0;
        along_ = 0.f;
        crossTrack_ = glm::distance(body, piece.body[0].position);
        pathHeading_ = piece.body[0].heading;
        return;
    }
    // The search stays near the last match, so that where a path passes close to itself the car is
    // not matched to a later stretch. From index 5 it starts at 3.
    const std::size_t first = index_ > kSearchBehind ? index_ - kSearchBehind : 0;
    const float reach = piece.s[std::min(index_, n - 1)] + kSearchAhead;
    float best = 1e30f, bestT = 0.f;
    std::size_t bestI = first;
    for (std::size_t i = first; i + 1 < n && piece.s[i] <= reach; ++i) {
        float t = 0.f;
        const float d = segmentDistance(rear, piece.rear[i], piece.rear[i + 1], t);
        if (d < best) {
            best = d;
            bestI = i;
            bestT = t;
        }
    }
    index_ = bestI;
    along_ = piece.s[bestI] + bestT * (piece.s[bestI + 1] - piece.s[bestI]);
    float t = 0.f;
    crossTrack_ =
        segmentDistance(body, piece.body[bestI].position, piece.body[bestI + 1].position, t);
    const float h0 = piece.body[bestI].heading;
    // Blends along the shorter way round: from 179 to -179 degrees is a step of 2, not of -358.
    pathHeading_ = h0 + t * wrapAngle(piece.body[bestI + 1].heading - h0);
}

float PathFollower::targetSpeed(const Piece& piece, float along, float speed) const {
    // Distance the car will cover before it responds is counted as already used, so braking starts
    // earlier at higher speed.
    const float remaining = piece.length() - along - std::fabs(speed) * tune_.responseLag;
    // The limit of the point ahead is used, since the car has to be down to it on arrival.
    const std::size_t i = std::min(index_ + 1, piece.maxSpeed.size() - 1);
    const float profile = piece.maxSpeed[i];
    // The approach curve comes down to creep speed at creepDistance before the end and holds it;
    // the stop curve then takes over and reaches zero. With decel 1 and both creep values 0.5, 2.5
    // m left gives 2.06 against 2.24, while 0.08 m left gives 0.5 against 0.4.
    const float approach =
        std::sqrt(tune_.creepSpeed * tune_.creepSpeed +
                  2.f * tune_.decel * std::max(0.f, remaining - tune_.creepDistance));
    const float stop = std::sqrt(2.f * tune_.decel * std::max(0.f, remaining));
    return std::min({profile, approach, stop});
}

float PathFollower::pursuitSteer(const Piece& piece, glm::vec2 rear, float heading,
                                 float speed) const {
    // Steer for where the car will be once the wheels have answered, not where it is now.
    const float wheels = std::tan(wheelEstimate_ * car_.maxSteer) / car_.wheelbase;
    const Pose2 ahead =
        driveArc({rear, heading}, wheels, speed * (piece.reverse ? -1.f : 1.f) * tune_.steerLag);
    rear = ahead.position;
    heading = ahead.heading;

    const float lookAhead = std::clamp(tune_.lookAheadMin + tune_.lookAheadTime * std::fabs(speed),
                                       tune_.lookAheadMin, tune_.lookAheadMax);
    // The rear axle was moved forward by the steering lag above, so the goal moves by the same
    // distance; otherwise the look-ahead would shrink with speed.
    const float goal = along_ + std::fabs(speed) * tune_.steerLag + lookAhead;
    glm::vec2 target;
    const std::size_t n = piece.rear.size();
    if (n < 2 || goal >= piece.length()) {
        // Past the end, keep bending the way the path ends so the car arrives turned right.
        const float dir = piece.reverse ? -1.f : 1.f;
        target = driveArc({piece.rear.back(), piece.body.back().heading}, piece.endCurvature,
                          dir * (goal - piece.length()))
                     .position;
    } else {
        // The goal lies at or beyond along_, so the walk can start at the current segment and go
        // forwards.
        std::size_t i = std::min(index_, n - 2);
        while (i + 2 < n && piece.s[i + 1] < goal) ++i;
        const float span = piece.s[i + 1] - piece.s[i];
        const float t = span > 1e-6f ? std::clamp((goal - piece.s[i]) / span, 0.f, 1.f) : 0.f;
        target = piece.rear[i] + (piece.rear[i + 1] - piece.rear[i]) * t;
    }
    // The arc through the target tangent to the heading; the same formula holds reversing.
    const glm::vec2 d = target - rear;
    const float dist2 = glm::dot(d, d);
    // A target on top of the axle gives no direction and would divide by almost zero.
    if (dist2 < 1e-6f) return 0.f;
    // For a target 4 m ahead and 1 m to the side this is 2 * 1 / 17 = 0.118. With a wheelbase of
    // 2.5 the wheel angle is 0.286 rad, and with a maxSteer of 0.6 the command is 0.48.
    const float curvature = 2.f * glm::dot(d, sideOf(heading)) / dist2;
    const float angle = std::atan(curvature * car_.wheelbase);
    return std::clamp(angle / car_.maxSteer, -1.f, 1.f);
}

// Changes just the pedals: steering, gear and the done flag in cmd pass through, so the wheels can
// turn while the car stands.
DriveCommand PathFollower::holdStill(DriveCommand cmd) const {
    cmd.throttle = 0.f;
    cmd.brake = 1.f;
    return cmd;
}

bool PathFollower::withinGoal(const CarState& state) const {
    const PathPoint& last = pieces_.back().body.back();
    return glm::distance(state.pose.position, last.position) <= tune_.goalPositionTolerance &&
           std::fabs(wrapAngle(state.pose.heading - last.heading)) <= tune_.goalHeadingTolerance;
}

DriveCommand PathFollower::update(const CarState& state, float dt) {
    const DriveCommand cmd = decide(state, dt);
    // The wheels are modelled as closing a share of the gap each step: dt 0.02 with a lag of 0.2
    // closes a tenth. The cap at 1 stops a long step from overshooting. This runs after decide(),
    // which therefore steers by the estimate from before this command.
    const float response = tune_.steerLag > 0.f ? std::min(1.f, dt / tune_.steerLag) : 1.f;
    wheelEstimate_ += (cmd.steer - wheelEstimate_) * response;
    return cmd;
}

DriveCommand PathFollower::decide(const CarState& state, float dt) {
    DriveCommand cmd;
    // One bad value makes the whole sum non-finite. Returning here leaves the path progress
    // untouched, so a good state on the next call carries on.
    if (!std::isfinite(state.pose.position.x + state.pose.position.y + state.pose.heading +
                       state.forwardSpeed + dt)) {
        return holdStill(cmd);  // nothing sensible to steer by
    }
    if (done_) {
        cmd.done = true;
        cmd.handbrake = true;
        return holdStill(cmd);
    }
    // Off track lasts: the brakes stay on until setPath() brings a new plan.
    if (offTrack_ || pieces_.empty()) return holdStill(cmd);

    const Piece* piece = &pieces_[piece_];
    cmd.reverseGear = piece->reverse;
    const float heading = state.pose.heading;
    const glm::vec2 rear = state.pose.position - forwardOf(heading) * car_.rearAxleToCentre;
    // Must come before the checks and the steering below, which read the along_, crossTrack_ and
    // pathHeading_ that it sets.
    project(*piece, rear, state.pose.position);
    if (crossTrack_ > tune_.offTrackDistance ||
        std::fabs(wrapAngle(heading - pathHeading_)) > tune_.offTrackHeading) {
        offTrack_ = true;
        return holdStill(cmd);
    }

    const float dir = piece->reverse ? -1.f : 1.f;
    // Positive means moving the way the piece goes: a forward speed of -1 on a reversing piece
    // becomes 1.
    const float speed = state.forwardSpeed * dir;  // along the piece's way of travel
    const bool stopped = std::fabs(state.forwardSpeed) < tune_.stopSpeed;
    const float remaining = piece->length() - along_;
    cmd.steer = pursuitSteer(*piece, rear, heading, speed);

    switch (phase_) {
        case Phase::Pausing:
            // The brakes are held for the pause, while cmd.steer already turns the wheels for the
            // piece to come.
            pauseTime_ += dt;
            if (pauseTime_ < tune_.gearChangePause) return holdStill(cmd);
            phase_ = Phase::Driving;
            break;
        case Phase::Stopping:
            if (!stopped) return holdStill(cmd);
            if (piece_ + 1 < pieces_.size()) {
                // Change gear standing still, turning the wheels for the next piece meanwhile.
                ++piece_;
                index_ = 0;
                along_ = 0.f;
                integral_ = 0.f;
                pauseTime_ = 0.f;
                phase_ = Phase::Pausing;
                // The pointer has to follow piece_, and gear and steering are worked out again for
                // the new piece. remaining still belongs to the old one, so this branch returns
                // before it is used.
                piece = &pieces_[piece_];
                cmd.reverseGear = piece->reverse;
                cmd.steer = pursuitSteer(*piece, rear, heading, 0.f);
                return holdStill(cmd);
            }
            if (withinGoal(state)) {
                done_ = true;
                phase_ = Phase::Done;
                cmd.done = true;
                cmd.handbrake = true;
                return holdStill(cmd);
            }
            // With a tolerance of 0.1 this means less than 0.05 m of path left, too little to
            // correct the position or heading.
            if (remaining < 0.5f * tune_.goalPositionTolerance) {
                // Stopped at the end but not in the bay: only a new plan can fix that.
                offTrack_ = true;
                return holdStill(cmd);
            }
            phase_ = Phase::Driving;  // stopped short: creep on
            break;
        case Phase::Driving:
        case Phase::Done:
            break;
    }

    if (remaining <= tune_.stopDistance) {
        phase_ = Phase::Stopping;
        // Throttle built up on this piece must not carry over into the stop or the next start.
        integral_ = 0.f;
        return holdStill(cmd);
    }
    if (speed < -tune_.stopSpeed) {  // rolling the wrong way
        integral_ = 0.f;
        return holdStill(cmd);
    }
    const float error = targetSpeed(*piece, along_, speed) - speed;
    // Kept within 0 and 1, so it can add up to full throttle but not wind up further or turn into
    // a hidden brake.
    integral_ = std::clamp(integral_ + tune_.speedIntegral * error * dt, 0.f, 1.f);
    // Slightly too fast is left to a lighter throttle, so the pedals do not flicker between brake
    // and gas: with an error of -0.05, a gain of 1 and an integral of 0.3 the throttle is 0.25.
    if (error < -0.1f) {
        cmd.brake = std::clamp(-error * tune_.brakeGain, 0.f, 1.f);
        integral_ *= 0.95f;
    } else {
        cmd.throttle = std::clamp(tune_.speedGain * error + integral_, 0.f, 1.f);
    }
    return cmd;
}

// Gives a speed for each point of path, which should be the one given to setPath(). Both lists are
// walked together, and a point with no match repeats the speed of the last one matched, or 0
// before the first match.
std::vector<float> PathFollower::plannedSpeeds(const std::vector<PathPoint>& path) const {
    std::vector<float> out(path.size(), 0.f);
    // The pieces hold the path's points in order, less repeats and pieces too short to drive.
    std::size_t piece = 0, at = 0;
    float last = 0.f;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Two tries: the current piece, then the next one if the gear differs.
        for (std::size_t tries = 0; tries < 2 && piece < pieces_.size(); ++tries) {
            const Piece& p = pieces_[piece];
            bool found = false;
            for (std::size_t k = at; k < p.body.size() && k < at + 8; ++k)
                if (p.reverse == path[i].reverse &&
                    glm::distance(p.body[k].position, path[i].position) < 1e-3f) {
                    at = k;
                    last = p.maxSpeed[k];
                    found = true;
                    break;
                }
            if (found || p.reverse == path[i].reverse) break;
            ++piece;
            at = 0;
        }
        out[i] = last;
    }
    return out;
}

bool PathFollower::pathAheadBlocked(const std::vector<Obstacle>& obstacles, float clearance) const {
    for (std::size_t p = piece_; p < pieces_.size(); ++p) {
        const std::vector<PathPoint>& body = pieces_[p].body;
        // Starts at the car's current segment on the current piece and at the first point of later
        // ones, so obstacles already passed do not count. Poses are tested at the path's points,
        // so their spacing sets how fine the check is.
        for (std::size_t i = (p == piece_ ? index_ : 0); i < body.size(); ++i) {
            if (poseCollides(car_, {body[i].position, body[i].heading}, obstacles, clearance)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace lumi::vehicle
