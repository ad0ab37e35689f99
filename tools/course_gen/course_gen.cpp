// Writes the game's courses, assets/courses/course_000.json … course_103.json, from a seed.
// The same seed always gives the same files. Each course is checked as the game's tests
// check it (route for the largest car, stars, bay); one that fails is drawn again a little
// roomier, one whose drive would leave a player of its Time level too little of the clock is
// drawn again shorter, and the tool stops with an error if a course cannot be made to pass.
//
//   course_gen [--out DIR] [--seed N] [--only INDEX]
//
// The files are the truth: once written they may be edited by hand, and the tool is only
// run again to start a course afresh.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "game/level/GameManager.hpp"
#include "platform/vehicle/path_follower.hpp"
#include "scenes/cars.hpp"
#include "scenes/course.hpp"
#include "scenes/course_check.hpp"
#include "scenes/course_format.hpp"
#include "scenes/level_drive.hpp"

namespace {

using namespace lumi;
using K = ObstacleKind;
using D = DecorationKind;
using S = CourseSetting;

constexpr float kPi = std::numbers::pi_v<float>;
// A slider runs this far out and back at 20 m/s: the longer its run, the longer it leaves the
// lane free, and a car that waited for it needs a few seconds to start and clear its sweep.
constexpr float kSliderRange = 40.f;
// The top of the tallest car, and the height a nodder's arm turns about.
constexpr float kRoof = 1.85f;
constexpr float kNodderPivot = 0.3f;

// splitmix64: the same numbers on every platform and standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    float uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24);
    }
    int below(int n) {
        return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n));
    }
    bool chance(float p) { return uniform(0.f, 1.f) < p; }
    float sign() { return chance(0.5f) ? 1.f : -1.f; }

private:
    std::uint64_t state_;
};

float degrees(float r) {
    return r * 180.f / kPi;
}
float headingOf(Vec2 d) {
    return degrees(std::atan2(d.x, d.y));
}  // forward along d
float acrossHeading(Vec2 d) {
    return degrees(std::atan2(-d.y, d.x));
}  // local x along d
Vec2 rightOf(Vec2 d) {
    return {d.y, -d.x};
}
Vec2 unit(Vec2 d) {
    return d / std::max(1e-6f, glm::length(d));
}

float carLength(int variant) {
    return carDesign(variant % kCarCount).bodySize.z;
}

// --- the corridor a course is drawn around ---

enum class Ending {
    Straight,  // the bay closes the lane
    Flanked,   // the bay closes the lane between two parked cars
    Row,       // a row of bays off the last leg, all taken but one
    Parallel,  // a gap between cars parked along the last leg's kerb
};

struct Boundary {
    K kind = K::Fence;
    float height = 1.2f;
    float thickness = 0.12f;
    float step = 0.f;  // spacing of single pieces (cones, planters); 0 for runs of segments
};

// An opening in one side of a leg, `from` .. `to` metres from the leg's start.
struct Hole {
    std::size_t leg;
    float side;  // +1 right, -1 left (facing along the leg)
    float from, to;
};

struct Draft {
    CourseLayout l;
    Rng rng{1};
    std::vector<Vec2> line;  // centreline, start cap to end cap
    float width = 8.f;
    Boundary edge;
    std::vector<Hole> holes;
    bool reverseStart = false;    // the car starts facing the closed start
    std::vector<Vec2> keepClear;  // extra points the fill-in decoration stays away from
    struct Pocket {
        std::size_t leg;
        float side, from, to, depth;
    };
    std::vector<Pocket> pockets;

    Vec2 dir(std::size_t leg) const { return unit(line[leg + 1] - line[leg]); }
    float legLength(std::size_t leg) const { return glm::length(line[leg + 1] - line[leg]); }
    Vec2 along(std::size_t leg, float u, float across) const {
        return line[leg] + dir(leg) * u + rightOf(dir(leg)) * across;
    }

    void add(K kind, Vec2 at, float heading, Vec3 size = Vec3(0.f), int variant = 0) {
        l.obstacles.push_back({kind, {at, heading}, size, variant});
    }
    void decor(D kind, Vec2 at, float heading, Vec3 size = Vec3(0.f), int variant = 0) {
        l.decorations.push_back({kind, {at, heading}, size, variant});
    }

    // A line of boundary from a to b: segments no longer than 6 m, or single pieces.
    void run(Vec2 a, Vec2 b, const Boundary& e, bool includeEnd = true) {
        const Vec2 d = b - a;
        const float length = glm::length(d);
        if (length < 0.05f) return;
        if (e.step > 0.f) {
            const int n = std::max(1, static_cast<int>(std::ceil(length / e.step)));
            for (int i = 0; i <= n - (includeEnd ? 0 : 1); ++i)
                add(e.kind, a + d * (static_cast<float>(i) / static_cast<float>(n)), 0.f);
            return;
        }
        const int n = std::max(1, static_cast<int>(std::ceil(length / 6.f)));
        const float piece = length / static_cast<float>(n);
        for (int i = 0; i < n; ++i)
            add(e.kind, a + d * ((static_cast<float>(i) + 0.5f) / static_cast<float>(n)),
                acrossHeading(d),
                {piece + (e.kind == K::Wall ? e.thickness : 0.02f), e.height, e.thickness});
    }

    // Both sides of every leg (mitred at the corners, opened at the holes) and both ends.
    void buildCorridor() {
        const std::size_t n = line.size();
        std::vector<Vec2> miter(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 r0 = rightOf(dir(i == 0 ? 0 : i - 1));
            const Vec2 r1 = rightOf(dir(i + 1 < n ? i : n - 2));
            miter[i] = (r0 + r1) / (1.f + glm::dot(r0, r1));
        }
        const float h = width * 0.5f;
        for (std::size_t leg = 0; leg + 1 < n; ++leg) {
            for (float side : {-1.f, 1.f}) {
                const Vec2 a = line[leg] + miter[leg] * (h * side);
                const Vec2 b = line[leg + 1] + miter[leg + 1] * (h * side);
                const Vec2 d = dir(leg);
                const float ta = glm::dot(a - line[leg], d), tb = glm::dot(b - line[leg], d);
                // The pieces of this side between its holes.
                std::vector<std::pair<float, float>> open{{ta, tb}};
                for (const Hole& hole : holes) {
                    if (hole.leg != leg || hole.side != side) continue;
                    std::vector<std::pair<float, float>> next;
                    for (auto [s0, s1] : open) {
                        if (hole.from > s0) next.push_back({s0, std::min(s1, hole.from)});
                        if (hole.to < s1) next.push_back({std::max(s0, hole.to), s1});
                    }
                    open = next;
                }
                for (auto [s0, s1] : open) {
                    auto at = [&](float t) { return a + (b - a) * ((t - ta) / (tb - ta)); };
                    if (s1 > s0) run(at(s0), at(s1), edge, leg + 2 == n || edge.step <= 0.f);
                }
            }
        }
        run(line[0] + miter[0] * -h, line[0] + miter[0] * h, edge);
        run(line[n - 1] + miter[n - 1] * -h, line[n - 1] + miter[n - 1] * h, edge);
    }

    // The car starts at the open start of the lane, 1 m clear of the end behind it.
    void placeSpawn() {
        const Vec2 d = dir(0);
        const float length = largestCarShape().length;
        l.spawn.position = line[0] + d * (length * 0.5f + 1.1f);
        l.spawn.heading = headingOf(reverseStart ? -d : d);
    }

