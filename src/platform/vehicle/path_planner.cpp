/*
 * Plans a drivable path for a car between two poses inside a rectangle of box obstacles. planPath
 * checks the request, lowers the clearance where the start or goal is tight, and builds one
 * collision world. Two hybrid A* searches, one from each end, then take turns until one joins its
 * target with a Reeds-Shepp curve or comes within the goal tolerance. The samples found are split
 * into runs of one gear, smoothed, and written out as path points. Requests and results use
 * body-centre poses, while search and smoothing work on the rear axle, so rearOf and bodyOf mark
 * the border between the two. Both searches hold references to the request and the world, which
 * must outlive them.
 */
#include "platform/vehicle/path_planner.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <queue>
#include <utility>

#include <glm/geometric.hpp>

namespace lumi::vehicle {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.f * kPi;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kSampleStep = 0.25f;  // spacing of the returned path points
// Paths turn no tighter than this share of full lock, leaving the follower steering in hand to
// catch up when the real wheels lag.
constexpr float kPlanSteer = 0.9f;

// Moves a pose along an arc of signed curvature (1/m; positive turns towards sideOf) by a signed
// arc length (negative reverses); sinH and cosH are those of p.heading.
Pose2 advance(const Pose2& p, float sinH, float cosH, float curvature, float ds) {
    // h1 stays unwrapped for the mean below. Just across pi, a wrapped h1 would be near -pi, and
    // its mean with p.heading would be near 0, facing the opposite way.
    const float h1 = p.heading + curvature * ds;
    Pose2 out;
    out.heading = wrapAngle(h1);
    // For a tiny turn the arc formula subtracts nearly equal cosines and divides by a curvature
    // near or at zero. The straight chord at the mean heading avoids both.
    if (std::fabs(curvature * ds) < 1e-5f) {
        out.position = p.position + forwardOf(0.5f * (p.heading + h1)) * ds;
    } else {
        // This is the integral of (sin h, cos h) along the arc. From heading 0 with curvature 0.2
        // and ds 5, h1 is 1 and the move is (1 - 0.540, 0.841) / 0.2 = (2.30, 4.21).
        out.position = p.position + glm::vec2(cosH - std::cos(h1), std::sin(h1) - sinH) / curvature;
    }
    return out;
}

// Radius of the tightest circle the planner uses, from wheelbase / tan(steer). With a wheelbase of
// 2.6 and maxSteer of 0.6 it is 2.6 / tan(0.54) = 4.34 m, against 3.80 m at full lock from
// turningRadius.
float planRadius(const CarShape& car) {
    return car.wheelbase / std::tan(kPlanSteer * car.maxSteer);
}

// The rear axle is the point that moves along the car's heading when the tyres do not slip, so a
// fixed steer draws a circle there. The heading is shared because the body is rigid.
Pose2 rearOf(const CarShape& car, const Pose2& body) {
    return {body.position - forwardOf(body.heading) * car.rearAxleToCentre, body.heading};
}
// Inverse of rearOf; both must use the same offset, or poses would drift between the search and
// the caller's frame.
Pose2 bodyOf(const CarShape& car, const Pose2& rear) {
    return {rear.position + forwardOf(rear.heading) * car.rearAxleToCentre, rear.heading};
}

// ---------------------------------------------------------------------------------------------
// Oriented boxes and the separating-axis test.

struct Box {
    // The second component of each 2D vector is world z, so c.y from a position lands in cz.
    float cx, cz;  // centre
    float fx, fz;  // forward unit axis; the side axis is (fz, -fx)
    float hs, hf;  // half extents across and along the forward axis
    float radius;  // bounding circle
};

// half.x runs across the heading and half.y along it. Extents are made positive because a negative
// one would shrink the projected sizes in boxesOverlap and miss hits.
Box makeBox(glm::vec2 c, glm::vec2 half, float heading) {
    const float hs = std::fabs(half.x), hf = std::fabs(half.y);
    return {c.x, c.y, std::sin(heading), std::cos(heading), hs, hf, std::sqrt(hs * hs + hf * hf)};
}

// The clearance is added on all four sides, so the inflated box keeps its right angles and its
// corners lie further out than the clearance itself.
Box carBox(const CarShape& car, const Pose2& body, float clearance) {
    return makeBox(body.position, {0.5f * car.width + clearance, 0.5f * car.length + clearance},
                   body.heading);
}

// Tests bounding circles first, then projects both boxes on the face normals of each. Boxes that
// just touch count as overlapping, since separation needs a strictly larger distance.
bool boxesOverlap(const Box& a, const Box& b) {
    const float dx = b.cx - a.cx, dz = b.cz - a.cz;
    const float rr = a.radius + b.radius;
    // Squared distances spare a square root, and this rejects far pairs before any projection is
    // worked out.
    if (dx * dx + dz * dz > rr * rr) return false;
    const auto separated = [&](float ax, float az) {
        const float d = std::fabs(dx * ax + dz * az);
        // Half the length of the box's shadow on the axis. On the box's own forward axis it
        // reduces to hf. Two parallel boxes of half width 0.9 lying 2.0 apart sideways are
        // separated, as 2.0 > 0.9 + 0.9.
        const float ra =
            a.hf * std::fabs(a.fx * ax + a.fz * az) + a.hs * std::fabs(a.fz * ax - a.fx * az);
        const float rb =
            b.hf * std::fabs(b.fx * ax + b.fz * az) + b.hs * std::fabs(b.fz * ax - b.fx * az);
        return d > ra + rb;
    };
    // For two rectangles these four directions are enough: if none of them separates the boxes, no
    // other direction can.
    return !(separated(a.fx, a.fz) || separated(a.fz, -a.fx) || separated(b.fx, b.fz) ||
             separated(b.fz, -b.fx));
}

// Measures the point in the box's own axes and keeps what sticks out beyond each half extent, so
// any point inside gives 0. With half extents of 1, a point 4 ahead and 5 across has overshoots of
// 3 and 4, distance 5.
float pointBoxDistance(float px, float pz, const Box& b) {
    const float dx = px - b.cx, dz = pz - b.cz;
    const float ef = std::max(0.f, std::fabs(dx * b.fx + dz * b.fz) - b.hf);
    const float es = std::max(0.f, std::fabs(dx * b.fz - dz * b.fx) - b.hs);
    return std::sqrt(ef * ef + es * es);
}

// Four corners suffice because the bounds are a convex rectangle. The bare car size is used, so
// the clearance to obstacles is not asked for at the edge of the lot; touching the edge is
// allowed.
bool footprintInside(const CarShape& car, const Pose2& body, glm::vec2 lo, glm::vec2 hi) {
    const glm::vec2 p = body.position;
    const glm::vec2 f = forwardOf(body.heading) * (0.5f * car.length);
    const glm::vec2 s = sideOf(body.heading) * (0.5f * car.width);
    for (const glm::vec2 corner : {p + f + s, p + f - s, p - f + s, p - f - s}) {
        if (corner.x < lo.x || corner.x > hi.x || corner.y < lo.y || corner.y > hi.y) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reeds-Shepp curves in the unit-radius frame of the start pose: x forward, y towards the side a
// positive curvature turns to, phi the heading change. Segment lengths are signed (negative
// reverses); the formulas follow Reeds and Shepp's 1990 paper, with its time-flip, reflection and
// backwards symmetries covering all 48 words.

namespace rs {

// Left is the side of positive curvature, as curvatureOf shows. None fills the unused tail of a
// word with fewer than five segments and ends the loops over it.
enum class Turn : std::uint8_t { Left, Straight, Right, None };
constexpr Turn L = Turn::Left, S = Turn::Straight, R = Turn::Right, N = Turn::None;
constexpr double kHalfPi = 1.57079632679489661923;
// Slack for rounding: a segment that should be exactly 0 may come out as a tiny number of the
// wrong sign and must not discard the word.
constexpr double kZero = 1e-9;

// The row number is the type passed to Words::add, so the order here is tied to the calls in csc
// to ccscc. Each odd row is the left-right mirror of the row before it, and rows 6, 7, 10 and 11
// are rows 4, 5, 8 and 9 read backwards.
constexpr Turn kWords[18][5] = {{L, R, L, N, N}, {R, L, R, N, N}, {L, R, L, R, N}, {R, L, R, L, N},
                                {L, R, S, L, N}, {R, L, S, R, N}, {L, S, R, L, N}, {R, S, L, R, N},
                                {L, R, S, R, N}, {R, L, S, L, N}, {R, S, R, L, N}, {L, S, L, R, N},
                                {L, S, R, N, N}, {R, S, L, N, N}, {L, S, L, N, N}, {R, S, R, N, N},
                                {L, R, S, L, R}, {R, L, S, R, L}};

// turns points at a row of the constant table, so words can be copied freely. total sums absolute
// lengths and knows nothing of gear changes; wordCost adds those for the search.
struct Word {
    const Turn* turns = nullptr;
    std::array<double, 5> len{};
    double total = 0.0;
};

// A fixed buffer, so filling it allocates nothing. add does not check for room: the five families
// below add at most 8 + 8 + 8 + 16 + 4 = 44 words, which fits.
struct Words {
    std::array<Word, 48> items;
    int count = 0;
    void add(int type, double a, double b, double c, double d = 0.0, double e = 0.0) {
        Word& w = items[static_cast<std::size_t>(count++)];
        w.turns = kWords[type];
        w.len = {a, b, c, d, e};
        w.total = std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d) + std::fabs(e);
    }
};

double mod2pi(double x) {  // to [-pi, pi]
    constexpr double kTwo = 2.0 * std::numbers::pi;
    // One turn added or taken away below is enough up to 3 pi; larger values are first cut to
    // within one turn. An input of 4 skips this and becomes 4 - 6.283 = -2.283.
    if (std::fabs(x) > 3.0 * std::numbers::pi) x = std::fmod(x, kTwo);
    if (x < -std::numbers::pi) {
        x += kTwo;
    } else if (x > std::numbers::pi) {
        x -= kTwo;
    }
    return x;
}

void polar(double x, double y, double& r, double& theta) {
    r = std::sqrt(x * x + y * y);
    theta = std::atan2(y, x);
}

// Given the two middle arcs u and v of a four-arc word, finds the first arc tau and the last arc
// omega. The angle t1 leaves two candidates half a turn apart, and the sign of t2 picks between
// them. omega then supplies the heading change still missing from phi.
void tauOmega(double u, double v, double xi, double eta, double phi, double& tau, double& omega) {
    const double delta = mod2pi(u - v);
    const double a = std::sin(u) - std::sin(delta);
    const double b = std::cos(u) - std::cos(delta) - 1.0;
    const double t1 = std::atan2(eta * a - xi * b, xi * a + eta * b);
    const double t2 = 2.0 * (std::cos(delta) - std::cos(v) - std::cos(u)) + 3.0;
    tau = t2 < 0.0 ? mod2pi(t1 + std::numbers::pi) : mod2pi(t1);
    omega = mod2pi(tau - u + v - phi);
}

// Left, straight, left, all forwards. The straight equals the vector between the centres of the
// first and last turning circles, so its length is u and its direction is the first turn t; v is
// the heading still to be turned. A goal 5 straight ahead gives t = 0, u = 5, v = 0.
bool lpSpLp(double x, double y, double phi, double sp, double cp, double& t, double& u, double& v) {
    polar(x - sp, y - 1.0 + cp, u, t);
    if (t < -kZero) return false;
    v = mod2pi(phi - t);
    return v >= -kZero;
}

// Left, straight, right, all forwards. The straight is the inner tangent of the two unit circles,
// which exists from a centre distance of 2 upwards; its length follows from Pythagoras. The last
// turn runs the other way, hence t - phi.
bool lpSpRp(double x, double y, double phi, double sp, double cp, double& t, double& u, double& v) {
    double r, t1;
    polar(x + sp, y - 1.0 - cp, r, t1);
    if (r * r < 4.0) return false;
    u = std::sqrt(r * r - 4.0);
    t = mod2pi(t1 + std::atan2(2.0, u));
    v = mod2pi(t - phi);
    return t >= -kZero && v >= -kZero;
}

// Three arcs: left forwards, right in reverse, left. The outer circles both touch the middle one,
// so their centres are at most 4 apart, which also keeps asin within its domain. The sign of v is
// left free, so the last arc may run in either gear.
bool lpRmL(double x, double y, double phi, double sp, double cp, double& t, double& u, double& v) {
    double r, theta;
    polar(x - sp, y - 1.0 + cp, r, theta);
    if (r > 4.0) return false;
    u = -2.0 * std::asin(0.25 * r);
    t = mod2pi(theta + 0.5 * u + std::numbers::pi);
    v = mod2pi(phi - t + u);
    return t >= -kZero && u <= kZero;
}

// Four arcs whose middle two are equally long but driven in opposite gears, u and then -u, so the
// gear changes once halfway. Beyond rho = 1 the goal is too far away and acos has no answer.
bool lpRupLumRm(double x, double y, double phi, double sp, double cp, double& t, double& u,
                double& v) {
    const double xi = x + sp, eta = y - 1.0 - cp;
    const double rho = 0.25 * (2.0 + std::sqrt(xi * xi + eta * eta));
    if (rho > 1.0) return false;
    u = std::acos(rho);
    tauOmega(u, -u, xi, eta, phi, t, v);
    return t >= -kZero && v <= kZero;
}

// Four arcs with both middle ones in reverse and equally long, the outer two forwards. The range
// check on rho keeps acos defined and the middle arcs to a quarter turn at most.
bool lpRumLumRp(double x, double y, double phi, double sp, double cp, double& t, double& u,
                double& v) {
    const double xi = x + sp, eta = y - 1.0 - cp;
    const double rho = (20.0 - xi * xi - eta * eta) / 16.0;
    if (rho < 0.0 || rho > 1.0) return false;
    u = -std::acos(rho);
    if (u < -kHalfPi) return false;
    tauOmega(u, u, xi, eta, phi, t, v);
    return t >= -kZero && v >= -kZero;
}

// Left forwards, then in reverse a quarter turn right, a straight and a left. The quarter turn is
// fixed, so the caller inserts it and just t, u and v are solved here. u = 2 - r must not be
// positive, which needs rho squared to be at least 8.
bool lpRmSmLm(double x, double y, double phi, double sp, double cp, double& t, double& u,
              double& v) {
    double rho, theta;
    polar(x - sp, y - 1.0 + cp, rho, theta);
    if (rho < 2.0) return false;
    const double r = std::sqrt(rho * rho - 4.0);
    u = 2.0 - r;
    t = mod2pi(theta + std::atan2(r, -2.0));
    v = mod2pi(phi - kHalfPi - t);
    return t >= -kZero && u <= kZero && v <= kZero;
}

// As the solver above, but ending in a right turn. Here the straight's length comes directly from
// the centre distance, so the word exists from rho = 2.
bool lpRmSmRm(double x, double y, double phi, double sp, double cp, double& t, double& u,
              double& v) {
    const double xi = x + sp, eta = y - 1.0 - cp;
    double rho, theta;
    polar(-eta, xi, rho, theta);
    if (rho < 2.0) return false;
    t = theta;
    u = 2.0 - rho;
    v = mod2pi(t + kHalfPi - phi);
    return t >= -kZero && u <= kZero && v <= kZero;
}

// Five segments: forward arcs at both ends and, between them in reverse, a quarter turn, a
// straight and another quarter turn. The straight must be reversed, so 4 - sqrt(rho^2 - 4) may not
// exceed 0 and rho squared must be at least 20.
bool lpRmSLmRp(double x, double y, double phi, double sp, double cp, double& t, double& u,
               double& v) {
    const double xi = x + sp, eta = y - 1.0 - cp;
    double rho, theta;
    polar(xi, eta, rho, theta);
    if (rho < 2.0) return false;
    u = 4.0 - std::sqrt(rho * rho - 4.0);
    if (u > kZero) return false;
    t = mod2pi(std::atan2((4.0 - u) * xi - 2.0 * eta, -2.0 * xi + (u - 4.0) * eta));
    v = mod2pi(t - phi);
    return t >= -kZero && v >= -kZero;
}

// Each solver handles one shape and is reused on mirrored goals. Negating x and phi gives the same
// turns in the opposite gear, so the lengths are negated. Negating y and phi swaps left and right,
// so the next table row is used. The fourth call does both. sin changes sign with phi and cos does
// not, hence -sp with cp.
void csc(double x, double y, double phi, double sp, double cp, Words& w) {
    double t, u, v;
    if (lpSpLp(x, y, phi, sp, cp, t, u, v)) w.add(14, t, u, v);
    if (lpSpLp(-x, y, -phi, -sp, cp, t, u, v)) w.add(14, -t, -u, -v);
    if (lpSpLp(x, -y, -phi, -sp, cp, t, u, v)) w.add(15, t, u, v);
    if (lpSpLp(-x, -y, phi, sp, cp, t, u, v)) w.add(15, -t, -u, -v);
    if (lpSpRp(x, y, phi, sp, cp, t, u, v)) w.add(12, t, u, v);
    if (lpSpRp(-x, y, -phi, -sp, cp, t, u, v)) w.add(12, -t, -u, -v);
    if (lpSpRp(x, -y, -phi, -sp, cp, t, u, v)) w.add(13, t, u, v);
    if (lpSpRp(-x, -y, phi, sp, cp, t, u, v)) w.add(13, -t, -u, -v);
}

void ccc(double x, double y, double phi, double sp, double cp, Words& w) {
    double t, u, v;
    if (lpRmL(x, y, phi, sp, cp, t, u, v)) w.add(0, t, u, v);
    if (lpRmL(-x, y, -phi, -sp, cp, t, u, v)) w.add(0, -t, -u, -v);
    if (lpRmL(x, -y, -phi, -sp, cp, t, u, v)) w.add(1, t, u, v);
    if (lpRmL(-x, -y, phi, sp, cp, t, u, v)) w.add(1, -t, -u, -v);
    // The same problem seen from the goal: a solution for it, read from last segment to first,
    // solves the original. That is why these calls add v, u, t.
    const double xb = x * cp + y * sp;
    const double yb = x * sp - y * cp;
    if (lpRmL(xb, yb, phi, sp, cp, t, u, v)) w.add(0, v, u, t);
    if (lpRmL(-xb, yb, -phi, -sp, cp, t, u, v)) w.add(0, -v, -u, -t);
    if (lpRmL(xb, -yb, -phi, -sp, cp, t, u, v)) w.add(1, v, u, t);
    if (lpRmL(-xb, -yb, phi, sp, cp, t, u, v)) w.add(1, -v, -u, -t);
}

// No pass from the goal's side is needed: these words read backwards are again members of the same
// two families, already covered by the mirrored calls.
void cccc(double x, double y, double phi, double sp, double cp, Words& w) {
    double t, u, v;
    if (lpRupLumRm(x, y, phi, sp, cp, t, u, v)) w.add(2, t, u, -u, v);
    if (lpRupLumRm(-x, y, -phi, -sp, cp, t, u, v)) w.add(2, -t, -u, u, -v);
    if (lpRupLumRm(x, -y, -phi, -sp, cp, t, u, v)) w.add(3, t, u, -u, v);
    if (lpRupLumRm(-x, -y, phi, sp, cp, t, u, v)) w.add(3, -t, -u, u, -v);
    if (lpRumLumRp(x, y, phi, sp, cp, t, u, v)) w.add(2, t, u, u, v);
    if (lpRumLumRp(-x, y, -phi, -sp, cp, t, u, v)) w.add(2, -t, -u, -u, -v);
    if (lpRumLumRp(x, -y, -phi, -sp, cp, t, u, v)) w.add(3, t, u, u, v);
    if (lpRumLumRp(-x, -y, phi, sp, cp, t, u, v)) w.add(3, -t, -u, -u, -v);
}

// The quarter turn h sits second here. Its sign follows the gear of the straight next to it, so it
// flips together with the lengths in the calls with negated x.
void ccsc(double x, double y, double phi, double sp, double cp, Words& w) {
    double t, u, v;
    const double h = kHalfPi;
    if (lpRmSmLm(x, y, phi, sp, cp, t, u, v)) w.add(4, t, -h, u, v);
    if (lpRmSmLm(-x, y, -phi, -sp, cp, t, u, v)) w.add(4, -t, h, -u, -v);
    if (lpRmSmLm(x, -y, -phi, -sp, cp, t, u, v)) w.add(5, t, -h, u, v);
    if (lpRmSmLm(-x, -y, phi, sp, cp, t, u, v)) w.add(5, -t, h, -u, -v);
    if (lpRmSmRm(x, y, phi, sp, cp, t, u, v)) w.add(8, t, -h, u, v);
    if (lpRmSmRm(-x, y, -phi, -sp, cp, t, u, v)) w.add(8, -t, h, -u, -v);
    if (lpRmSmRm(x, -y, -phi, -sp, cp, t, u, v)) w.add(9, t, -h, u, v);
    if (lpRmSmRm(-x, -y, phi, sp, cp, t, u, v)) w.add(9, -t, h, -u, -v);
    // These words are not symmetric, so solving from the goal's side yields new shapes, with the
    // quarter turn third instead of second. They use table rows 6, 7, 10 and 11.
    const double xb = x * cp + y * sp;
    const double yb = x * sp - y * cp;
    if (lpRmSmLm(xb, yb, phi, sp, cp, t, u, v)) w.add(6, v, u, -h, t);
    if (lpRmSmLm(-xb, yb, -phi, -sp, cp, t, u, v)) w.add(6, -v, -u, h, -t);
    if (lpRmSmLm(xb, -yb, -phi, -sp, cp, t, u, v)) w.add(7, v, u, -h, t);
    if (lpRmSmLm(-xb, -yb, phi, sp, cp, t, u, v)) w.add(7, -v, -u, h, -t);
    if (lpRmSmRm(xb, yb, phi, sp, cp, t, u, v)) w.add(10, v, u, -h, t);
    if (lpRmSmRm(-xb, yb, -phi, -sp, cp, t, u, v)) w.add(10, -v, -u, h, -t);
    if (lpRmSmRm(xb, -yb, -phi, -sp, cp, t, u, v)) w.add(11, v, u, -h, t);
    if (lpRmSmRm(-xb, -yb, phi, sp, cp, t, u, v)) w.add(11, -v, -u, h, -t);
}

void ccscc(double x, double y, double phi, double sp, double cp, Words& w) {
    double t, u, v;
    const double h = kHalfPi;
    if (lpRmSLmRp(x, y, phi, sp, cp, t, u, v)) w.add(16, t, -h, u, -h, v);
    if (lpRmSLmRp(-x, y, -phi, -sp, cp, t, u, v)) w.add(16, -t, h, -u, h, -v);
    if (lpRmSLmRp(x, -y, -phi, -sp, cp, t, u, v)) w.add(17, t, -h, u, -h, v);
    if (lpRmSLmRp(-x, -y, phi, sp, cp, t, u, v)) w.add(17, -t, h, -u, h, -v);
}

// Every Reeds-Shepp word joining two poses, lengths in metres.
void allWords(const Pose2& from, const Pose2& to, float radius, Words& out) {
    // Dividing by the radius brings the problem to unit circles, which is what the solvers assume;
    // radius must not be zero.
    const glm::vec2 d = (to.position - from.position) / radius;
    const double x = glm::dot(d, forwardOf(from.heading));
    const double y = glm::dot(d, sideOf(from.heading));
    const double phi = wrapAngle(to.heading - from.heading);
    // Resetting the count lets callers reuse one buffer for many pose pairs. Words from an earlier
    // call are overwritten, so pointers to them must not be kept.
    out.count = 0;
    const double sp = std::sin(phi), cp = std::cos(phi);
    csc(x, y, phi, sp, cp, out);
    ccc(x, y, phi, sp, cp, out);
    cccc(x, y, phi, sp, cp, out);
    ccsc(x, y, phi, sp, cp, out);
    ccscc(x, y, phi, sp, cp, out);
    for (int i = 0; i < out.count; ++i) {
        Word& w = out.items[static_cast<std::size_t>(i)];
        // On a unit circle an arc's length equals its angle, so one factor turns arcs and
        // straights alike into metres: 0.5 rad at a radius of 4 is 2 m.
        for (double& l : w.len) l *= radius;
        w.total *= radius;
    }
}

// Compares plain length, not the search's cost. The result points into words, so it lives as long
// as that buffer and its contents; it is null when there are no words.
const Word* shortest(const Words& words) {
    const Word* best = nullptr;
    for (int i = 0; i < words.count; ++i) {
        const Word& w = words.items[static_cast<std::size_t>(i)];
        if (!best || w.total < best->total) best = &w;
    }
    return best;
}

float curvatureOf(Turn t, float radius) {
    return t == Turn::Left ? 1.f / radius : t == Turn::Right ? -1.f / radius : 0.f;
}

}  // namespace rs

// A pose on a raw path and the gear that brought the car there (+1 forwards, -1 reverse).
struct Sample {
    Pose2 pose;
    // Describes the move that ends at this pose. The first sample of a path has no such move, and
    // splitRuns ignores its value.
    int dir;
};

// Appends the poses of `word` driven from `from`, each run of one gear sampled evenly at most
// `step` apart. The first pose (`from`) is not appended. Stops early, returning false, at the
// first pose for which `reject` is true.
template <typename Reject>
bool sampleWord(const Pose2& from, const rs::Word& word, float radius, float step,
                std::vector<Sample>& out, Reject reject) {
    // Signs are taken apart here: curvature keeps the side of the turn, length is positive and dir
    // carries the gear.
    struct Piece {
        float curvature, length;
        int dir;
    };
    std::array<Piece, 5> pieces{};
    int count = 0;
    for (std::size_t i = 0; i < 5 && word.turns[i] != rs::Turn::None; ++i) {
        const float len = static_cast<float>(word.len[i]);
        // Dropping empty segments matters for more than speed: one of -1e-9 m would otherwise
        // count as a change to reverse and split the run.
        if (std::fabs(len) < 1e-5f) continue;
        pieces[static_cast<std::size_t>(count++)] = {rs::curvatureOf(word.turns[i], radius),
                                                     std::fabs(len), len < 0.f ? -1 : 1};
    }
    Pose2 runStart = from;
    for (int first = 0; first < count;) {
        int last = first;
        float runLength = 0.f;
        while (last < count && pieces[static_cast<std::size_t>(last)].dir ==
                                   pieces[static_cast<std::size_t>(first)].dir) {
            runLength += pieces[static_cast<std::size_t>(last++)].length;
        }
        const int dir = pieces[static_cast<std::size_t>(first)].dir;
        // Rounds up so that the spacing stays within step: 1.1 m at 0.25 gives 4.4, so 5 samples
        // 0.22 m apart. The small subtraction stops a quotient such as 4.00001 from adding a
        // needless fifth sample.
        const int n = std::max(1, static_cast<int>(std::ceil(runLength / step - 1e-4f)));
        for (int k = 1; k <= n; ++k) {
            // Each sample is driven afresh from the start of the run rather than from the sample
            // before, so rounding errors do not pile up with the number of samples.
            float s = runLength * static_cast<float>(k) / static_cast<float>(n);
            Pose2 p = runStart;
            for (int j = first; j < last; ++j) {
                const Piece& pc = pieces[static_cast<std::size_t>(j)];
                // The last segment takes all that remains, so a rounding difference between
                // runLength and the sum of the pieces cannot leave the run short.
                const float ds = (j == last - 1) ? s : std::min(s, pc.length);
                p = driveArc(p, pc.curvature, static_cast<float>(dir) * ds);
                s -= ds;
                if (s <= 0.f) break;
            }
            // On a rejection the poses already appended stay in out; a caller that goes on to try
            // another word has to clear it.
            if (reject(p)) return false;
            out.push_back({p, dir});
        }
        runStart = out.back().pose;
        first = last;
    }
    return true;
}

// Consecutive runs of one gear; each run after the first starts on the pose where the last ended.
struct Run {
    int dir;
    std::vector<Pose2> poses;
};

std::vector<Run> splitRuns(const std::vector<Sample>& samples) {
    std::vector<Run> runs;
    if (samples.empty()) return runs;
    // The first gear is read from the second sample, the first one that was driven to. A path of
    // one pose counts as forwards.
    const int firstDir = samples.size() > 1 ? samples[1].dir : 1;
    runs.push_back({firstDir, {samples[0].pose}});
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const Sample& s = samples[k];
        // Poses equal to the last one kept are dropped before the gear is looked at, so a move of
        // no length cannot open a run. This also removes the doubled pose where two path parts
        // meet.
        if (glm::distance(s.pose.position, runs.back().poses.back().position) < 1e-5f &&
            std::fabs(wrapAngle(s.pose.heading - runs.back().poses.back().heading)) < 1e-5f) {
            continue;
        }
        if (s.dir != runs.back().dir) {
            // The turning pose is copied out before push_back, which may move the runs in memory.
            // It ends one run and starts the next, so each run is complete by itself.
            const Pose2 cusp = runs.back().poses.back();
            runs.push_back({s.dir, {cusp}});
        }
        runs.back().poses.push_back(s.pose);
    }
    return runs;
}

// ---------------------------------------------------------------------------------------------
// The lot as the search sees it: obstacles listed per grid cell for the collision test, and the
// cells where no collision-free body centre can be, for the flat heuristic.

class World {
public:
    World(const PlanRequest& req, float clearance)
        : car_(req.car), clearance_(clearance), min_(req.boundsMin), max_(req.boundsMax) {
        const glm::vec2 size = max_ - min_;
        // Cells are at least 0.5 m and grow with the lot to hold the grid near a million cells:
        // 2000 by 2000 m gives sqrt(4e6 / 1e6) = 2 m cells.
        cell_ = std::max(0.5f, std::sqrt(size.x * size.y / 1.0e6f));
        nx_ = std::max(1, static_cast<int>(std::ceil(size.x / cell_)));
        nz_ = std::max(1, static_cast<int>(std::ceil(size.y / cell_)));
        // Taken from the bare car, as it serves the test against the lot's edges, while halfSide_
        // and halfLength_ include the clearance for the test against obstacles.
        halfDiagonal_ = 0.5f * std::sqrt(car_.width * car_.width + car_.length * car_.length);
        halfSide_ = 0.5f * car_.width + clearance_;
        halfLength_ = 0.5f * car_.length + clearance_;

        // Half the diagonal of a cell: the furthest a point in the cell can be from its centre.
        // The two radii below use it to turn a distance from the centre into a statement about the
        // whole cell.
        const float halfCell = 0.5f * cell_ * std::sqrt(2.f);
        // Any obstacle a car centred in a cell can touch is listed for that cell.
        const float nearRadius =
            std::sqrt(halfSide_ * halfSide_ + halfLength_ * halfLength_) + halfCell + 1e-3f;
        // A cell is blocked when no collision-free body centre can lie in it.
        const float blockRadius = halfSide_ - halfCell;

        boxes_.reserve(req.obstacles.size());
        for (const Obstacle& o : req.obstacles) {
            boxes_.push_back(makeBox(o.center, o.halfExtents, o.heading));
        }
        blocked_.assign(cellCount(), 0);
        std::vector<std::pair<int, int>> nearPairs;  // (cell, box)
        for (std::size_t b = 0; b < boxes_.size(); ++b) {
            const Box& box = boxes_[b];
            // Bounding circle plus nearRadius limits the cells visited per obstacle. Clamping to
            // the grid below leaves an empty loop for an obstacle far outside the lot.
            const float reach = box.radius + nearRadius;
            const int x0 = std::max(0, cellX(box.cx - reach));
            const int x1 = std::min(nx_ - 1, cellX(box.cx + reach));
            const int z0 = std::max(0, cellZ(box.cz - reach));
            const int z1 = std::min(nz_ - 1, cellZ(box.cz + reach));
            for (int iz = z0; iz <= z1; ++iz) {
                for (int ix = x0; ix <= x1; ++ix) {
                    const glm::vec2 c = centreOf(iz * nx_ + ix);
                    const float d = pointBoxDistance(c.x, c.y, box);
                    const int cell = iz * nx_ + ix;
                    // A cell's list may hold boxes the car will miss; boxesOverlap decides. What
                    // matters is that no box within reach is left out, hence the generous radius.
                    if (d <= nearRadius) nearPairs.emplace_back(cell, static_cast<int>(b));
                    if (d < blockRadius) blocked_[static_cast<std::size_t>(cell)] = 1;
                }
            }
        }
        // Packs the lists in two passes: count per cell, shifted by one slot, then running sums.
        // Counts of 2, 0 and 3 become starts of 0, 2, 2 and 5.
        nearStart_.assign(cellCount() + 1, 0);
        for (const auto& pair : nearPairs) ++nearStart_[static_cast<std::size_t>(pair.first) + 1];
        for (std::size_t i = 1; i < nearStart_.size(); ++i) nearStart_[i] += nearStart_[i - 1];
        nearItems_.resize(nearPairs.size());
        // A copy of the starts serves as write positions, so nearStart_ itself stays intact for
        // lookups.
        std::vector<int> fill(nearStart_.begin(), nearStart_.end() - 1);
        for (const auto& [cell, b] : nearPairs) {
            nearItems_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cell)]++)] = b;
        }
    }

    // The footprint is that of a car whose rear axle is at `rear`.
    bool collidesRear(const Pose2& rear) const {
        const float sn = std::sin(rear.heading), cs = std::cos(rear.heading);
        const glm::vec2 c = rear.position + glm::vec2(sn, cs) * car_.rearAxleToCentre;
        // The corners are worked out only when the car's bounding circle crosses the lot's edge;
        // well inside, four comparisons settle it.
        if (c.x - halfDiagonal_ < min_.x || c.x + halfDiagonal_ > max_.x ||
            c.y - halfDiagonal_ < min_.y || c.y + halfDiagonal_ > max_.y) {
            if (!footprintInside(car_, {c, rear.heading}, min_, max_)) return true;
        }
        const int cell = cellOf(c);
        // A centre outside the grid counts as a hit, which also keeps the list lookup below within
        // its arrays.
        if (cell < 0) return true;
        const auto begin = static_cast<std::size_t>(nearStart_[static_cast<std::size_t>(cell)]);
        const auto end = static_cast<std::size_t>(nearStart_[static_cast<std::size_t>(cell) + 1]);
        if (begin == end) return false;
        // Built by hand from the sine and cosine already at hand instead of through makeBox, since
        // this runs for every pose the search tries.
        const Box me{c.x,
                     c.y,
                     sn,
                     cs,
                     halfSide_,
                     halfLength_,
                     std::sqrt(halfSide_ * halfSide_ + halfLength_ * halfLength_)};
        for (std::size_t i = begin; i < end; ++i) {
            if (boxesOverlap(me, boxes_[static_cast<std::size_t>(nearItems_[i])])) return true;
        }
        return false;
    }

    int cellsX() const { return nx_; }
    int cellsZ() const { return nz_; }
    float cellSize() const { return cell_; }
    glm::vec2 origin() const { return min_; }
    bool blocked(int cell) const { return blocked_[static_cast<std::size_t>(cell)] != 0; }
    std::size_t cellCount() const {
        return static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
    }
    // Cells are numbered row by row along x. -1 stands for a point outside the grid, and callers
    // must check for it before indexing.
    int cellOf(glm::vec2 p) const {
        const int x = cellX(p.x), z = cellZ(p.y);
        if (x < 0 || z < 0 || x >= nx_ || z >= nz_) return -1;
        return z * nx_ + x;
    }

