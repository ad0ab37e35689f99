// The courses made in code until the course files arrive: a handful, from a straight lane
// to a covered car park.
#include <cmath>

#include "scenes/course.hpp"

namespace lumi {
namespace {

using K = ObstacleKind;
using D = DecorationKind;

// The braces fill CourseObstacle by position, not by name, so a change to the order of its fields
// has to be matched here. A size left at zero stays zero in the layout and stands for the kind's
// usual size.
CourseObstacle obstacle(K kind, Vec2 at, float heading = 0.f, Vec3 size = Vec3(0.f),
                        int variant = 0) {
    return {kind, {at, heading}, size, variant};
}

// Mirrors obstacle() for CourseDecoration and depends on that struct's field order in the same
// way.
CourseDecoration decor(D kind, Vec2 at, float heading = 0.f, Vec3 size = Vec3(0.f),
                       int variant = 0) {
    return {kind, {at, heading}, size, variant};
}

// Fence (or wall) segments just inside the paved area's edge.
void enclose(CourseLayout& l, K kind = K::Fence) {
    // Reads groundSize, so a course must set it before calling enclose(). The 0.3 m inset exceeds
    // half the thickness of either kind (0.2 m for a wall), which keeps the ring on the paving.
    const Vec2 h = l.groundSize * 0.5f - Vec2(0.3f);
    const float height = kind == K::Wall ? 2.4f : 1.2f;
    const float thick = kind == K::Wall ? 0.4f : 0.12f;
    auto run = [&](Vec2 from, Vec2 to) {
        const Vec2 d = to - from;
        const float length = glm::length(d);
        // Splits a side into equal segments of at most 6 m: a 25.4 m side gives ceil(4.23) = 5
        // pieces of 5.08 m. The minimum of 1 keeps the divisions by n valid.
        const int n = std::max(1, static_cast<int>(std::ceil(length / 6.f)));
        // This angle grows from +x towards +z, while a heading turns the other way, hence the
        // minus sign where it is used. A side running along +z gives 90 here and a heading of -90,
        // which lays the segment's width along +z.
        const float heading = glm::degrees(std::atan2(d.y, d.x));  // the segment's x runs along d
        for (int i = 0; i < n; ++i) {
            const Vec2 c = from + d * ((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
            l.obstacles.push_back(
                obstacle(kind, c, -heading, {length / static_cast<float>(n), height, thick}));
        }
    };
    // The four runs share their corner points, so the ring closes with no gap.
    run({-h.x, -h.y}, {h.x, -h.y});
    run({-h.x, h.y}, {h.x, h.y});
    run({-h.x, -h.y}, {-h.x, h.y});
    run({h.x, -h.y}, {h.x, h.y});
}

// Objects of one kind every `step` metres from `from` to `to`.
void row(CourseLayout& l, K kind, Vec2 from, Vec2 to, float step, float heading = 0.f,
         Vec3 size = Vec3(0.f)) {
    // The step sets the number of gaps, and the objects are then spread evenly so that the last
    // one lands on `to`: 10 m at a step of 4 gives 2 gaps of 5 m and 3 objects. The step must not
    // be zero.
    const Vec2 d = to - from;
    // The small addend stops a rounding error from losing the last object when the length is an
    // exact multiple of the step.
    const int n = std::max(0, static_cast<int>(std::floor(glm::length(d) / step + 1e-3f)));
    // Runs to n inclusive, so 40 m at a step of 5 places 9 objects. With n at 0 a single object
    // stands at `from`, and the test avoids dividing zero by zero.
    for (int i = 0; i <= n; ++i)
        l.obstacles.push_back(obstacle(
            kind, from + (n ? d * (static_cast<float>(i) / static_cast<float>(n)) : Vec2(0.f)),
            heading, size));
}

// Unlike row(), this takes a count and not a spacing. Both ends are filled, a single item goes to
// the middle, and a count of 0 adds nothing. The index doubles as the variant, so neighbours
// differ.
void decorRow(CourseLayout& l, D kind, Vec2 from, Vec2 to, int count, float heading = 0.f,
              Vec3 size = Vec3(0.f)) {
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.5f;
        l.decorations.push_back(decor(kind, from + (to - from) * t, heading, size, i));
    }
}

CourseLayout firstDrive() {
    CourseLayout l;
    l.name = "First Drive";
    l.setting = CourseSetting::CityLot;
    l.groundSize = {26.f, 70.f};
    l.spawn = {{0.f, -28.f}, 0.f};
    l.bay = {{0.f, 27.f}, 0.f};
    row(l, K::Cone, {-5.5f, -20.f}, {-5.5f, 20.f}, 5.f);
    row(l, K::Cone, {5.5f, -20.f}, {5.5f, 20.f}, 5.f);
    // The bay ends at z = 27 + 3 = 30, so the planters stand 2 m past it, to either side of its
    // axis.
    l.obstacles.push_back(obstacle(K::Planter, {-4.f, 32.f}));
    l.obstacles.push_back(obstacle(K::Planter, {4.f, 32.f}));
    l.stars = {Vec3(0.f, 0.f, -15.f), Vec3(0.f, 0.f, 0.f), Vec3(0.f, 0.f, 14.f)};
    enclose(l);
    decorRow(l, D::LampPost, {-14.f, -30.f}, {-14.f, 30.f}, 5, 90.f);
    decorRow(l, D::LampPost, {14.f, -30.f}, {14.f, 30.f}, 5, -90.f);
    decorRow(l, D::Tree, {-19.f, -32.f}, {-19.f, 32.f}, 7);
    decorRow(l, D::Tree, {19.f, -32.f}, {19.f, 32.f}, 7);
    decorRow(l, D::Building, {-24.f, 52.f}, {24.f, 52.f}, 3);
    return l;
}

CourseLayout roundTheCorner() {
    CourseLayout l;
    l.name = "Round the Corner";
    l.setting = CourseSetting::Park;
    l.groundSize = {50.f, 70.f};
    l.spawn = {{-16.f, -27.f}, 0.f};
    l.bay = {{18.f, 26.f}, 90.f};
    // The inner block the lane bends round: a low wall with planters at its corners.
    row(l, K::Wall, {-8.f, -31.f}, {-8.f, 11.f}, 6.f, 90.f, {6.f, 1.f, 0.5f});
    // Each piece is as wide as the step, so the pieces join. The first wall covers z -34 to 14 and
    // this one x -8 to 22, so they meet at (-8, 14), under the first planter.
    row(l, K::Wall, {-5.f, 14.f}, {19.f, 14.f}, 6.f, 0.f, {6.f, 1.f, 0.5f});
    l.obstacles.push_back(obstacle(K::Planter, {-8.f, 14.f}, 0.f, {2.f, 0.8f, 2.f}));
    l.obstacles.push_back(obstacle(K::Planter, {23.f, 14.f}));
    l.obstacles.push_back(obstacle(K::Cone, {-21.f, 31.f}));
    l.obstacles.push_back(obstacle(K::Cone, {22.5f, 30.f}));
    l.obstacles.push_back(obstacle(K::Cone, {22.5f, 22.f}));
    l.stars = {Vec3(-16.f, 0.f, -10.f), Vec3(-14.f, 0.f, 22.f), Vec3(6.f, 0.f, 25.f)};
    enclose(l);
    // Four columns by two rows inside the inner block: i % 4 picks x and the integer division i /
    // 4 picks z, so i = 5 stands at (7, -8). Every third item, from i = 0, is a bush.
    for (int i = 0; i < 8; ++i)
        l.decorations.push_back(
            decor(i % 3 ? D::Tree : D::Bush,
                  {2.f + static_cast<float>(i % 4) * 5.f, -24.f + static_cast<float>(i / 4) * 16.f},
                  0.f, Vec3(0.f), i));
    l.decorations.push_back(decor(D::Bench, {4.f, 4.f}, 180.f));
    decorRow(l, D::Tree, {-31.f, -34.f}, {-31.f, 34.f}, 6);
    decorRow(l, D::Tree, {-20.f, 42.f}, {24.f, 42.f}, 5);
    return l;
}

CourseLayout betweenTheLines() {
    CourseLayout l;
    l.name = "Between the Lines";
    l.setting = CourseSetting::CityLot;
    l.groundSize = {40.f, 60.f};
    l.spawn = {{0.f, -22.f}, 0.f};
    l.bay = {{0.f, 22.f}, 0.f};
    // Spacing of the parked row, slightly more than the bay's 3.4 m width. Counting from 1 leaves
    // the slot at x = 0 free for the bay, with cars centred 3.7, 7.4 and 11.1 m to each side.
    const float pitch = 3.7f;
    for (int i = 1; i <= 3; ++i) {
        l.obstacles.push_back(
            obstacle(K::ParkedCar, {-pitch * static_cast<float>(i), 22.f}, 0.f, Vec3(0.f), i));
        l.obstacles.push_back(
            obstacle(K::ParkedCar, {pitch * static_cast<float>(i), 22.f}, 180.f, Vec3(0.f), i + 3));
    }
    row(l, K::Kerb, {-12.f, 26.6f}, {12.f, 26.6f}, 4.f, 0.f, {4.f, 0.18f, 0.35f});
    l.obstacles.push_back(obstacle(K::Barrier, {-13.f, 0.f}));
    l.obstacles.push_back(obstacle(K::Barrier, {13.f, 0.f}));
    l.obstacles.push_back(obstacle(K::Cone, {-8.f, 8.f}));
    l.obstacles.push_back(obstacle(K::Cone, {8.f, 8.f}));
    l.stars = {Vec3(0.f, 0.f, -10.f), Vec3(-3.f, 0.f, 2.f), Vec3(0.f, 0.f, 12.f)};
    enclose(l);
    decorRow(l, D::Building, {-26.f, 44.f}, {26.f, 44.f}, 3);
    decorRow(l, D::Tree, {-24.f, -26.f}, {-24.f, 26.f}, 5);
    decorRow(l, D::LampPost, {22.f, -24.f}, {22.f, 24.f}, 4, -90.f);
    return l;
}

CourseLayout harbourSlalom() {
    CourseLayout l;
    l.name = "Harbour Slalom";
    l.setting = CourseSetting::Harbour;
    l.groundSize = {40.f, 84.f};
    l.spawn = {{0.f, -36.f}, 0.f};
    l.bay = {{0.f, 36.f}, 0.f};
    // The quay's lane between two fences; containers stand beyond them.
    row(l, K::Fence, {-12.f, -39.f}, {-12.f, 39.f}, 6.f, 90.f);
    row(l, K::Fence, {12.f, -39.f}, {12.f, 39.f}, 6.f, 90.f);
    // Three gates, each open on the other side.
    row(l, K::Barrier, {-11.f, -20.f}, {-3.f, -20.f}, 2.f);
    // Closes the right side where the gates before and after close the left. The stars at x = 6,
    // -6 and 6 sit in the openings and draw the car from side to side.
    row(l, K::Barrier, {3.f, -2.f}, {11.f, -2.f}, 2.f);
    row(l, K::Barrier, {-11.f, 16.f}, {-3.f, 16.f}, 2.f);
    l.obstacles.push_back(obstacle(K::Cone, {-2.f, -20.f}));
    l.obstacles.push_back(obstacle(K::Cone, {2.f, -2.f}));
    l.obstacles.push_back(obstacle(K::Cone, {-2.f, 16.f}));
    l.stars = {Vec3(6.f, 0.f, -20.f), Vec3(-6.f, 0.f, -2.f), Vec3(6.f, 0.f, 16.f)};
    enclose(l);
    // The left-hand containers are shifted by 5 m and one variant, so the two sides don't mirror
    // each other.
    for (int i = 0; i < 6; ++i) {
        const float z = -34.f + static_cast<float>(i) * 13.f;
        l.decorations.push_back(decor(D::Container, {16.f, z}, 0.f, Vec3(0.f), i));
        l.decorations.push_back(decor(D::Container, {-16.f, z + 5.f}, 0.f, Vec3(0.f), i + 1));
    }
    decorRow(l, D::LampPost, {-13.5f, -30.f}, {-13.5f, 30.f}, 4, 90.f);
    return l;
}

CourseLayout barrierGate() {
    CourseLayout l;
    l.name = "Barrier Gate";
    l.setting = CourseSetting::CityLot;
    l.groundSize = {30.f, 80.f};
    l.spawn = {{0.f, -34.f}, 0.f};
    l.bay = {{0.f, 32.f}, 0.f};
    // The gate: walls channel the lane through the barrier.
    l.stopLines.push_back({{{0.f, -6.f}, 0.f}, 7.f});
    // Pieces centred at z -3, 3 and 9 cover -6 to 12. The walls thus start level with the stop
    // line and reach past the arm, which closes the lane at -6 + 5.5 = -0.5.
    row(l, K::Wall, {-5.5f, -3.f}, {-5.5f, 9.f}, 6.f, 90.f, {6.f, 1.6f, 0.4f});
    row(l, K::Wall, {5.5f, -3.f}, {5.5f, 9.f}, 6.f, 90.f, {6.f, 1.6f, 0.4f});
    row(l, K::Kerb, {-5.5f, -20.f}, {-5.5f, -10.f}, 5.f, 90.f, {5.f, 0.18f, 0.35f});
    row(l, K::Kerb, {5.5f, -20.f}, {5.5f, -10.f}, 5.f, 90.f, {5.f, 0.18f, 0.35f});
    // The step equals the whole length, so this places just two cones, at x = -4 and 4.
    row(l, K::Cone, {-4.f, 18.f}, {4.f, 18.f}, 8.f);
    l.stars = {Vec3(0.f, 0.f, -20.f), Vec3(0.f, 0.f, 4.f), Vec3(0.f, 0.f, 22.f)};
    enclose(l);
    l.decorations.push_back(decor(D::Building, {-10.f, 3.f}, 90.f, {4.f, 3.2f, 3.f}, 3));
    decorRow(l, D::Tree, {-20.f, -36.f}, {-20.f, 36.f}, 7);
    decorRow(l, D::Tree, {20.f, -36.f}, {20.f, 36.f}, 7);
    decorRow(l, D::Building, {-20.f, 56.f}, {20.f, 56.f}, 2);
    return l;
}

CourseLayout pillarGarage() {
    CourseLayout l;
    l.name = "Pillar Garage";
    l.setting = CourseSetting::Garage;
    l.groundSize = {44.f, 64.f};
    l.spawn = {{0.f, -26.f}, 0.f};
    // The parked cars on this side stand 3.6 m apart, and the one value missing from their list, z
    // = 4, is this bay. Moving the bay means changing that list too. Their variants are z cut
    // towards zero, so some are negative.
    l.bay = {{15.f, 4.f}, 90.f};
    for (float z : {-14.f, -2.f, 10.f, 22.f})
        for (float x : {-8.f, 8.f}) l.obstacles.push_back(obstacle(K::Pillar, {x, z}));
    // The bays along the far wall, all taken but one.
    for (float z : {-6.8f, -3.2f, 0.4f, 7.6f, 11.2f, 14.8f})
        l.obstacles.push_back(
            obstacle(K::ParkedCar, {15.f, z}, 90.f, Vec3(0.f), static_cast<int>(z)));
    for (float z : {-6.f, 6.f})
        l.obstacles.push_back(
            obstacle(K::ParkedCar, {-15.f, z}, -90.f, Vec3(0.f), static_cast<int>(z) + 3));
    // Seven joined pieces cover z -10 to 18, behind the whole row of slots and 1.4 m past the
    // bay's end at x = 18.
    row(l, K::Kerb, {19.4f, -8.f}, {19.4f, 16.f}, 4.f, 90.f, {4.f, 0.18f, 0.35f});
    l.stars = {Vec3(0.f, 0.f, -12.f), Vec3(0.f, 0.f, 2.f), Vec3(10.f, 0.f, 4.f)};
    enclose(l, K::Wall);
    return l;
}

}  // namespace

const std::vector<CourseLayout>& builtinCourses() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid between calls. The order here is the layout order, and inserting a course shifts
    // the index of those after it.
    static const std::vector<CourseLayout> all{firstDrive(),    roundTheCorner(), betweenTheLines(),
                                               harbourSlalom(), barrierGate(),    pillarGarage()};
    return all;
}

}  // namespace lumi