    void placeBayAtEnd(float bayWidth, float bayLength) {
        const std::size_t leg = line.size() - 2;
        const Vec2 d = dir(leg);
        l.baySize = {bayWidth, bayLength};
        l.bay.position = line.back() - d * (bayLength * 0.5f + 0.6f);
        l.bay.heading = headingOf(d);
    }

    // Parked cars beside the end bay.
    void flankBay() {
        const Vec2 d = unit(glm::vec2(std::sin(l.bay.heading * kPi / 180.f),
                                      std::cos(l.bay.heading * kPi / 180.f)));
        for (float side : {-1.f, 1.f}) {
            const int v = rng.below(kCarCount * 6);
            const Vec2 at = l.bay.position + rightOf(d) * (side * (l.baySize.x * 0.5f + 1.25f)) +
                            d * (0.1f - (l.baySize.y - carLength(v)) * 0.3f);
            add(K::ParkedCar, at, headingOf(rng.chance(0.5f) ? d : -d), Vec3(0.f), v);
            decor(D::Marking, at, headingOf(d), {2.5f, 0.01f, l.baySize.y}, 1);
        }
    }

    // A pocket off one side of the last leg: its side opens and walls close the pocket behind.
    // Returns the leg-space rectangle (from, to, near offset, far offset).
    void pocket(std::size_t leg, float side, float from, float to, float depth) {
        holes.push_back({leg, side, from, to});
        pockets.push_back({leg, side, from, to, depth});
        const float near = width * 0.5f, far = near + depth;
        Boundary wall = edge;
        if (wall.step > 0.f) wall = {K::Fence, 1.2f, 0.12f, 0.f};
        run(along(leg, from, side * near), along(leg, from, side * far), wall);
        run(along(leg, from, side * far), along(leg, to, side * far), wall);
        run(along(leg, to, side * far), along(leg, to, side * near), wall);
    }

    // A row of perpendicular bays in a pocket of the last leg; the bay is bay `target`.
    // With `pillars`, a pillar stands between every third pair of bays.
    void bayRow(float side, float from, int count, float bayWidth, int target, bool pillars) {
        const std::size_t leg = line.size() - 2;
        const float depth = 6.6f, bayLength = 5.9f;
        pocket(leg, side, from, from + bayWidth * static_cast<float>(count), depth);
        const Vec2 d = dir(leg), in = rightOf(d) * side;
        for (int k = 0; k < count; ++k) {
            const Vec2 centre = along(leg, from + bayWidth * (static_cast<float>(k) + 0.5f),
                                      side * (width * 0.5f + depth * 0.5f));
            decor(D::Marking, centre, headingOf(in), {bayWidth - 0.05f, 0.01f, depth - 0.2f}, 1);
            if (k == target) {
                l.bay.position = along(leg, from + bayWidth * (static_cast<float>(k) + 0.5f),
                                       side * (width * 0.5f + 0.15f + bayLength * 0.5f));
                l.bay.heading = headingOf(in);
                l.baySize = {bayWidth - 0.25f, bayLength};
                continue;
            }
            if (rng.chance(0.12f) && std::abs(k - target) > 1)
                continue;  // an empty bay now and then
            const int v = rng.below(kCarCount * 6);
            add(K::ParkedCar, centre + in * (0.25f * (depth - carLength(v))),
                headingOf(rng.chance(0.6f) ? in : -in), Vec3(0.f), v);
        }
        for (int k = 0; pillars && k <= count; k += 3)
            if (k != target && k != target + 1)
                add(K::Pillar,
                    along(leg, from + bayWidth * static_cast<float>(k),
                          side * (width * 0.5f + 0.55f)),
                    0.f);
    }

    // Pillars along one side of a leg, standing into the lane.
    void pillarsAlong(std::size_t leg, float side, float from, float to, float spacing) {
        for (float u = from; u <= to; u += spacing)
            add(K::Pillar, along(leg, u, side * (width * 0.5f - 0.5f)), 0.f);
    }

    // Cars parked along one side of the last leg, with a gap of `gap` metres for the bay.
    void kerbside(float side, float from, float to, float gap) {
        const std::size_t leg = line.size() - 2;
        const float depth = 2.95f, bayWidth = 2.45f;
        pocket(leg, side, from, to, depth);
        const Vec2 d = dir(leg);
        const float across = side * (width * 0.5f + depth * 0.5f);
        const float bayAcross = side * (width * 0.5f + 0.1f + bayWidth * 0.5f);
        const float gapStart = from + (to - from) * 0.55f - gap * 0.5f;
        // Cars from the start of the kerb to the gap, then from the gap's end on.
        float u = from + 0.4f;
        bool bayPlaced = false;
        while (true) {
            const int v = rng.below(kCarCount * 6);
            const float len = carLength(v);
            if (!bayPlaced && u + len > gapStart) {
                l.bay.position = along(leg, u + gap * 0.5f, bayAcross);
                l.bay.heading = headingOf(d);
                l.baySize = {bayWidth, gap - 0.7f};
                decor(D::Marking, l.bay.position, headingOf(d), {depth - 0.1f, 0.01f, gap - 0.3f},
                      1);
                u += gap;
                bayPlaced = true;
            }
            if (u + len > to - 0.4f) break;
            add(K::ParkedCar, along(leg, u + len * 0.5f, across), headingOf(d), Vec3(0.f), v);
            u += len + rng.uniform(0.9f, 1.6f);
        }
        keepClear.push_back(l.bay.position);
    }

    // Gates that leave a gap of `gap` metres on alternating sides, every `spacing` metres.
    void gates(std::size_t leg, float from, float to, float spacing, float gap, K kind,
               float firstSide) {
        float side = firstSide;
        const Vec2 d = dir(leg);
        for (float u = from; u <= to; u += spacing, side = -side) {
            // From the wall on `side` to the gap's edge.
            const float h = width * 0.5f;
            const float reach = width - gap;
            const Vec2 a = along(leg, u, side * h), b = along(leg, u, side * (h - reach));
            if (kind == K::Cone) {
                run(a, b, {K::Cone, 0.75f, 0.5f, 0.7f});
            } else if (kind == K::Planter) {
                run(a, b, {K::Planter, 0.7f, 1.6f, 1.5f});
            } else {
                const int n = std::max(1, static_cast<int>(std::ceil(reach / 2.f)));
                for (int i = 0; i < n; ++i)
                    add(K::Barrier,
                        a + (b - a) * ((static_cast<float>(i) + 0.5f) / static_cast<float>(n)),
                        acrossHeading(rightOf(d)), {reach / static_cast<float>(n), 1.f, 0.55f});
            }
        }
    }

    // A stop line across a leg, its barrier post at the left edge.
    void stopLine(std::size_t leg, float u) {
        // The arm stands kBarrierSetBack beyond the line, clear of the corner ahead.
        if (leg + 2 < line.size())
            u = std::min(u, legLength(leg) - kBarrierSetBack - width * 0.5f - 1.5f);
        const float w = width - 1.3f;
        const Vec2 centre = along(leg, u, 0.5f);
        l.stopLines.push_back({{centre, headingOf(dir(leg))}, w});
    }