private:
    // floor is needed because a plain cast rounds towards zero: -0.3 would land in cell 0 and a
    // point outside the lot would seem to be in it.
    int cellX(float x) const { return static_cast<int>(std::floor((x - min_.x) / cell_)); }
    int cellZ(float z) const { return static_cast<int>(std::floor((z - min_.y) / cell_)); }
    glm::vec2 centreOf(int cell) const {
        return min_ +
               (glm::vec2(static_cast<float>(cell % nx_), static_cast<float>(cell / nx_)) + 0.5f) *
                   cell_;
    }

    CarShape car_;
    float clearance_;
    glm::vec2 min_, max_;
    float cell_ = 0.5f;
    int nx_ = 1, nz_ = 1;
    float halfDiagonal_ = 0.f, halfSide_ = 0.f, halfLength_ = 0.f;
    std::vector<Box> boxes_;
    std::vector<std::uint8_t> blocked_;
    // The boxes near cell c are nearItems_[nearStart_[c]] up to, but not including,
    // nearItems_[nearStart_[c + 1]]. nearStart_ has one entry more than there are cells, so the
    // last cell needs no special case.
    std::vector<int> nearStart_, nearItems_;
};

// Length of the shortest walk of the body centre to a target through unblocked cells, ignoring
// heading (Dijkstra over the world's grid); infinite where walled off.
class FlatField {
public:
    FlatField(const World& world, glm::vec2 target)
        : world_(world), distance_(world.cellCount(), kInf) {
        // A target outside the grid leaves every distance infinite. The seed cell itself is not
        // tested for being blocked, so the field still spreads from a target in a tight spot.
        const int seed = world.cellOf(target);
        if (seed < 0) return;
        const int nx = world.cellsX(), nz = world.cellsZ();
        const float cell = world.cellSize(), diag = cell * std::sqrt(2.f);
        using Item = std::pair<float, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        distance_[static_cast<std::size_t>(seed)] = 0.f;
        open.emplace(0.f, seed);
        while (!open.empty()) {
            const auto [d, c] = open.top();
            open.pop();
            // A cell is queued again each time its distance improves; entries that are longer than
            // the stored distance are leftovers and are skipped.
            if (d > distance_[static_cast<std::size_t>(c)]) continue;
            const int cx = c % nx, cz = c / nx;
            for (int dz = -1; dz <= 1; ++dz) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cx + dx, z = cz + dz;
                    if ((dx == 0 && dz == 0) || x < 0 || z < 0 || x >= nx || z >= nz) continue;
                    const int n = z * nx + x;
                    if (world.blocked(n)) continue;
                    // Steps go in eight directions, so a route at an awkward angle measures up to
                    // about 8% longer than the straight line.
                    const float nd = d + ((dx != 0 && dz != 0) ? diag : cell);
                    if (nd < distance_[static_cast<std::size_t>(n)]) {
                        distance_[static_cast<std::size_t>(n)] = nd;
                        open.emplace(nd, n);
                    }
                }
            }
        }
    }

    float at(glm::vec2 body) const {
        const int c = world_.cellOf(body);
        return c < 0 ? kInf : distance_[static_cast<std::size_t>(c)];
    }

    // The way the distance falls fastest at `body`; zero where unknown.
    glm::vec2 descent(glm::vec2 body) const {
        // Adds up the directions to all lower neighbours, each weighted by how steeply the
        // distance falls. Walled-off neighbours give a drop of minus infinity and are ignored. In
        // the target's own cell nothing is lower, so the result is zero.
        const int c = world_.cellOf(body);
        if (c < 0 || distance_[static_cast<std::size_t>(c)] == kInf) return glm::vec2(0.f);
        const int nx = world_.cellsX(), nz = world_.cellsZ();
        const float d0 = distance_[static_cast<std::size_t>(c)];
        const int cx = c % nx, cz = c / nx;
        glm::vec2 g(0.f);
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = cx + dx, z = cz + dz;
                if ((dx == 0 && dz == 0) || x < 0 || z < 0 || x >= nx || z >= nz) continue;
                const float drop = d0 - distance_[static_cast<std::size_t>(z * nx + x)];
                if (drop > 0.f) {
                    // Dividing by the squared offset turns the drop into slope times unit vector:
                    // a neighbour 0.5 lower at (1, 0) adds (0.5, 0), and one 0.707 lower at (1, 1)
                    // adds (0.354, 0.354).
                    g += glm::vec2(dx, dz) * (drop / static_cast<float>(dx * dx + dz * dz));
                }
            }
        }
        const float len = glm::length(g);
        return len > 0.f ? g / len : glm::vec2(0.f);
    }

