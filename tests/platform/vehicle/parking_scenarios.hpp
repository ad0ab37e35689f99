#pragma once

// Parking lots shared by the planner and follower tests and the planner benchmark.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/vehicle/path_planner.hpp"

namespace lumi::vehicle::scenarios {

constexpr float kPi = std::numbers::pi_v<float>;

inline CarShape testCar() {
    return CarShape{4.5f, 1.9f, 2.7f, 1.35f, 0.6f};
}

inline Obstacle parkedCar(glm::vec2 centre, float heading) {
    return {centre, {0.95f, 2.25f}, heading};
}

// A straight wall of the given thickness from a to b.
inline Obstacle wall(glm::vec2 a, glm::vec2 b, float thickness = 0.4f) {
    const glm::vec2 d = b - a;
    return {(a + b) * 0.5f,
            {0.5f * thickness, 0.5f * std::sqrt(d.x * d.x + d.y * d.y)},
            std::atan2(d.x, d.y)};
}

inline PlanRequest baseRequest(Pose2 start, Pose2 goal, glm::vec2 lo, glm::vec2 hi) {
    PlanRequest r;
    r.start = start;
    r.goal = goal;
    r.car = testCar();
    r.boundsMin = lo;
    r.boundsMax = hi;
    return r;
}

inline PlanRequest straightShot() {
    return baseRequest({{0.f, 0.f}, 0.f}, {{0.f, 25.f}, 0.f}, {-10.f, -10.f}, {10.f, 40.f});
}

// Up one side of a long wall, round its end and back down the other side.
inline PlanRequest aroundWall() {
    PlanRequest r = baseRequest({{0.f, 0.f}, 0.f}, {{10.f, 0.f}, kPi}, {-6.f, -10.f}, {16.f, 28.f});
    r.obstacles.push_back(wall({5.f, -10.f}, {5.f, 15.f}));
    return r;
}

// Perpendicular bays 2.6 m wide along a kerb at z = 0, cars in every bay but the one at x = 0,
// a second row across a 7 m aisle. The car starts in the aisle heading +x.
inline PlanRequest bayLot(float goalHeading) {
    PlanRequest r = baseRequest({{-9.f, 8.5f}, kPi / 2.f}, {{0.f, 2.5f}, goalHeading},
                                {-20.f, -1.f}, {20.f, 18.f});
    r.obstacles.push_back(wall({-14.f, -0.4f}, {14.f, -0.4f}));
    for (int k = -4; k <= 4; ++k) {
        const float x = 2.6f * static_cast<float>(k);
        if (k != 0) r.obstacles.push_back(parkedCar({x, 2.5f}, (k % 2) ? 0.f : kPi));
        r.obstacles.push_back(parkedCar({x, 14.5f}, 0.f));
    }
    return r;
}
inline PlanRequest reverseBay() {
    return bayLot(0.f);
}  // tail in: ends facing the aisle
inline PlanRequest forwardBay() {
    return bayLot(kPi);
}  // nose in

// A kerb-side gap of 1.6 car lengths between two parked cars; the car starts alongside the front
// one.
inline PlanRequest parallelPark() {
    PlanRequest r = baseRequest({{6.5f, 4.1f}, kPi / 2.f}, {{0.f, 1.3f}, kPi / 2.f}, {-20.f, -0.5f},
                                {20.f, 9.5f});
    r.obstacles.push_back(wall({-20.f, -0.2f}, {20.f, -0.2f}));
    r.obstacles.push_back(wall({-20.f, 9.2f}, {20.f, 9.2f}));
    const float gap = 1.6f * r.car.length;
    for (float x :
         {0.5f * gap + 2.25f, 0.5f * gap + 7.75f, -(0.5f * gap + 2.25f), -(0.5f * gap + 7.75f)}) {
        r.obstacles.push_back(parkedCar({x, 1.3f}, kPi / 2.f));
    }
    return r;
}

// A 10 m road with barriers of cones reaching alternately from each side.
inline PlanRequest slalom() {
    PlanRequest r = baseRequest({{0.f, 0.f}, 0.f}, {{0.f, 58.f}, 0.f}, {-5.5f, -6.f}, {5.5f, 64.f});
    r.obstacles.push_back(wall({-5.2f, -6.f}, {-5.2f, 64.f}));
    r.obstacles.push_back(wall({5.2f, -6.f}, {5.2f, 64.f}));
    for (int i = 0; i < 4; ++i) {
        const float z = 10.f + 12.f * static_cast<float>(i);
        const float side = (i % 2) ? 1.f : -1.f;  // first barrier from -x
        for (float x = 4.8f; x >= -1.f; x -= 0.7f) {
            r.obstacles.push_back({{side * x, z}, {0.2f, 0.2f}, 0.f});
        }
    }
    return r;
}

// A 100 m square lot split by four rows of bays into a serpentine; the goal is a bay reversed into
// at the far end.
inline PlanRequest longRoute() {
    PlanRequest r =
        baseRequest({{10.f, 8.f}, kPi / 2.f}, {{60.f, 97.2f}, kPi}, {0.f, 0.f}, {100.f, 100.f});
    for (int row = 0; row < 4; ++row) {
        const float z = 20.f + 20.f * static_cast<float>(row);
        const float x0 = (row % 2) ? 20.f : 0.f;
        r.obstacles.push_back(wall({x0, z}, {x0 + 80.f, z}));
        int k = 0;
        for (float x = x0 + 2.f; x < x0 + 79.f; x += 2.6f, ++k) {
            if (k % 3 != 1) r.obstacles.push_back(parkedCar({x, z - 2.7f}, 0.f));
            if (k % 4 != 2) r.obstacles.push_back(parkedCar({x, z + 2.7f}, kPi));
        }
    }
    r.obstacles.push_back(wall({0.f, 99.9f}, {100.f, 99.9f}, 0.2f));
    for (int k = -12; k <= 12; ++k) {
        if (k != 0)
            r.obstacles.push_back(parkedCar({60.f + 2.6f * static_cast<float>(k), 97.2f}, kPi));
    }
    return r;
}

// The bay is closed off across its mouth.
inline PlanRequest walledInGoal() {
    PlanRequest r = reverseBay();
    r.obstacles.push_back(wall({-2.2f, 5.3f}, {2.2f, 5.3f}));
    return r;
}

inline PlanRequest startInObstacle() {
    PlanRequest r = reverseBay();
    r.start = {{2.6f, 3.f}, 0.3f};
    return r;
}

}  // namespace lumi::vehicle::scenarios