    // Islands in the middle of a wide leg, passed on either side.
    void islands(std::size_t leg, float from, float to, float spacing) {
        for (float u = from; u <= to; u += spacing)
            add(K::Planter, along(leg, u, 0.f), 0.f, {1.4f, 0.7f, 1.4f});
    }

    // Cars parked against one side of a leg, narrowing it.
    void sideCars(std::size_t leg, float side, float from, float to) {
        const Vec2 d = dir(leg);
        float u = from;
        while (true) {
            const int v = rng.below(kCarCount * 6);
            const float len = carLength(v);
            if (u + len > to) break;
            add(K::ParkedCar, along(leg, u + len * 0.5f, side * (width * 0.5f - 1.35f)),
                headingOf(rng.chance(0.7f) ? d : -d), Vec3(0.f), v);
            u += len + rng.uniform(3.f, 7.f);
        }
    }

    // --- the props ---

    // No obstacle stands in the lane within `reach` metres either side of the line across leg
    // `leg` at `u`, so that what crosses there has the lane to itself.
    bool clearAcross(std::size_t leg, float u, float reach) const {
        const Vec2 d = dir(leg);
        for (const CourseObstacle& o : l.obstacles) {
            const Vec2 q = o.pose.position - line[leg];
            if (std::fabs(glm::dot(q, d) - u) < reach &&
                std::fabs(glm::dot(q, rightOf(d))) < width * 0.5f - 0.2f)
                return false;
        }
        for (const CourseStopLine& s : l.stopLines) {
            const Vec2 q = s.pose.position - line[leg];
            if (std::fabs(glm::dot(q, rightOf(d))) < width &&
                glm::dot(q, d) > u - kBarrierSetBack - reach - 6.f && glm::dot(q, d) < u + reach)
                return false;
        }
        return true;
    }

    // Something that crosses leg `leg` at `u`, reaching from the `side` edge across.
    void crossing(PropKind kind, std::size_t leg, float u, float side, Rng& r) {
        const float h = width * 0.5f;
        const Vec2 d = dir(leg);
        CourseProp p;
        p.kind = kind;
        // The heading's right is the way the part reaches: from the `side` edge to the other.
        p.pose = {along(leg, u, side * (h - 0.5f)), headingOf(side > 0.f ? -d : d)};
        switch (kind) {
            case PropKind::SwingArm:
                p.length = width - 1.5f;
                p.phase = static_cast<float>(5 + r.below(5));
                break;
            case PropKind::Nodder:
                p.length = width - 1.2f;
                p.amplitude = 70.f;  // down to the car's roof, not to the ground
                break;
            case PropKind::Slider: {
                p.length = 1.2f;
                p.range = kSliderRange;
                p.pose.position = along(leg, u, side * (h - 0.9f));
                holes.push_back({leg, -side, u - 1.1f, u + 1.1f});
                for (float k = 4.f; k <= kSliderRange; k += 4.f)
                    keepClear.push_back(along(leg, u, side * (h - 0.9f) - side * k));
                break;
            }
            case PropKind::Walker: {
                p.loop = r.chance(0.75f);
                p.pause = r.uniform(2.5f, 4.f);
                const Vec2 a = along(leg, u, side * (h - 0.7f)),
                           b = along(leg, u, -side * (h - 0.7f));
                p.waypoints = {a, b};
                // One that does not loop ends its walk on the far kerb, out of the way.
                if (!p.loop) p.waypoints = {a, b, b + d * 1.5f};
                p.pose = {a, 0.f};
                break;
            }
            default:
                break;
        }
        l.props.push_back(p);
    }

    // A site for a crossing on one of `legs`: the first with room somewhere along it, a run-up
    // from the spawn and well short of the bay.
    bool crossSomewhere(PropKind kind, std::initializer_list<std::size_t> legs, Rng& r) {
        for (std::size_t leg : legs) {
            if (leg + 1 >= line.size()) continue;
            const float len = legLength(leg);
            if (len < 14.f) continue;
            for (int tries = 0; tries < 6; ++tries) {
                const float u = len * r.uniform(0.3f, 0.7f);
                const Vec2 at = along(leg, u, 0.f);
                if (glm::length(at - l.spawn.position) < 11.f ||
                    glm::length(at - l.bay.position) < glm::length(l.baySize) * 0.5f + 4.f ||
                    !clearAcross(leg, u, 2.5f))
                    continue;
                // A slider runs far out: never into another lane, where it would pass too often.
                // It may start from either edge, so it runs out on whichever side is open.
                auto strays = [&](float side) {
                    for (float k = width * 0.5f + 1.5f;
                         kind == PropKind::Slider && k <= kSliderRange + 2.f; k += 1.f)
                        if (inLane(along(leg, u, -side * k), 1.5f)) return true;
                    return false;
                };
                float side = r.sign();
                if (strays(side)) side = -side;
                if (strays(side)) continue;
                crossing(kind, leg, u, side, r);
                return true;
            }
        }
        return false;
    }

    // Coins by the kerbs along the way.
    void coins(int count, Rng& r) {
        for (int k = 0; k < count; ++k) {
            const std::size_t leg =
                static_cast<std::size_t>(r.below(static_cast<int>(line.size()) - 1));
            const float u = legLength(leg) * r.uniform(0.25f, 0.75f);
            CourseProp p;
            p.kind = PropKind::Coin;
            p.pose = {along(leg, u, r.sign() * (width * 0.5f - 0.7f)), 0.f};
            l.props.push_back(p);
        }
    }

    // Centres the paved ground on the course and moves everything to match.
    void centre() {
        Vec2 lo(1e9f), hi(-1e9f);
        auto grow = [&](Vec2 p, float r) {
            lo = glm::min(lo, p - Vec2(r));
            hi = glm::max(hi, p + Vec2(r));
        };
        for (const Vec2& p : line) grow(p, width * 0.5f + 0.6f);
        for (const CourseObstacle& o : l.obstacles) {
            const Vec3 s = colliderSize(o);
            grow(o.pose.position, 0.5f * std::max(s.x, s.z) + 0.3f);
        }
        for (const CourseProp& p : l.props) {
            grow(p.pose.position, 1.f);
            for (const GroundBox& b : propSweep(p))
                grow(b.centre, std::max(b.halfExtents.x, b.halfExtents.y) + 0.5f);
            if (p.kind == PropKind::Thrower) grow({p.throwPoint.x, p.throwPoint.z}, 1.f);
        }
        const Vec2 c = (lo + hi) * 0.5f;
        l.groundSize = glm::ceil(hi - lo + Vec2(1.f));
        auto move = [&](Vec2& p) { p -= c; };
        move(l.spawn.position);
        move(l.bay.position);
        for (auto& o : l.obstacles) move(o.pose.position);
        for (auto& d : l.decorations) move(d.pose.position);
        for (auto& s : l.stopLines) move(s.pose.position);
        for (auto& p : l.props) {
            move(p.pose.position);
            for (auto& w : p.waypoints) move(w);
            p.throwPoint -= Vec3(c.x, 0.f, c.y);
        }
        for (auto& p : line) move(p);
        for (auto& p : keepClear) move(p);
    }