private:
    const World& world_;
    std::vector<float> distance_;
};

// ---------------------------------------------------------------------------------------------
// Hybrid A*.

// Open-addressing map from a visited cell to the node that holds it.
class CellMap {
public:
    // The capacity must stay a power of two, because slotOf uses capacity - 1 as a bit mask;
    // doubling in at() keeps this true.
    CellMap() { resize(1 << 12); }
    // The node index stored for `key`, or a fresh slot holding -1.
    int& at(std::uint64_t key) {
        // Growth comes before the slot is looked up, as it moves the slots, and keeps the table at
        // most half full. With 4096 slots, a call made when 2048 are taken doubles it. The
        // reference returned is valid until the next call of at().
        if ((size_ + 1) * 2 > keys_.size()) resize(keys_.size() * 2);
        const std::size_t i = slotOf(key);
        if (keys_[i] == kEmpty) {
            keys_[i] = key;
            values_[i] = -1;
            ++size_;
        }
        return values_[i];
    }

private:
    // No real key may equal this. keyOf meets that because its levels run from 0 to 2, so the top
    // two bits are not both set.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    std::size_t slotOf(std::uint64_t key) const {
        const std::size_t mask = keys_.size() - 1;
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (keys_[i] != kEmpty && keys_[i] != key) i = (i + 1) & mask;
        // Either the key's slot or the first empty one on its probe run. The scan ends because the
        // table is kept partly empty.
        return i;
    }
    void resize(std::size_t capacity) {
        std::vector<std::uint64_t> oldKeys(capacity, kEmpty);
        std::vector<int> oldValues(capacity, -1);
        // The new, empty arrays are swapped in first so that slotOf already works with the new
        // mask while the old entries are put back.
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        for (std::size_t i = 0; i < oldKeys.size(); ++i) {
            if (oldKeys[i] == kEmpty) continue;
            const std::size_t j = slotOf(oldKeys[i]);
            keys_[j] = oldKeys[i];
            values_[j] = oldValues[i];
        }
    }
    std::vector<std::uint64_t> keys_;
    std::vector<int> values_;
    std::size_t size_ = 0;
};

