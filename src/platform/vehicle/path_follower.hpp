#pragma once

// Drives a planned path the way a player would: steering, throttle and brake each physics step,
// from the car's measured state. The path is split where the gear changes; each piece is tracked
// with pure pursuit on the rear axle, and the car stops fully before changing gear.

#include <vector>

#include "platform/vehicle/path_planner.hpp"

namespace lumi::vehicle {

struct CarState {
    Pose2 pose;                // body centre
    float forwardSpeed = 0.f;  // m/s along the heading; negative when rolling backwards
};

struct DriveCommand {
    // -1..+1 of full lock. Positive steers towards +x while facing +z: the heading grows when
    // driving forwards (and shrinks when reversing).
    float steer = 0.f;
    float throttle = 0.f;  // 0..1, in the direction of the selected gear
    float brake = 0.f;     // 0..1
    bool reverseGear = false;
    bool handbrake = false;
    bool done = false;  // parked: stopped within tolerance of the last path point
};

struct FollowerTuning {
    float cruiseSpeed = 5.f;       // m/s forwards on straights
    float reverseSpeed = 2.f;      // m/s top speed reversing
    float creepSpeed = 1.f;        // m/s over the last metre before each stop
    float creepDistance = 1.f;     // metres crept before a stop
    float lateralAccel = 0.6f;     // m/s^2 allowed in curves
    float decel = 1.5f;            // m/s^2 planned braking towards stops
    float lookAheadMin = 0.8f;     // m
    float lookAheadTime = 0.3f;    // s of travel added to the look-ahead
    float lookAheadMax = 5.f;      // m
    float speedGain = 0.4f;        // throttle per m/s of speed error
    float speedIntegral = 0.4f;    // throttle per m of accumulated speed error
    float brakeGain = 0.5f;        // brake per m/s over the target speed
    float responseLag = 0.25f;     // s the car takes to answer the pedals, anticipated at stops
    float steerLag = 0.2f;         // s the wheels take to follow the steering (0: not anticipated)
    float stopSpeed = 0.05f;       // m/s below which the car counts as stopped
    float stopDistance = 0.05f;    // m before the end of a piece where the brake goes on fully
    float gearChangePause = 0.6f;  // s held at each gear change so the wheels can turn
    float offTrackDistance = 1.f;  // m from the path before a replan is asked for
    float offTrackHeading = 0.8f;  // rad off the path heading before a replan is asked for
    float goalPositionTolerance = 0.3f;
    float goalHeadingTolerance = 0.1f;
};

class PathFollower {
public:
    explicit PathFollower(CarShape car, FollowerTuning tuning = {});

    // Starts following a new path (as planned: body-centre poses); clears offTrack and done.
    void setPath(std::vector<PathPoint> path);

    DriveCommand update(const CarState& state, float dt);

    // The car has drifted too far from the path (or has no path, or stopped short of the goal in a
    // way it cannot fix): the caller should plan again from where the car is.
    bool offTrack() const { return offTrack_; }
    bool done() const { return done_; }
    // Distance of the body centre from the path at the last update, metres.
    float crossTrackError() const { return crossTrack_; }
    // The speed it means to drive at each point of `path` (the one last set): the curves' and the
    // stops' limits, m/s.
    std::vector<float> plannedSpeeds(const std::vector<PathPoint>& path) const;
    // True when a path pose still to be driven now overlaps an obstacle (one moved into the way).
    bool pathAheadBlocked(const std::vector<Obstacle>& obstacles, float clearance) const;

private:
    // Part of the path driven in one gear; positions are rear-axle points.
    struct Piece {
        bool reverse = false;
        std::vector<PathPoint> body;
        std::vector<glm::vec2> rear;
        std::vector<float> s;         // arc length of the rear axle from the piece start
        std::vector<float> maxSpeed;  // curvature and braking limits, m/s
        float endCurvature = 0.f;     // how the piece is bending as it ends, 1/m
        float length() const { return s.empty() ? 0.f : s.back(); }
    };
    enum class Phase { Driving, Stopping, Pausing, Done };

    DriveCommand decide(const CarState& state, float dt);
    void buildPieces(const std::vector<PathPoint>& path);
    void project(const Piece& piece, glm::vec2 rear, glm::vec2 body);
    float targetSpeed(const Piece& piece, float along, float speed) const;
    float pursuitSteer(const Piece& piece, glm::vec2 rear, float heading, float speed) const;
    DriveCommand holdStill(DriveCommand cmd) const;
    bool withinGoal(const CarState& state) const;

    CarShape car_;
    FollowerTuning tune_;
    std::vector<Piece> pieces_;
    std::size_t piece_ = 0;
    std::size_t index_ = 0;  // segment of the current piece nearest the car
    float along_ = 0.f;      // arc length of the car's projection on the current piece
    float crossTrack_ = 0.f;
    float pathHeading_ = 0.f;  // of the path at the projection
    Phase phase_ = Phase::Driving;
    float pauseTime_ = 0.f;
    float integral_ = 0.f;
    float wheelEstimate_ = 0.f;  // where the wheels probably are, -1..1
    bool offTrack_ = true;
    bool done_ = false;
};

}  // namespace lumi::vehicle