    // The side of a leg with room for a pocket `reach` deep off the centreline: `preferred` when
    // both have it, else the one farther from the other legs.
    float openSide(std::size_t leg, float reach, float preferred) const {
        auto room = [&](float side) {
            float least = 1e9f;
            for (float u = 0.f; u <= legLength(leg); u += 2.f)
                for (std::size_t other = 0; other + 1 < line.size(); ++other) {
                    if (other == leg) continue;
                    const Vec2 p = along(leg, u, side * reach), a = line[other],
                               b = line[other + 1];
                    const float t =
                        std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.f, 1.f);
                    least = std::min(least, glm::length(p - (a + (b - a) * t)) - width * 0.5f);
                }
            return least;
        };
        const float mine = room(preferred), theirs = room(-preferred);
        return mine > 1.f || mine >= theirs ? preferred : -preferred;
    }

    // Whether a point lies within `margin` of the lane: of a leg (with square ends, as the
    // mitred walls make the corners) or of a pocket.
    bool inLane(Vec2 p, float margin) const {
        const float h = width * 0.5f + margin;
        for (std::size_t leg = 0; leg + 1 < line.size(); ++leg) {
            const Vec2 d = dir(leg), q = p - line[leg];
            const float u = glm::dot(q, d), across = std::fabs(glm::dot(q, rightOf(d)));
            const float before = leg == 0 ? margin : h, after = leg + 2 == line.size() ? margin : h;
            if (u > -before && u < legLength(leg) + after && across < h) return true;
        }
        return fromLane(p) == 0.f;
    }

    // Distance of a point from the lane's centreline.
    float fromLane(Vec2 p) const {
        float best = 1e9f;
        for (const Pocket& k : pockets) {
            const Vec2 d = dir(k.leg), q = p - line[k.leg];
            const float u = glm::dot(q, d), across = glm::dot(q, rightOf(d)) * k.side;
            if (u > k.from - 2.f && u < k.to + 2.f && across > 0.f &&
                across < width * 0.5f + k.depth + 2.f)
                return 0.f;
        }
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Vec2 a = line[i], b = line[i + 1];
            const float t = std::clamp(
                glm::dot(p - a, b - a) / std::max(1e-6f, glm::dot(b - a, b - a)), 0.f, 1.f);
            best = std::min(best, glm::length(p - (a + (b - a) * t)));
        }
        return best;
    }
};

// --- what each setting looks like ---

Boundary boundaryFor(S setting, int index) {
    switch (setting) {
        case S::CityLot:
            return index < 12 ? Boundary{K::Cone, 0.75f, 0.5f, 2.f}
                              : Boundary{K::Barrier, 1.f, 0.55f, 0.f};
        case S::Park:
            return {K::Fence, 1.2f, 0.12f, 0.f};
        case S::Street:
            return {K::Wall, 1.f, 0.35f, 0.f};
        case S::Harbour:
            return {K::Fence, 1.4f, 0.12f, 0.f};
        case S::Night:
            return {K::Barrier, 1.f, 0.55f, 0.f};
        case S::Garage:
            return {K::Wall, 2.4f, 0.4f, 0.f};
        case S::MultiStorey:
            return {K::Wall, 1.1f, 0.3f, 0.f};
    }
    return {};
}