// Near the start and goal, where manoeuvres are tight, the search uses finer cells and shorter
// primitives than on the open route between them.
struct Resolution {
    float cell;  // visited-cell size, metres
    float step;  // arc length of one motion primitive
    int headingBins;
    int substeps;       // collision-checked poses per primitive, kSampleStep apart
    float goalRadius;   // used this close to the goal (body centres) ...
    float startRadius;  // ... or to the start
};
// Ordered from coarse to fine with shrinking radii, as levelOf climbs until a level does not
// apply. The first entry has infinite radii and holds anywhere. Each step divided by its substeps
// gives 0.25 m. At 8 m from the goal and far from the start, level 1 applies, since 8 < 10 but not
// < 4.
constexpr std::array<Resolution, 3> kResolutions = {{{0.5f, 0.75f, 72, 3, kInf, kInf},
                                                     {0.3f, 0.5f, 72, 2, 10.f, 6.f},
                                                     {0.15f, 0.25f, 144, 1, 4.f, 3.f}}};

// Shares of the planning lock, kPlanSteer times maxSteer, not of full lock. Index 2 is straight
// ahead, which the root nodes refer to by number.
constexpr std::array<float, 5> kSteerFractions = {-1.f, -0.5f, 0.f, 0.5f, 1.f};
constexpr float kSteerCost = 0.05f;         // per metre per unit of steer: prefer straight lines
constexpr float kSteerChangeCost = 0.3f;    // per unit change between primitives: avoid weaving
constexpr std::size_t kShotCandidates = 4;  // Reeds-Shepp words tried per shot at the goal
// 18 bins over half a turn are 10 degrees each; the table has one more entry so that both 0 and pi
// have their own.
constexpr int kTurnBins = 18;               // heading offsets over [0, pi] in the turn table