// Decoration around the ground and in the dead space between the lanes.
void decorate(Draft& f) {
    CourseLayout& l = f.l;
    Rng& rng = f.rng;
    const Vec2 h = l.groundSize * 0.5f;
    // Along the outside of the ground.
    auto ring = [&](float offset, float spacing, auto place) {
        for (int side = 0; side < 4; ++side) {
            const bool alongX = side < 2;
            const float len = alongX ? l.groundSize.x : l.groundSize.y;
            const float sgn = side % 2 ? 1.f : -1.f;
            const int n = std::max(1, static_cast<int>(len / spacing));
            for (int i = 0; i <= n; ++i) {
                const float t = -len * 0.5f + len * static_cast<float>(i) / static_cast<float>(n);
                const Vec2 at =
                    alongX ? Vec2(t, sgn * (h.y + offset)) : Vec2(sgn * (h.x + offset), t);
                const Vec2 facing = alongX ? Vec2(0.f, -sgn) : Vec2(-sgn, 0.f);  // towards the lot
                place(at, facing, i);
            }
        }
    };
    switch (l.setting) {
        case S::CityLot:
            ring(2.5f, 14.f,
                 [&](Vec2 at, Vec2 in, int) { f.decor(D::LampPost, at, headingOf(in)); });
            ring(6.f, 9.f, [&](Vec2 at, Vec2, int i) {
                f.decor(D::Tree, at + Vec2(rng.uniform(-1.f, 1.f)), 0.f, Vec3(0.f), i);
            });
            ring(22.f, 20.f, [&](Vec2 at, Vec2 in, int i) {
                f.decor(D::Building, at, headingOf(-in),
                        {rng.uniform(12.f, 15.f), rng.uniform(9.f, 15.f), 10.f}, i);
            });
            break;
        case S::Park:
            ring(2.5f, 5.f, [&](Vec2 at, Vec2, int i) {
                f.decor(rng.chance(0.5f) ? D::Bush : D::Tree, at + Vec2(rng.uniform(-1.f, 1.f)),
                        0.f, Vec3(0.f), i);
            });
            ring(9.f, 7.f, [&](Vec2 at, Vec2, int i) {
                f.decor(D::Tree, at + Vec2(rng.uniform(-2.f, 2.f)), 0.f, Vec3(0.f), i);
            });
            ring(4.f, 23.f, [&](Vec2 at, Vec2 in, int) {
                f.decor(D::Bench, at + Vec2(2.f, 0.f), headingOf(-in));
            });
            break;
        case S::Street:
            ring(1.4f, 12.f,
                 [&](Vec2 at, Vec2 in, int) { f.decor(D::LampPost, at, headingOf(in)); });
            ring(3.f, 9.f, [&](Vec2 at, Vec2, int i) {
                if (i % 2) f.decor(D::Tree, at, 0.f, {2.4f, 5.f, 2.4f}, i);
            });
            ring(10.f, 13.f, [&](Vec2 at, Vec2 in, int i) {
                f.decor(D::Building, at, headingOf(-in), {12.f, rng.uniform(7.f, 13.f), 10.f}, i);
            });
            break;
        case S::Harbour:
            ring(1.5f, 16.f,
                 [&](Vec2 at, Vec2 in, int) { f.decor(D::LampPost, at, headingOf(in)); });
            ring(6.f, 9.f, [&](Vec2 at, Vec2 in, int i) {
                if (rng.chance(0.5f))
                    f.decor(D::Container, at, headingOf(rightOf(in)), Vec3(0.f), i);
            });
            break;
        case S::Night:
            ring(1.2f, 14.f,
                 [&](Vec2 at, Vec2 in, int) { f.decor(D::LampPost, at, headingOf(in)); });
            ring(6.f, 8.f, [&](Vec2 at, Vec2, int i) {
                f.decor(D::Tree, at + Vec2(rng.uniform(-1.f, 1.f)), 0.f, Vec3(0.f), i + 1);
            });
            ring(24.f, 24.f, [&](Vec2 at, Vec2 in, int i) {
                f.decor(D::Building, at, headingOf(-in), {12.f, rng.uniform(9.f, 15.f), 10.f}, i);
            });
            break;
        case S::Garage:
            ring(0.8f, 8.f, [&](Vec2 at, Vec2 in, int) {
                f.decor(D::LampPost, at, headingOf(in), {0.3f, 3.2f, 0.3f});
            });
            break;
        case S::MultiStorey:
            ring(30.f, 28.f, [&](Vec2 at, Vec2 in, int i) {
                f.decor(D::Building, at, headingOf(-in), {14.f, rng.uniform(15.f, 27.f), 12.f}, i);
            });
            break;
    }

    // The dead space between the lanes, in half-metre cells, laid over with verges: the greedy
    // rectangles of cells beyond the walls.
    constexpr float kCell = 0.5f;
    const int nx = static_cast<int>(l.groundSize.x / kCell),
              nz = static_cast<int>(l.groundSize.y / kCell);
    auto cellAt = [&](int i, int j) {
        return Vec2(-h.x + (static_cast<float>(i) + 0.5f) * kCell,
                    -h.y + (static_cast<float>(j) + 0.5f) * kCell);
    };
    std::vector<char> dead(static_cast<std::size_t>(nx * nz)), used(dead.size());
    auto idx = [&](int i, int j) { return static_cast<std::size_t>(j * nx + i); };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) dead[idx(i, j)] = !f.inLane(cellAt(i, j), 0.6f);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            if (!dead[idx(i, j)] || used[idx(i, j)]) continue;
            int w = 0;
            while (i + w < nx && dead[idx(i + w, j)] && !used[idx(i + w, j)]) ++w;
            int d = 1;
            for (bool grow = true; grow && j + d < nz; d += grow ? 1 : 0)
                for (int k = 0; k < w && grow; ++k)
                    grow = dead[idx(i + k, j + d)] && !used[idx(i + k, j + d)];
            for (int jj = j; jj < j + d; ++jj)
                for (int k = 0; k < w; ++k) used[idx(i + k, jj)] = 1;
            if (w * d < 8) continue;
            const Vec2 c =
                cellAt(i, j) +
                Vec2(static_cast<float>(w - 1), static_cast<float>(d - 1)) * (0.5f * kCell);
            f.decor(D::Verge, c, 0.f,
                    {static_cast<float>(w) * kCell, 0.01f, static_cast<float>(d) * kCell});
        }

    // Trees, benches and lamps on the verges, well away from the lane.
    const bool furnished =
        l.setting != S::Harbour && l.setting != S::Garage && l.setting != S::MultiStorey;
    const float reach = f.width * 0.5f + 2.2f;
    // At most so many, which keeps the scene quick to build.
    int furniture = 0;
    for (int i = 0; i < 400 && furnished && furniture < 45; ++i) {
        const Vec2 at{rng.uniform(-h.x + 1.5f, h.x - 1.5f), rng.uniform(-h.y + 1.5f, h.y - 1.5f)};
        if (f.fromLane(at) < reach) continue;
        bool near = false;
        for (const Vec2& p : f.keepClear) near = near || glm::length(p - at) < 8.f;
        for (const CourseObstacle& o : l.obstacles)
            near = near || glm::length(o.pose.position - at) < 2.5f;
        for (const CourseDecoration& d : l.decorations)
            near = near || glm::length(d.pose.position - at) < 3.f;
        if (near) continue;
        ++furniture;
        switch (l.setting) {
            case S::Street:
                if (rng.chance(0.3f))
                    f.decor(D::Bench, at, 90.f * static_cast<float>(rng.below(4)), Vec3(0.f), i);
                else
                    f.decor(D::Tree, at, 0.f, {2.4f, 5.f, 2.4f}, i);
                break;
            case S::Night:
                if (rng.chance(0.2f)) {
                    f.decor(D::LampPost, at, rng.uniform(0.f, 360.f));
                    break;
                }
                [[fallthrough]];
            default:
                f.decor(rng.chance(0.6f) ? D::Bush : D::Tree, at, 0.f, Vec3(0.f), i);
                break;
        }
    }

    // Paint on the lane: dashes down the middle of straight legs, arrows before the turns.
    const bool dashes = l.setting == S::Street || l.setting == S::Night || l.setting == S::CityLot;
    for (std::size_t leg = 0; leg + 1 < f.line.size(); ++leg) {
        const float len = f.legLength(leg);
        if (dashes && f.width >= 7.f) {
            for (float u = 4.f; u < len - 4.f; u += 5.f) {
                const Vec2 at = f.along(leg, u, 0.f);
                if (glm::length(at - l.spawn.position) < 4.f ||
                    glm::length(at - l.bay.position) < 5.f)
                    continue;
                f.decor(D::Marking, at, headingOf(f.dir(leg)), {0.15f, 0.01f, 2.f});
            }
        }
        if (leg + 2 < f.line.size() && len > 14.f)
            f.decor(D::Marking, f.along(leg, len - 9.f, 0.f), headingOf(f.dir(leg)),
                    {1.6f, 0.01f, 2.4f}, 2);
    }
}

// --- the stars: on the planned route, one of them now and then a short way off it ---

bool placeStars(Draft& f, bool detour) {
    CourseLayout& l = f.l;
    const vehicle::CarShape car = largestCarShape();
    const vehicle::PlanResult route = vehicle::planPath(courseRoute(l, car));
    if (!route.found) return false;
    // The part of the route clear of the spawn and the bay, measured along its length.
    std::vector<vehicle::PathPoint> open;
    std::vector<float> s;
    for (const vehicle::PathPoint& p : route.points) {
        if (glm::length(p.position - l.bay.position) <
                0.5f * std::max(l.baySize.x, l.baySize.y) + 2.f ||
            glm::length(p.position - l.spawn.position) < 5.f)
            continue;
        s.push_back(s.empty() ? 0.f : s.back() + glm::length(p.position - open.back().position));
        open.push_back(p);
    }
    if (open.empty()) return false;
    const std::vector<vehicle::Obstacle> hurdles = courseHurdles(l);
    std::vector<Vec2> placed;
    for (int k = 0; k < 3; ++k) {
        // Near a sixth, a half and five sixths of the way; a route that doubles back passes
        // some places twice, so the stars keep apart.
        const float aim = (1.f + 2.f * static_cast<float>(k)) / 6.f;
        std::size_t best = 0;
        float bestScore = 1e9f;
        for (std::size_t i = 0; i < open.size(); ++i) {
            float near = 1e9f;
            for (const Vec2& o : placed) near = std::min(near, glm::length(open[i].position - o));
            const float score = std::fabs(s[i] - aim * s.back()) + (near < 4.5f ? 1000.f : 0.f);
            if (score < bestScore) bestScore = score, best = i;
        }
        const vehicle::PathPoint& p = open[best];
        placed.push_back(p.position);
        Vec2 at = p.position;
        if (detour && k == 1) {
            const Vec2 side = rightOf(Vec2(std::sin(p.heading), std::cos(p.heading)));
            for (float off : {2.6f, -2.6f, 2.2f, -2.2f, 1.8f, -1.8f}) {
                const Vec2 q = p.position + side * off;
                if (!vehicle::poseCollides(car, {q, p.heading}, hurdles, 0.35f)) {
                    at = q;
                    break;
                }
            }
        }
        l.stars[static_cast<std::size_t>(k)] = worldPoint(at);
    }
    return true;
}

// --- the courses ---

// Settings turn over from one course to the next, so neighbours never look alike.
constexpr S kSettings[] = {S::CityLot, S::Park,        S::Street, S::Harbour,
                           S::Night,   S::MultiStorey, S::Garage};

std::string settingWord(S s) {
    switch (s) {
        case S::CityLot:
            return "Town";
        case S::Park:
            return "Park";
        case S::Street:
            return "High Street";
        case S::Harbour:
            return "Harbour";
        case S::Night:
            return "Midnight";
        case S::Garage:
            return "Garage";
        case S::MultiStorey:
            return "Top Deck";
    }
    return "";
}

// The first serpentines are where sliders come in, on their second leg.
bool sliderCourse(int index) {
    return index >= 74 && index <= 81;
}

// The longest leg between the first and the last, where the middle of a route's trouble goes.
// A serpentine with a slider leaves its second leg to it: the car crosses a slider's sweep in
// short gaps, so the route there must run straight, not weave through gates or parked cars.
std::size_t middleLeg(const Draft& f, int index) {
    if (sliderCourse(index)) return 3;
    std::size_t best = 0;
    for (std::size_t leg = 1; leg + 2 < f.line.size(); ++leg)
        if (best == 0 || f.legLength(leg) > f.legLength(best)) best = leg;
    return best;
}

// The props, more and livelier later in the game: barriers and coins from the start, swing arms
// and walkers in the middle, sliders and nodders after them, throwers near the end. They draw
// on numbers of their own, so the rest of a course stays as it was drawn before it had props.
void placeProps(Draft& f, int index, std::uint64_t seed, int attempt) {
    Rng r(seed * 7777777ull + static_cast<std::uint64_t>(index) * 104729ull +
          static_cast<std::uint64_t>(attempt) * 31ull);
    auto within = [&](int lo, int hi) { return index >= lo && index <= hi; };
    using P = PropKind;
    if (index == 1 || index == 2) f.stopLine(0, 14.f);
    f.coins(index < 8 ? 2 : 3, r);
    const std::size_t legs = f.line.size() - 1;
    if (within(28, 35)) f.crossSomewhere(P::SwingArm, {0, 1}, r);
    if (within(36, 43)) f.crossSomewhere(P::Walker, {legs - 1}, r);
    if (within(44, 53)) f.crossSomewhere(P::Walker, {0, 1}, r);
    if (within(54, 63)) f.crossSomewhere(index % 2 ? P::Walker : P::SwingArm, {1, 2}, r);
    if (within(64, 73)) f.crossSomewhere(index % 2 ? P::Walker : P::SwingArm, {2, 3, 4, 5}, r);
    if (sliderCourse(index)) f.crossSomewhere(P::Slider, {1}, r);
    if (within(82, 88)) f.crossSomewhere(P::Nodder, {3, 5, 1}, r);
    if (within(89, 103)) {
        // Every kind by turns.
        const std::size_t busy = middleLeg(f, index);
        constexpr P kFinale[] = {P::SwingArm, P::Walker, P::Slider, P::Nodder};
        const P kind = kFinale[index % 4];
        for (std::size_t leg : {std::size_t{1}, std::size_t{2}, std::size_t{3}})
            if (leg != busy && f.crossSomewhere(kind, {leg}, r)) break;
        // Behind the start, so that its balls land on the way already driven.
        CourseProp t;
        t.kind = P::Thrower;
        const Vec2 back = f.line[0] - f.dir(0) * 30.f + rightOf(f.dir(0)) * r.uniform(-6.f, 6.f);
        t.pose = {back, headingOf(f.dir(0))};
        t.throwPoint = worldPoint(back + f.dir(0) * 1.2f, 2.5f);
        f.keepClear.push_back(back);
        f.l.props.push_back(t);
    }
    // Lights: a blinker by each barrier, a lamp that follows the car on night courses.
    for (const CourseStopLine& s : f.l.stopLines) {
        CourseProp b;
        b.kind = P::Blinker;
        const float a = s.pose.heading * kPi / 180.f;
        const Vec2 fwd{std::sin(a), std::cos(a)}, right = rightOf(fwd);
        b.pose = {s.pose.position - right * (s.width * 0.5f + 0.45f) - fwd * 0.6f, 0.f};
        f.l.props.push_back(b);
    }
    if (f.l.setting == S::Night || f.l.setting == S::Garage) {
        CourseProp light;
        light.kind = P::FollowLight;
        light.pose = {f.along(0, f.legLength(0) * 0.5f, -(f.width * 0.5f + 1.2f)), 0.f};
        f.l.props.push_back(light);
    }
}