// One direction of the search. The forward search grows from the start towards the goal; the
// backward one grows from the goal towards the start in reversed time (un-parking), so that a
// hard manoeuvre at either end is met early by one of them. Everything inside runs in search
// time; only the cost of a metre looks at the real gear, and results are turned to real time.
class Search {
public:
    // Running means one node was expanded and no path was joined yet; Exhausted means the queue
    // ran empty.
    enum class Status { Running, Found, Exhausted };

    Search(const PlanRequest& req, const World& world, bool backward)
        : req_(req),
          world_(world),
          field_(world, backward ? req.start.position : req.goal.position),
          backward_(backward),
          radius_(planRadius(req.car)),
          // Inflated for speed, but kept below reverseCost or reversing would look free.
          weight_(std::clamp(0.9f * req.reverseCost, 1.f, 1.8f)) {
        // The field and the targets belong to the far end of this search, the roots to the near
        // end; a backward search swaps them. When either direction will do, the second goal keeps
        // the body centre and turns by pi, which puts its rear axle on the other side.
        std::vector<Pose2> goals{rearOf(req.car, req.goal)};
        if (req.goalEitherDirection) {
            goals.push_back(
                rearOf(req.car, {req.goal.position, wrapAngle(req.goal.heading + kPi)}));
        }
        const std::vector<Pose2> starts{rearOf(req.car, req.start)};
        roots_ = backward ? goals : starts;
        targets_ = backward ? starts : goals;
        targetBody_ = backward ? req.start.position : req.goal.position;
        for (float f : kSteerFractions) {
            // Curvature goes with the tangent of the steer, so half the steer is not exactly half
            // the curvature. At a fraction of 1 this is 1 / radius_, matching the Reeds-Shepp
            // turns.
            curvatures_.push_back(std::tan(f * kPlanSteer * req.car.maxSteer) / req.car.wheelbase);
        }
        // Must come before the roots are created, because flatHeuristic reads this table.
        buildTurnTable();
        for (const Pose2& root : roots_) {
            const auto idx = static_cast<int>(nodes_.size());
            int& slot = cells_.at(keyOf(root));
            // Two goal poses that share a search cell are kept as one root.
            if (slot >= 0) continue;
            slot = idx;
            // Parent -1 ends the walk in chain(), steer 2 is straight, and direction 0 means no
            // gear yet, so the first move pays for neither a gear change nor a steer change.
            nodes_.push_back({root, 0.f, flatHeuristic(root, 0), -1, 2, 0, 0, State::Open, false});
            open_.emplace(weight_ * nodes_.back().h, idx);
        }
    }

    // Looks at the first root, which in the forward search is the only one. An infinite value
    // means that the grid offers no way from the start to the goal even when heading is ignored.
    bool reachable() const { return nodes_.empty() || nodes_[0].h != kInf; }
    int expansions() const { return expansions_; }

    // Expands one node. On Found, `path` holds the real-time samples from start to goal.
    Status step(std::vector<Sample>& path) {
        // Takes entries until one node is worth expanding, then returns, so that planPath can
        // alternate between the two searches and count the work.
        while (!open_.empty()) {
            const int idx = open_.top().second;
            open_.pop();
            Node& top = nodes_[static_cast<std::size_t>(idx)];
            // A node replaced by a cheaper one stays in the queue as a stale entry and is passed
            // over here.
            if (top.state != State::Open) continue;
            if (!top.curveChecked) {
                top.curveChecked = true;
                // The larger of the two estimates is kept: one knows the obstacles, the other the
                // turning circle and the gears.
                const float h = std::max(top.h, curveHeuristic(top.pose, top.dir));
                if (h > top.h) {
                    top.h = h;
                    const float f = top.g + weight_ * h;
                    // If the raised cost puts the node behind the next in line, it goes back in
                    // and that one is looked at instead. With g 5, weight 1.8 and h rising from 4
                    // to 9, the cost goes from 12.2 to 21.2. Since curveChecked is now set, this
                    // happens at most once per node.
                    if (!open_.empty() && f > open_.top().first) {
                        open_.emplace(f, idx);
                        continue;
                    }
                }
            }
            top.state = State::Expanded;
            ++expansions_;
            const Node node = top;
            // Only the goal has a tolerance; the start must be met exactly.
            const bool arrived = !backward_ && atGoal(node.pose);
            // Shots cost several sampled words each, so they are rarer far away: h = 30 gives one
            // every 10 expansions, below 6 every one, from 60 on every 20.
            const int interval = std::clamp(static_cast<int>(node.h / 3.f), 1, 20);
            if (arrived || ++sinceShot_ >= interval) {
                sinceShot_ = 0;
                std::vector<Sample> shot;
                // The shot runs first even on arrival, so the path ends exactly on the goal when a
                // curve fits. If none does, shot comes back empty and the path ends at this node,
                // within tolerance.
                if (shootToTarget(node, shot) || arrived) {
                    path = chain(idx);
                    path.insert(path.end(), shot.begin(), shot.end());
                    if (backward_) path = toRealTime(path);
                    return Status::Found;
                }
            }
            expand(idx);
            return Status::Running;
        }
        return Status::Exhausted;
    }

private:
    // Open waits in the queue, Expanded has had its moves tried and is final, and Dead lost its
    // cell to a cheaper node.
    enum class State : std::uint8_t { Open, Expanded, Dead };
    struct Node {
        Pose2 pose;  // rear axle
        // g is the cost driven from the root; h is the estimate without weight_, which is applied
        // as the node enters the queue.
        float g, h;
        int parent;
        std::int8_t steer;   // index into kSteerFractions
        std::int8_t dir;     // search-time direction that reached this node; 0 at a root
        std::uint8_t level;  // resolution of the primitive that reached this node
        State state;
        bool curveChecked;  // h includes the Reeds-Shepp term
    };

    // Cost of a metre driven in search-time direction `dir`.
    float metreCost(int dir) const { return (dir < 0) != backward_ ? req_.reverseCost : 1.f; }

    // dir is the gear before the word, and 0 charges nothing for the first gear. With reverseCost
    // 2, gearSwitchCost 3 and dir 1, a word of 4 m forwards and 1 m back costs 4 + 3 + 2 = 9.
    float wordCost(const rs::Word& w, int dir) const {
        float cost = 0.f;
        int lastDir = dir;
        for (std::size_t i = 0; i < 5 && w.turns[i] != rs::Turn::None; ++i) {
            const auto len = static_cast<float>(w.len[i]);
            if (std::fabs(len) < 1e-5f) continue;
            const int d = len < 0.f ? -1 : 1;
            cost += std::fabs(len) * metreCost(d);
            if (lastDir != 0 && d != lastDir) cost += req_.gearSwitchCost;
            lastDir = d;
        }
        return cost;
    }

    // Extra cost of turning to face along the route from each heading offset, per direction: the
    // cheapest word to a pose far ahead (at any of a few lateral offsets) beyond its distance.
    void buildTurnTable() {
        // Far enough ahead that the turn itself, rather than the distance, decides which word
        // wins.
        const float ahead = 8.f * radius_;
        rs::Words words;
        for (int dir = -1; dir <= 1; ++dir) {
            for (int b = 0; b <= kTurnBins; ++b) {
                // Offsets from 0 to pi are enough: the lateral targets lie evenly on both sides,
                // so turning left or right costs the same.
                const Pose2 from{glm::vec2(0.f), kPi * static_cast<float>(b) / kTurnBins};
                float best = kInf;
                for (float side : {-2.f, 0.f, 2.f}) {
                    rs::allWords(from, {{side * radius_, ahead}, 0.f}, radius_, words);
                    for (int i = 0; i < words.count; ++i) {
                        best =
                            std::min(best, wordCost(words.items[static_cast<std::size_t>(i)], dir));
                    }
                }
                turnExtra_[static_cast<std::size_t>(dir + 1)][static_cast<std::size_t>(b)] =
                    std::max(0.f, best - ahead);
            }
        }
    }

    // Distances are taken from the body centre, since the start and goal are given that way. Being
    // close to either end is enough to refine.
    int levelOf(const Pose2& rear) const {
        const glm::vec2 body = bodyOf(req_.car, rear).position;
        const float toGoal = glm::distance(body, req_.goal.position);
        const float toStart = glm::distance(body, req_.start.position);
        int level = 0;
        while (level + 1 < static_cast<int>(kResolutions.size()) &&
               (toGoal < kResolutions[static_cast<std::size_t>(level + 1)].goalRadius ||
                toStart < kResolutions[static_cast<std::size_t>(level + 1)].startRadius)) {
            ++level;
        }
        return level;
    }

    std::uint64_t keyOf(const Pose2& rear) const {
        const int level = levelOf(rear);
        const Resolution& res = kResolutions[static_cast<std::size_t>(level)];
        const glm::vec2 o = world_.origin();
        // The shift of 8 cells leaves room for a rear axle that hangs a little outside the lot
        // while the body centre is inside. The clamp matters because converting a negative float
        // to an unsigned number is undefined.
        const auto cell = [&](float v) {
            return static_cast<std::uint64_t>(std::max(0.f, std::floor(v / res.cell) + 8.f));
        };
        // Maps the heading to a share of a turn from 0 up to 1: -pi/2 gives -0.25, then 0.75,
        // which is bin 54 of 72. A tiny negative heading can round to exactly 1, so the bin is
        // capped below.
        float turns = rear.heading / kTwoPi;
        turns -= std::floor(turns);
        const auto ih = static_cast<std::uint64_t>(std::min(
            res.headingBins - 1, static_cast<int>(turns * static_cast<float>(res.headingBins))));
        // Level in the top 2 bits, then 22 bits for x, 24 for z and 16 for the heading. With the
        // level in the key, poses from different resolutions do not compete for one cell.
        return (static_cast<std::uint64_t>(level) << 62) | (cell(rear.position.x - o.x) << 40) |
               (cell(rear.position.y - o.y) << 16) | ih;
    }

    // Obstacle-aware distance, plus what turning to face along that route costs; cheap, so every
    // new node gets it.
    float flatHeuristic(const Pose2& rear, int dir) const {
        const glm::vec2 body = bodyOf(req_.car, rear).position;
        const float flat = field_.at(body);
        if (flat == kInf) return kInf;
        const glm::vec2 down = field_.descent(body);
        if (down == glm::vec2(0.f)) return flat;
        // atan2 takes x first because heading 0 faces +z. off is the angle between the car and the
        // way the route leads.
        const float off = std::fabs(wrapAngle(rear.heading - std::atan2(down.x, down.y)));
        // Rounds to the nearest 10 degrees: 62 degrees gives 6.2, so bin 6. The largest offset,
        // pi, lands in the extra last entry.
        const auto bin = static_cast<std::size_t>(std::lround(off / kPi * kTurnBins));
        const float extra = turnExtra_[static_cast<std::size_t>(dir + 1)][bin];
        // Never more than going the whole way in the dearer direction would cost.
        const float allTheWay = (req_.reverseCost - 1.f) * flat;
        return flat + std::min(extra, std::max(0.f, allTheWay));
    }

    // Cheapest Reeds-Shepp word to the target ignoring obstacles, costed like the search (reverse
    // and gear changes included). Costly, so it is added lazily when a node reaches the top of
    // the queue.
    float curveHeuristic(const Pose2& rear, int dir) const {
        float best = kInf;
        rs::Words words;
        for (const Pose2& t : targets_) {
            rs::allWords(rear, t, radius_, words);
            for (int i = 0; i < words.count; ++i) {
                best = std::min(best, wordCost(words.items[static_cast<std::size_t>(i)], dir));
            }
        }
        // With no word found the estimate is 0, which leaves the flat value in force when step()
        // takes the larger.
        return best == kInf ? 0.f : best;
    }

    // Position is judged at the body centre, where the tolerance is defined; the targets are
    // rear-axle poses but have the same heading as the body.
    bool atGoal(const Pose2& rear) const {
        const Pose2 body = bodyOf(req_.car, rear);
        if (glm::distance(body.position, targetBody_) > req_.goalPositionTolerance) return false;
        return std::any_of(targets_.begin(), targets_.end(), [&](const Pose2& t) {
            return std::fabs(wrapAngle(body.heading - t.heading)) <= req_.goalHeadingTolerance;
        });
    }

    // Pose after part of a primitive, measured from its start: substep 2 of 3 on a 0.75 m step in
    // reverse is -0.5 m. chain() calls this too, so the path returned passes through the very
    // poses that were tested for collisions.
    Pose2 drive(const Pose2& from, float sinH, float cosH, int steer, int dir,
                const Resolution& res, int substep) const {
        const float ds =
            res.step * static_cast<float>(dir * substep) / static_cast<float>(res.substeps);
        return advance(from, sinH, cosH, curvatures_[static_cast<std::size_t>(steer)], ds);
    }