// Draws course `index`, a little roomier on each further `attempt`.
// `reach` scales the route's legs after the first: below 1 for a layout whose Time level's clock
// is short.
Draft draw(int index, std::uint64_t seed, int attempt, float reach) {
    Draft f;
    f.rng = Rng(seed * 1000003ull + static_cast<std::uint64_t>(index) * 7919ull +
                static_cast<std::uint64_t>(attempt));
    Rng& rng = f.rng;
    const float room = 0.45f * static_cast<float>(attempt);
    const float t =
        static_cast<float>(index) / static_cast<float>(kCourseCount - 1);  // 0 … 1 over the game
    auto within = [&](int lo, int hi) { return index >= lo && index <= hi; };
    auto progress = [&](int lo, int hi) {
        return static_cast<float>(index - lo) / static_cast<float>(hi - lo);
    };

    S setting = kSettings[index % 7];
    const float bayW = 3.4f - 0.8f * t + room * 0.3f, bayL = 6.3f - 0.6f * t + room * 0.3f;
    const float side = rng.sign();  // which way the route turns
    Ending ending = Ending::Straight;
    std::string word;

    if (within(0, 5)) {  // wide and straight
        const float p = progress(0, 5);
        f.width = 14.f - 4.f * p;
        f.line = {{0.f, 0.f}, {0.f, 40.f + 12.f * p}};
        word = "Straight";
    } else if (within(6, 11)) {  // a jog to one side
        const float p = progress(6, 11);
        f.width = 10.5f - 2.f * p;
        const float jog = side * (5.f + 4.f * p);
        f.line = {{0.f, 0.f}, {0.f, 18.f}, {jog, 30.f}, {jog, 50.f}};
        word = "Jog";
    } else if (within(12, 19)) {  // one corner
        const float p = progress(12, 19);
        f.width = 9.5f - 2.f * p;
        f.line = {{0.f, 0.f}, {0.f, 26.f + 6.f * p}, {side * (24.f + 6.f * p), 26.f + 6.f * p}};
        if (index % 4 == 3) ending = Ending::Flanked;
        word = "Corner";
    } else if (within(20, 27)) {  // slalom
        const float p = progress(20, 27);
        f.width = 10.f - p;
        f.line = {{0.f, 0.f}, {0.f, 62.f + 10.f * p}};
        word = "Slalom";
    } else if (within(28, 35)) {  // a row of bays, all taken but one
        const float p = progress(28, 35);
        f.width = 8.5f - p;
        f.line = {{0.f, 0.f}, {0.f, 16.f}, {side * (36.f + 4.f * p), 16.f}};
        ending = Ending::Row;
        word = "Bays";
    } else if (within(36, 43)) {  // out of a dead end backwards
        const float p = progress(36, 43);
        f.reverseStart = true;
        if (index < 40) {
            f.width = 6.4f - 0.6f * p;
            f.line = {{0.f, 0.f}, {0.f, 30.f + 6.f * p}};
        } else {
            f.width = 7.6f - 0.6f * p;
            f.line = {{0.f, 0.f}, {0.f, 20.f}, {side * 24.f, 20.f}};
        }
        if (index % 2) ending = Ending::Flanked;
        word = "Reverse";
    } else if (within(44, 53)) {  // parallel parking
        const float p = progress(44, 53);
        f.width = 7.2f - 0.6f * p;
        if (index < 49)
            f.line = {{0.f, 0.f}, {0.f, 56.f}};
        else
            f.line = {{0.f, 0.f}, {0.f, 20.f}, {side * 52.f, 20.f}};
        ending = Ending::Parallel;
        setting = index % 3 == 0 ? S::Night : (index % 3 == 1 ? S::Street : S::CityLot);
        word = "Kerbside";
    } else if (within(54, 63)) {  // a garage's pillars
        const float p = progress(54, 63);
        f.width = 8.f - 0.8f * p;
        setting = index % 2 ? S::Garage : S::MultiStorey;
        const float a = rng.uniform(18.f, 26.f), b = side * rng.uniform(24.f, 32.f);
        f.line = {{0.f, 0.f}, {0.f, a}, {b, a}, {b, a + 36.f}};
        ending = Ending::Row;
        word = "Pillars";
    } else if (within(64, 73)) {  // zigzag through narrow lanes
        const float p = progress(64, 73);
        f.width = 7.2f - 0.8f * p;
        const float a = 18.f, b = side * 20.f;
        f.line = {{0.f, 0.f},     {0.f, a},       {b, a},      {b, 2.f * a},
                  {0.f, 2.f * a}, {0.f, 3.f * a}, {b, 3.f * a}};
        if (index % 3 == 0) ending = Ending::Flanked;
        word = "Zigzag";
    } else if (within(74, 88)) {  // long serpentine
        const float p = progress(74, 88);
        f.width = 7.8f - 0.8f * p;
        // An even number of turns, so that the bay lies at the far side from the spawn.
        const int turns = index >= 82 ? 4 : 2;
        const float leg = turns == 2 ? 40.f + 10.f * p : 28.f + 6.f * p,
                    pitch = f.width + 5.f + room;
        f.line = {{0.f, 0.f}, {0.f, 12.f}};
        float z = 12.f;
        for (int i = 0; i <= turns; ++i) {
            const float x = i % 2 == 0 ? side * leg : 0.f;
            f.line.push_back({x, z});
            if (i < turns) f.line.push_back({x, z += pitch});
        }
        ending =
            index % 3 == 0 ? Ending::Straight : (index % 3 == 1 ? Ending::Row : Ending::Flanked);
        word = "Serpentine";
    } else {  // the finale: long routes that ask for everything
        const float p = progress(89, 103);
        f.width = 7.4f - 0.6f * p;
        const float a = 26.f + 6.f * p, b = side * rng.uniform(22.f, 32.f),
                    c = b + side * rng.uniform(22.f, 32.f);
        const float z1 = a + rng.uniform(-4.f, 4.f), z2 = z1 + a + rng.uniform(-4.f, 4.f);
        f.line = {{0.f, 0.f}, {0.f, z1}, {b, z1}, {b, z2}, {c, z2}, {c, z2 + a}};
        ending =
            index % 3 == 0 ? Ending::Row : (index % 3 == 1 ? Ending::Parallel : Ending::Straight);
        word = "Grand Tour";
    }
    // The first leg keeps its length: the spawn and a stop line need its room.
    for (std::size_t i = 2; i < f.line.size(); ++i)
        f.line[i] = f.line[1] + (f.line[i] - f.line[1]) * reach;
    f.width += room;
    if (ending == Ending::Flanked) f.width = std::max(f.width, bayW + 5.f);
    f.l.setting = setting;
    f.edge = boundaryFor(setting, index);
    const std::size_t last = f.line.size() - 2;
    const float lastLen = f.legLength(last);
    const float h = f.width * 0.5f;

    // What stands in the lanes, more of it later in the game.
    if (within(3, 5)) f.islands(0, 18.f, 30.f, 12.f);
    if (within(20, 27)) {
        const float p = progress(20, 27);
        const K kind = index % 3 == 0 ? K::Cone : (index % 3 == 1 ? K::Barrier : K::Planter);
        f.gates(0, 14.f, f.legLength(0) - 16.f, 15.5f - 2.f * p, 5.2f - 1.2f * p + room, kind,
                side);
    }
    if (within(16, 19) || within(44, 53) ||
        (within(64, 103) && index % 2 == 0 && f.legLength(0) >= 24.f))
        f.stopLine(0, 12.f);
    if (within(54, 63)) {
        f.pillarsAlong(1, -side, 6.f, f.legLength(1) - 6.f, 8.f);
        f.pillarsAlong(0, side, 8.f, f.legLength(0) - 6.f, 9.f);
    }
    if (within(74, 103)) {
        const std::size_t leg = middleLeg(f, index);
        const float len = f.legLength(leg);
        if (leg > 0 && len > 26.f && index % 2)
            f.gates(leg, 10.f, len - 10.f, 14.f, 4.4f - 0.6f * t + room,
                    index % 4 == 1 ? K::Barrier : K::Cone, side);
        else if (leg > 0 && len > 26.f)
            f.sideCars(leg, -side, 8.f, len - 8.f);
    }

    // The bay.
    switch (ending) {
        case Ending::Straight:
            f.placeBayAtEnd(bayW, bayL);
            break;
        case Ending::Flanked:
            f.placeBayAtEnd(std::max(2.9f, bayW), bayL);
            f.flankBay();
            break;
        case Ending::Row: {
            const float bw = 3.3f - 0.4f * t + room * 0.2f;
            const float from = h + 2.f;
            const int count = std::max(5, static_cast<int>((lastLen - from - 9.f) / bw));
            int target = count / 2 + rng.below(3) - 1;
            float start = from;
            if (within(74, 88)) {
                // The autopilot keeps near the spawn and the bay: the bay goes to the far end
                // of the lot, so that the whole route lies between them.
                if (std::abs(f.line.back().x) > 1.f) {
                    start = lastLen - 6.f - bw * static_cast<float>(count);
                    target = count - 2;
                } else {
                    target = rng.below(2);
                }
            }
            f.bayRow(f.openSide(last, h + 7.f, index % 2 ? side : -side), start, count, bw, target,
                     within(54, 63));
            break;
        }
        case Ending::Parallel:
            f.kerbside(f.openSide(last, h + 3.5f, 1.f), h + 2.f, lastLen - 9.f,
                       10.4f - 1.6f * t + room);
            break;
    }
    f.placeSpawn();
    // After the spawn and the bay, which they keep away from; before the walls, which open for
    // the sliders.
    placeProps(f, index, seed, attempt);
    f.buildCorridor();
    f.centre();
    decorate(f);
    f.l.name = settingWord(setting) + " " + word;
    return f;
}
}  // namespace