    void expand(int idx) {
        // A copy, not a reference: nodes_ grows in the loop and may move its contents.
        const Node parent = nodes_[static_cast<std::size_t>(idx)];
        const int level = levelOf(parent.pose);
        const Resolution& res = kResolutions[static_cast<std::size_t>(level)];
        const float sinH = std::sin(parent.pose.heading), cosH = std::cos(parent.pose.heading);
        for (int dir : {1, -1}) {
            for (int k = 0; k < static_cast<int>(kSteerFractions.size()); ++k) {
                Pose2 p = parent.pose;
                bool hit = false;
                // The far end is the likeliest to hit.
                for (int s = res.substeps; s >= 1 && !hit; --s) {
                    const Pose2 q = drive(parent.pose, sinH, cosH, k, dir, res, s);
                    // The loop runs from the far end backwards, so the end pose, which becomes the
                    // new node, is caught in its first round.
                    if (s == res.substeps) p = q;
                    hit = world_.collidesRear(q);
                }
                if (hit) continue;
                const float steer = kSteerFractions[static_cast<std::size_t>(k)];
                // The steer term is small and only breaks ties towards straighter moves; the metre
                // price depends on the real gear.
                float g =
                    parent.g + res.step * metreCost(dir) + kSteerCost * std::fabs(steer) * res.step;
                if (parent.dir != 0) {
                    if (parent.dir != dir) g += req_.gearSwitchCost;
                    g += kSteerChangeCost *
                         std::fabs(steer - kSteerFractions[static_cast<std::size_t>(parent.steer)]);
                }
                int& slot = cells_.at(keyOf(p));
                float h = 0.f;
                bool checked = false;
                if (slot >= 0) {
                    // A better node replacing another in its cell inherits its heuristic.
                    Node& other = nodes_[static_cast<std::size_t>(slot)];
                    // An expanded cell is not opened again, even for a cheaper arrival, and an
                    // open one changes hands only for a lower cost. This bounds the number of
                    // nodes at the price of a strictly cheapest path.
                    if (other.state != State::Open || other.g <= g) continue;
                    other.state = State::Dead;
                    h = other.h;
                    checked = other.curveChecked;
                } else {
                    h = flatHeuristic(p, dir);
                    // The slot is left at -1, so a later pose in the same cell is judged by
                    // itself.
                    if (h == kInf) continue;
                }
                slot = static_cast<int>(nodes_.size());
                // Stores the parent's level, not the one at p, because chain() must drive this
                // primitive again with the step length it was made with.
                nodes_.push_back({p, g, h, idx, static_cast<std::int8_t>(k),
                                  static_cast<std::int8_t>(dir), static_cast<std::uint8_t>(level),
                                  State::Open, checked});
                open_.emplace(g + weight_ * h, slot);
            }
        }
    }

    // Tries the cheapest Reeds-Shepp words from the node to a target; on success `out` holds the
    // word's poses (without the node's own).
    bool shootToTarget(const Node& node, std::vector<Sample>& out) const {
        struct Candidate {
            float cost;
            std::size_t target, word;
        };
        // Two buffers, one per target: there are at most two, when the goal may be entered in
        // either direction. The candidates refer to words by index into them.
        std::array<rs::Words, 2> words;
        std::vector<Candidate> candidates;
        for (std::size_t t = 0; t < targets_.size(); ++t) {
            rs::allWords(node.pose, targets_[t], radius_, words[t]);
            for (std::size_t w = 0; w < static_cast<std::size_t>(words[t].count); ++w) {
                candidates.push_back({wordCost(words[t].items[w], node.dir), t, w});
            }
        }
        // Sorted by search cost, so the first word that is free of collisions is also the cheapest
        // of those tried.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
        const std::size_t tries = std::min(candidates.size(), kShotCandidates);
        for (std::size_t i = 0; i < tries; ++i) {
            const Candidate& c = candidates[i];
            out.clear();
            const bool clear =
                sampleWord(node.pose, words[c.target].items[c.word], radius_, kSampleStep, out,
                           [&](const Pose2& p) { return world_.collidesRear(p); });
            const Pose2& target = targets_[c.target];
            // Float rounding along the word leaves its end slightly off. An end within 2 cm is
            // replaced by the exact target; anything further off counts as a failed word.
            if (clear && !out.empty() &&
                glm::distance(out.back().pose.position, target.position) < 0.02f) {
                out.back().pose = target;
                return true;
            }
        }
        // An arrived node appends this list to its path even after a failed shot, so the leftovers
        // of the last attempt have to go.
        out.clear();
        return false;
    }

    // Poses from the root to node `idx`, re-driving each primitive at the sample spacing.
    std::vector<Sample> chain(int idx) const {
        std::vector<int> order;
        // Follows the parents back to the root, whose parent is -1; the list is then turned round
        // to run from root to node.
        for (int i = idx; i >= 0; i = nodes_[static_cast<std::size_t>(i)].parent) {
            order.push_back(i);
        }
        std::reverse(order.begin(), order.end());
        std::vector<Sample> out{{nodes_[static_cast<std::size_t>(order[0])].pose, 1}};
        for (std::size_t i = 1; i < order.size(); ++i) {
            const Node& n = nodes_[static_cast<std::size_t>(order[i])];
            const Node& parent = nodes_[static_cast<std::size_t>(n.parent)];
            const Resolution& res = kResolutions[n.level];
            const float sinH = std::sin(parent.pose.heading);
            const float cosH = std::cos(parent.pose.heading);
            for (int s = 1; s <= res.substeps; ++s) {
                out.push_back({drive(parent.pose, sinH, cosH, n.steer, n.dir, res, s), n.dir});
            }
        }
        return out;
    }

    // Reverses a search-time path: the last pose comes first and every move changes gear sign.
    static std::vector<Sample> toRealTime(const std::vector<Sample>& path) {
        std::vector<Sample> out;
        out.reserve(path.size());
        for (std::size_t j = 0; j < path.size(); ++j) {
            // The gear into a pose is stored with the pose, so after reversal it comes from the
            // following sample with its sign flipped. A, B (+1), C (-1) becomes C, B (+1), A (-1).
            const std::size_t k = path.size() - 1 - j;
            out.push_back({path[k].pose, k + 1 < path.size() ? -path[k + 1].dir : 1});
        }
        return out;
    }

    const PlanRequest& req_;
    const World& world_;
    FlatField field_;
    bool backward_;
    float radius_;
    // 0.9 times reverseCost held between 1 and 1.8: a reverseCost of 1.5 gives 1.35, and 3 gives
    // 1.8. Above 1 it favours nodes near the target over the cheapest path.
    float weight_;                        // on the heuristic
    std::vector<Pose2> roots_, targets_;  // rear-axle poses
    glm::vec2 targetBody_;
    std::vector<float> curvatures_;
    std::array<std::array<float, kTurnBins + 1>, 3> turnExtra_{};  // by direction + 1
    std::vector<Node> nodes_;
    // Smallest cost first, paired with the node's index. Entries are not removed when a node dies;
    // step() checks the state instead.
    std::priority_queue<std::pair<float, int>, std::vector<std::pair<float, int>>, std::greater<>>
        open_;
    CellMap cells_;
    int expansions_ = 0;
    // Starts far above any interval, so the first node expanded takes a shot at once and an open
    // lot is solved without much search.
    int sinceShot_ = 1 << 20;
};

// ---------------------------------------------------------------------------------------------
// Smoothing: eases the kinks between motion primitives without leaving the car's turning limit or
// touching obstacles. End poses of every run stay fixed.

constexpr int kSmoothIterations = 12;
// Moves a point halfway to the midpoint of its neighbours: one that is 0.1 off their line has a
// second difference of 0.2 and moves 0.05.
constexpr float kSmoothRate = 0.25f;

// Works through the run in place, so each point already sees its neighbour's new position. Every
// move is a trial, kept if the turning limit and the collision test allow it and undone otherwise,
// so a run that was drivable stays so.
void smoothRun(Run& run, const World& world, float maxCurvature) {
    std::vector<Pose2>& p = run.poses;
    const int n = static_cast<int>(p.size());
    if (n < 6) return;
    // The rear axle travels along the car's heading, so the heading must follow the line between
    // the neighbouring points; in reverse the car faces against its travel.
    const auto chordHeading = [&](int i) {
        glm::vec2 d = p[static_cast<std::size_t>(i + 1)].position -
                      p[static_cast<std::size_t>(i - 1)].position;
        if (run.dir < 0) d = -d;
        return std::atan2(d.x, d.y);
    };
    // How far the turn between poses j and j+1 exceeds the turning limit.
    const auto excess = [&](int j) {
        // Between poses 0.25 m apart with a maximum curvature of 0.23, up to 0.0575 rad of turn is
        // allowed; a positive result is what lies beyond that.
        const Pose2& a = p[static_cast<std::size_t>(j)];
        const Pose2& b = p[static_cast<std::size_t>(j + 1)];
        return std::fabs(wrapAngle(b.heading - a.heading)) -
               glm::distance(a.position, b.position) * maxCurvature;
    };
    for (int iter = 0; iter < kSmoothIterations; ++iter) {
        // Starting at 2 and stopping before n - 2 keeps the first and last pose untouched, because
        // each step also changes the headings of both neighbours.
        for (int i = 2; i < n - 2; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            const std::array<Pose2, 3> saved = {p[ui - 1], p[ui], p[ui + 1]};
            std::array<float, 4> before{};
            // Moving point i and turning three headings affects the four gaps from i - 2 to i + 2,
            // so those are measured before the change.
            for (int j = 0; j < 4; ++j) before[static_cast<std::size_t>(j)] = excess(i - 2 + j);
            p[ui].position +=
                kSmoothRate * (p[ui - 1].position + p[ui + 1].position - 2.f * p[ui].position);
            for (int j = i - 1; j <= i + 1; ++j)
                p[static_cast<std::size_t>(j)].heading = chordHeading(j);
            bool ok = true;
            for (int j = 0; j < 4 && ok; ++j) {
                // A gap already over the limit may stay as it was but not get worse; one within it
                // may exceed by 1e-4 rad at most.
                ok = excess(i - 2 + j) <= std::max(1e-4f, before[static_cast<std::size_t>(j)]);
            }
            for (int j = i - 1; j <= i + 1 && ok; ++j)
                ok = !world.collidesRear(p[static_cast<std::size_t>(j)]);
            if (!ok) {
                p[ui - 1] = saved[0];
                p[ui] = saved[1];
                p[ui + 1] = saved[2];
            }
        }
    }
}