// Seconds the car takes through each moving prop's sweep at the speed the autopilot's follower
// plans there; a prop that moves fast wants the route past it straight and quick.
bool tooSlowPast(const CourseLayout& l, const vehicle::PlanResult& route, std::size_t& slow,
                 float& slowSeconds) {
    const vehicle::CarShape car = largestCarShape();
    vehicle::PathFollower follower(car);
    follower.setPath(route.points);
    const std::vector<float> speeds = follower.plannedSpeeds(route.points);
    bool reversing = false;
    auto secondsIn = [&](const std::vector<GroundBox>& boxes) {
        std::vector<vehicle::Obstacle> sweep;
        for (const GroundBox& b : boxes)
            sweep.push_back({b.centre, b.halfExtents, b.heading * kPi / 180.f});
        float seconds = 0.f;
        reversing = false;
        for (std::size_t i = 1; i < route.points.size(); ++i) {
            const auto& q = route.points[i];
            if (!vehicle::poseCollides(car, {q.position, q.heading}, sweep, kHazardClearance))
                continue;
            const float ds = glm::length(q.position - route.points[i - 1].position);
            seconds += ds / std::max(0.3f, speeds[i]);
            reversing = reversing || q.reverse;
        }
        return seconds;
    };
    for (std::size_t k = 0; k < l.props.size(); ++k) {
        const CourseProp& p = l.props[k];
        if (!propMoves(p.kind) || p.kind == PropKind::Thrower) continue;
        if (p.kind == PropKind::Nodder) {
            // Tipped past 45°, for 5 s of its 14, a nodder's arm is lower than a car's roof for
            // a roof's height out from its foot: a route through there waits for it upright.
            CourseProp low = p;
            low.length = (kRoof - kNodderPivot) * std::tan(45.f * kPi / 180.f);
            if (const float s = secondsIn(propSweep(low)); s > 0.3f) {
                slow = k;
                slowSeconds = s;
                return true;
            }
        }
        const float seconds = secondsIn(propSweep(p));
        // The gaps each leaves: a slider's last (range - 6) / 10 s, less the 0.9 s a car that
        // waited for it takes to gather speed and clear it with the autopilot's margins. A nodder
        // tipped 70° at 10°/s reaches into a car's height past its foot's first metres only
        // beyond 55°, under 3 s of every 14. The car backs out slower than it counts on.
        float limit = p.kind == PropKind::Slider   ? (p.range - 6.f) / 10.f - 0.9f
                      : p.kind == PropKind::Nodder ? 4.f
                                                   : 3.8f;
        if (reversing) limit *= 0.6f;
        if (seconds > limit) {
            slow = k;
            slowSeconds = seconds;
            return true;
        }
    }
    return false;
}

// Seconds of the level's clock the autopilot takes along `route`: the lever's sweep before it
// sets off, then its follower's planned speeds, gathered again from each stop, with a pause at
// every change of gear. Waits for moving props are not counted.
float driveSeconds(const vehicle::PlanResult& route) {
    constexpr float kSetOff = 2.7f;  // from the end of the clock's hold to the car moving
    constexpr float kAccel = 1.8f;   // m/s^2 the car gathers speed at
    const vehicle::FollowerTuning tuning;
    vehicle::PathFollower follower(largestCarShape(), tuning);
    follower.setPath(route.points);
    const std::vector<float> speeds = follower.plannedSpeeds(route.points);
    float seconds = kSetOff, v = 0.f;
    for (std::size_t i = 1; i < route.points.size(); ++i) {
        const auto& a = route.points[i - 1];
        const auto& b = route.points[i];
        if (a.reverse != b.reverse) {
            seconds += tuning.gearChangePause;
            v = 0.f;
            continue;
        }
        const float ds = glm::length(b.position - a.position);
        const float next =
            std::min(std::max(0.3f, speeds[i]), std::sqrt(v * v + 2.f * kAccel * ds));
        seconds += ds / std::max(0.3f, 0.5f * (v + next));
        v = next;
    }
    return seconds;
}

// The drive the clock of the Time level that plays layout `index` leaves room for: its fair
// share, less the estimate's error (it leaves out the fine moves of a parallel park, which take
// up to a third longer than it counts).
float timeBudget(int index) {
    constexpr float kEstimateError = 1.4f;
    for (int level = 1; level <= kCourseCount; ++level)
        if (GameManager::layoutIndex(3, level, kCourseCount) == index)
            return kFairClockShare * GameManager::timeModeClock(level) / kEstimateError;
    return std::numeric_limits<float>::infinity();
}

// Every course's name as a full run writes them: its setting and shape, numbered from the
// second of a kind on, in course order. A name depends on its course's index alone, so the
// names of all are worked out first: --only N then names course N as the full run does.
std::vector<std::string> courseNames(std::uint64_t seed) {
    std::vector<std::string> out;
    std::set<std::string> taken;
    for (int index = 0; index < kCourseCount; ++index) {
        const std::string base = draw(index, seed, 0, 1.f).l.name;
        std::string name = base;
        for (int n = 2; taken.count(name); ++n) name = fmt::format("{} {}", base, n);
        taken.insert(name);
        out.push_back(name);
    }
    return out;
}

int main(int argc, char** argv) {
    std::filesystem::path out = std::filesystem::path(LUMI_ASSET_DIR) / "courses";
    std::uint64_t seed = 20261223;
    std::optional<int> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--only" && i + 1 < argc) {
            only = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: course_gen [--out DIR] [--seed N] [--only INDEX]\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::vector<std::string> names = courseNames(seed);
    int failed = 0;
    for (int index = 0; index < kCourseCount; ++index) {
        if (only && *only != index) continue;
        bool done = false;
        float reach = 1.f;
        for (int attempt = 0; attempt < 8 && !done; ++attempt) {
            Draft f = draw(index, seed, attempt, reach);
            const bool routed = placeStars(f, index % 3 == 1);
            CourseCheck check = checkCourse(f.l);
            std::size_t slow = 0;
            float slowSeconds = 0.f;
            while (routed && check.ok() && tooSlowPast(f.l, check.route, slow, slowSeconds)) {
                // Late attempts give up on the prop rather than on the course.
                if (attempt < 5) {
                    check.problems.push_back(
                        fmt::format("the route is slow past prop {} ({:.1f} s in its sweep)", slow,
                                    slowSeconds));
                    break;
                }
                f.l.props.erase(f.l.props.begin() + static_cast<std::ptrdiff_t>(slow));
                check = checkCourse(f.l);
            }
            if (routed && check.ok() && driveSeconds(check.route) > timeBudget(index)) {
                check.problems.push_back(
                    fmt::format("the drive takes about {:.0f} s, more than its Time level allows",
                                driveSeconds(check.route)));
                reach *= 0.8f;
            }
            if (!routed || !check.ok()) {
                std::printf("  course %3d attempt %d: %s\n", index, attempt,
                            routed ? check.problems.front().c_str() : "no route");
                // The last try is kept, to look at.
                if (attempt == 7) {
                    const auto kept = std::filesystem::temp_directory_path() /
                                      (courseFileName(index) + ".rejected");
                    if (saveCourseFile(kept, f.l, index))
                        std::printf("  kept as %s\n", kept.string().c_str());
                }
                continue;
            }
            f.l.name = names[static_cast<std::size_t>(index)];
            std::string why;
            if (!saveCourseFile(out / courseFileName(index), f.l, index, &why)) {
                std::fprintf(stderr, "%s\n", why.c_str());
                return 1;
            }
            std::printf(
                "course %3d %-26s %4.0f x %-4.0f m  %3zu obstacles  route %zu points  ~%.1f s%s\n",
                index, f.l.name.c_str(), f.l.groundSize.x, f.l.groundSize.y, f.l.obstacles.size(),
                check.route.points.size(), driveSeconds(check.route),
                attempt ? fmt::format("  (attempt {})", attempt).c_str() : "");
            done = true;
        }
        if (!done) {
            std::fprintf(stderr, "course %d: no attempt passed the checks\n", index);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