// A null car means that the poses are to be returned as they are, not shifted from the rear axle.
// The pose at a gear change appears twice, once with each value of reverse.
std::vector<PathPoint> toPathPoints(const std::vector<Run>& runs, const CarShape* car) {
    std::vector<PathPoint> out;
    for (const Run& run : runs) {
        for (const Pose2& pose : run.poses) {
            const Pose2 b = car ? bodyOf(*car, pose) : pose;
            out.push_back({b.position, b.heading, run.dir < 0});
        }
    }
    return out;
}

bool finite(const Pose2& p) {
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.heading);
}

// Returns an empty text for a usable request. Conditions are written as !(x > 0) so that a NaN,
// for which every comparison is false, is refused too.
std::string validate(const PlanRequest& r) {
    const CarShape& c = r.car;
    // The limit of 1.5 rad stays below a quarter turn, where the tangent used for the turning
    // radius would blow up.
    if (!(c.length > 0.f && c.width > 0.f && c.wheelbase > 0.f && c.maxSteer > 0.f &&
          c.maxSteer < 1.5f && std::isfinite(c.rearAxleToCentre))) {
        return "invalid car shape";
    }
    if (!finite(r.start) || !finite(r.goal)) return "start or goal pose is not a number";
    // A single infinite or NaN bound makes the sum non-finite, so one test covers all four.
    if (!(r.boundsMin.x < r.boundsMax.x && r.boundsMin.y < r.boundsMax.y) ||
        !std::isfinite(r.boundsMin.x + r.boundsMin.y + r.boundsMax.x + r.boundsMax.y)) {
        return "invalid lot bounds";
    }
    for (const Obstacle& o : r.obstacles) {
        if (!std::isfinite(o.center.x + o.center.y + o.halfExtents.x + o.halfExtents.y +
                           o.heading)) {
            return "obstacle with a non-finite position or size";
        }
    }
    if (!(r.clearance >= 0.f) || !(r.goalPositionTolerance >= 0.f) ||
        !(r.goalHeadingTolerance >= 0.f) || !(r.reverseCost > 0.f) || !(r.gearSwitchCost >= 0.f)) {
        return "invalid clearance, tolerance or cost";
    }
    if (r.maxExpansions <= 0) return "maxExpansions must be positive";
    return {};
}

// The largest clearance up to `wanted` at which `pose` is free (the start may already be closer).
float clearanceAt(const CarShape& car, const Pose2& pose, const std::vector<Obstacle>& obstacles,
                  float wanted) {
    // Expects a pose that is free at zero clearance, which planPath has checked by then. If the
    // wanted clearance fits, it is returned unchanged.
    if (!poseCollides(car, pose, obstacles, wanted)) return wanted;
    float lo = 0.f, hi = wanted;
    // Halves the bracket ten times, with lo free and hi colliding: from 0.3 m that leaves about
    // 0.0003 m.
    for (int i = 0; i < 10; ++i) {
        const float mid = 0.5f * (lo + hi);
        (poseCollides(car, pose, obstacles, mid) ? hi : lo) = mid;
    }
    // The cut of a tenth keeps the pose off the exact point of contact, where rounding in the
    // world's own test could call it a hit. An obstacle 0.1 m beside the car gives about 0.09.
    return lo * 0.9f;
}

}  // namespace

float wrapAngle(float a) {
    if (a >= -kPi && a < kPi) return a;  // the usual case, cheaply
    // fmod keeps the sign of its input, so a negative remainder needs one more turn. 4 becomes
    // 7.142, then 0.858, then -2.283; pi itself maps to -pi.
    a = std::fmod(a + kPi, kTwoPi);
    if (a < 0.f) a += kTwoPi;
    return a - kPi;
}

// For single arcs. The search calls advance directly, because there one sine and cosine serve all
// the moves from a node.
Pose2 driveArc(const Pose2& from, float curvature, float distance) {
    return advance(from, std::sin(from.heading), std::cos(from.heading), curvature, distance);
}

// Radius of the rear axle's circle at full lock, tighter than the one planPath uses, which keeps
// some steering in hand.
float turningRadius(const CarShape& car) {
    return car.wheelbase / std::tan(car.maxSteer);
}

// Tests every obstacle in turn and ignores the lot bounds; World::collidesRear is the quick form
// for the many poses of a search.
bool poseCollides(const CarShape& car, const Pose2& pose, const std::vector<Obstacle>& obstacles,
                  float clearance) {
    const Box me = carBox(car, pose, clearance);
    return std::any_of(obstacles.begin(), obstacles.end(), [&](const Obstacle& o) {
        return boxesOverlap(me, makeBox(o.center, o.halfExtents, o.heading));
    });
}

// Returns body poses exactly as given, with no car offset and no collision test. Bad input gives
// an empty path, and equal poses give a single point.
std::vector<PathPoint> reedsSheppPath(const Pose2& from, const Pose2& to, float radius,
                                      float step) {
    if (!(radius > 0.f) || !(step > 0.f) || !finite(from) || !finite(to)) return {};
    rs::Words words;
    rs::allWords(from, to, radius, words);
    const rs::Word* best = rs::shortest(words);
    std::vector<Sample> samples{{from, 1}};
    if (best) sampleWord(from, *best, radius, step, samples, [](const Pose2&) { return false; });
    return toPathPoints(splitRuns(samples), nullptr);
}

// Plain length in metres, without any charge for reversing or changing gear.
float reedsSheppLength(const Pose2& from, const Pose2& to, float radius) {
    rs::Words words;
    rs::allWords(from, to, radius, words);
    const rs::Word* best = rs::shortest(words);
    return best ? static_cast<float>(best->total) : kInf;
}

PlanResult planPath(const PlanRequest& req) {
    PlanResult result;
    // Runs first because everything after it relies on finite poses, a non-empty lot and a valid
    // car shape.
    result.failure = validate(req);
    if (!result.failure.empty()) return result;

    // Tested without clearance: standing closer than requested is accepted and handled below, but
    // real contact cannot be planned away.
    if (poseCollides(req.car, req.start, req.obstacles, 0.f)) {
        result.failure = "start pose collides with an obstacle";
        return result;
    }
    if (!footprintInside(req.car, req.start, req.boundsMin, req.boundsMax)) {
        result.failure = "start pose is outside the lot";
        return result;
    }
    if (poseCollides(req.car, req.goal, req.obstacles, 0.f)) {
        result.failure = "goal pose collides with an obstacle";
        return result;
    }
    if (!footprintInside(req.car, req.goal, req.boundsMin, req.boundsMax)) {
        result.failure = "goal pose is outside the lot";
        return result;
    }
    // A start or bay tighter than the requested clearance lowers it for the whole plan.
    const float clearance = std::min(clearanceAt(req.car, req.start, req.obstacles, req.clearance),
                                     clearanceAt(req.car, req.goal, req.obstacles, req.clearance));

    const World world(req, clearance);
    Search forward(req, world, false);
    // Asked before the backward search is built, which saves computing a second distance field for
    // a goal that cannot be reached.
    if (!forward.reachable()) {
        result.failure = "goal is walled off from the start";
        return result;
    }
    Search backward(req, world, true);
    // Both directions take turns; the first to connect wins.
    std::vector<Sample> samples;
    bool found = false;
    std::array<bool, 2> exhausted{false, false};
    // One search running dry does not end the plan, as the other may still connect; failure needs
    // both to be exhausted.
    while (!found && !(exhausted[0] && exhausted[1])) {
        for (std::size_t i = 0; i < 2 && !found; ++i) {
            if (exhausted[i]) continue;
            // The limit applies to both searches together and is checked before each step, which
            // expands at most one node, so the count does not pass it.
            if (forward.expansions() + backward.expansions() >= req.maxExpansions) {
                result.expansions = req.maxExpansions;
                result.failure =
                    "no path found within " + std::to_string(req.maxExpansions) + " expansions";
                return result;
            }
            const Search::Status status = (i == 0 ? forward : backward).step(samples);
            found = status == Search::Status::Found;
            exhausted[i] = status == Search::Status::Exhausted;
        }
    }
    result.expansions = forward.expansions() + backward.expansions();
    if (!found) {
        result.failure = "no path: every reachable pose was explored (" +
                         std::to_string(result.expansions) + " expansions)";
        return result;
    }

    std::vector<Run> runs = splitRuns(samples);
    // The same limit that the primitives and curves were built with, so smoothing does not use up
    // the steering kept in reserve.
    const float maxCurvature = 1.f / planRadius(req.car);
    for (Run& run : runs) smoothRun(run, world, maxCurvature);
    result.points = toPathPoints(runs, &req.car);
    // Going to the rear axle and back leaves rounding in the first point, so the requested start
    // is put in its place with the gear kept. The last point is left alone, because the path may
    // end within tolerance rather than on the goal.
    result.points.front() = {req.start.position, req.start.heading, result.points.front().reverse};
    result.found = true;
    result.failure.clear();
    return result;
}

}  // namespace lumi::vehicle
