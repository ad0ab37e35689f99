/*
 * Builds triangle meshes for solids, surfaces of revolution and extruded outlines, and joins or
 * transforms finished ones. Shapes go through a Builder: vertices and triangles are appended, then
 * finish() turns the windings to suit the normals, names the mesh, computes its bounds and gives
 * it away. Several shapes are thin wrappers: cylinder and torus hand outlines to lathe, wedge
 * hands one to extrude, sphere and capsule share roundBody. The polygon helpers expect
 * counter-clockwise outlines, which extrude and insetOutline arrange first. merge works without a
 * Builder and keeps the winding of its parts.
 */
#include "engine/procedural_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/core.h>

namespace lumi::meshes {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2.f * kPi;

// Meshes are built without an engine at hand, so bad outlines are reported on stderr.
void warn(const char* text) {
    fmt::print(stderr, "meshes: {}\n", text);
}

// Fills parallel position, normal and uv arrays, so one index names the same vertex in all three.
// A builder serves for a single mesh: finish() moves the pointer out and leaves null behind.
class Builder {
public:
    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m_->positions.push_back(p);
        // Callers may pass a direction of any length except zero, which would normalise to NaN.
        m_->normals.push_back(glm::normalize(n));
        m_->uvs.push_back(uv);
        return static_cast<std::uint32_t>(m_->positions.size() - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        m_->indices.insert(m_->indices.end(), {a, b, c});
    }
    // The corners go around the perimeter; the quad is split along a-c.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // A flat quad from four corners, all sharing one normal.
    void flatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 uvA, Vec2 uvC) {
        // The order in which the four vertex() calls run is unspecified, so the corners may be
        // stored in any order; the returned indices still name the right ones.
        quad(vertex(a, n, uvA), vertex(b, n, {uvC.x, uvA.y}), vertex(c, n, uvC),
             vertex(d, n, {uvA.x, uvC.y}));
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_->positions.size()); }
    Mesh& mesh() { return *m_; }

    // Winds every triangle to agree with its vertex normals, then fills in bounds and name.
    std::shared_ptr<Mesh> finish(std::string name) {
        auto& idx = m_->indices;
        const auto& p = m_->positions;
        const auto& n = m_->normals;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vec3 face = glm::cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
            // A negative dot product means the triangle faces away from its normals. Shapes can
            // therefore emit triangles in either order, as long as their normals point outwards.
            // Zero-area triangles give 0 and stay as they are.
            if (glm::dot(face, n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]]) < 0.f)
                std::swap(idx[i + 1], idx[i + 2]);
        }
        m_->name = std::move(name);
        m_->computeBounds();
        // A member is not moved implicitly on return, so without the move the builder would keep a
        // second owner.
        return std::move(m_);
    }

private:
    std::shared_ptr<Mesh> m_ = std::make_shared<Mesh>();
};

// Shoelace sum: positive for counter-clockwise, negative for clockwise. The square (0,0), (1,0),
// (1,1), (0,1) sums to 2 and gives 1; an empty outline gives 0.
float signedArea(const std::vector<Vec2>& poly) {
    float a = 0.f;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2& p = poly[i];
        const Vec2& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return 0.5f * a;
}

float cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Needs a, b, c counter-clockwise. Points on the border count as inside, so an ear whose edge
// touches another corner is refused.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross2(b - a, p - a) >= 0.f && cross2(c - b, p - b) >= 0.f &&
           cross2(a - c, p - c) >= 0.f;
}

// Outward normal of edge i -> i+1 of a counter-clockwise polygon.
Vec2 outwardNormal(const std::vector<Vec2>& poly, std::size_t i) {
    // Consecutive points must differ, or the zero edge normalises to NaN. An edge running along +x
    // gives (0, -1), which is outside when the interior lies to its left.
    Vec2 d = glm::normalize(poly[(i + 1) % poly.size()] - poly[i]);
    return {d.y, -d.x};
}

// Returns one point per input point, in the same order; extrude's bevel strips rely on that to
// pair the two outlines.
std::vector<Vec2> insetCounterClockwise(const std::vector<Vec2>& poly, float distance) {
    const std::size_t n = poly.size();
    std::vector<Vec2> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing the sum of both normals by 1 + their dot product moves the two edges by exactly
        // `distance`. At a square corner with normals (-1, 0) and (0, -1) the sum is divided by 1,
        // so the point moves in by `distance` on both axes.
        Vec2 n0 = outwardNormal(poly, (i + n - 1) % n), n1 = outwardNormal(poly, i);
        // Sharp corners would shoot far out; their mitre is capped.
        Vec2 miter = (n0 + n1) / std::max(1.f + glm::dot(n0, n1), 0.25f);
        out[i] = poly[i] - miter * distance;
    }
    return out;
}

// Ear clipping for a counter-clockwise simple polygon; returns index triples.
std::vector<std::uint32_t> triangulate(const std::vector<Vec2>& poly) {
    std::vector<std::uint32_t> out;
    std::vector<std::uint32_t> left(poly.size());
    for (std::uint32_t i = 0; i < left.size(); ++i) left[i] = i;
    // Each pass removes one corner or returns, so the loop ends. A simple outline of n points
    // yields n - 2 triangles.
    while (left.size() > 3) {
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            std::uint32_t ia = left[(i + left.size() - 1) % left.size()];
            std::uint32_t ib = left[i];
            std::uint32_t ic = left[(i + 1) % left.size()];
            Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (cross2(b - a, c - b) <= 1e-9f) continue;  // reflex or flat
            bool blocked = false;
            // An ear may be cut off only if no other remaining corner lies in it. The test goes by
            // index, so a different corner at the same position as a, b or c also blocks the ear.
            for (std::uint32_t j : left)
                if (j != ia && j != ib && j != ic && insideTriangle(poly[j], a, b, c)) {
                    blocked = true;
                    break;
                }
            if (blocked) continue;
            out.insert(out.end(), {ia, ib, ic});
            // The ear's tip goes and its neighbours become adjacent, which can change whether they
            // are ears, so the scan starts again from the front.
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Self-touching outline: a fan keeps the cap closed rather than leaving a hole.
            warn("extrude: outline is not simple; capping it with a fan");
            for (std::size_t i = 1; i + 1 < left.size(); ++i)
                out.insert(out.end(), {left[0], left[i], left[i + 1]});
            return out;
        }
    }
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

// Rows of a sphere split at the equator and pulled apart by `halfGap` (a capsule's straight
// part); each row's normal is the unit sphere direction.
std::shared_ptr<Mesh> roundBody(float radius, float halfGap, int segments, std::string name) {
    Builder b;
    segments = std::max(segments, 4);
    // With 16 segments there are 4 rows per hemisphere and 8 in all; fewer than 8 segments still
    // get 2 per hemisphere.
    const int half = std::max(segments / 4, 2);  // rows per hemisphere
    const int rows = 2 * half;
    const float totalHeight = 2.f * (radius + halfGap);
    std::vector<std::uint32_t> rowStart;
    // One row more than a plain sphere needs, because the equator occurs twice. With half = 4,
    // rows 4 and 5 both have k = 4 and differ only in yOff, which makes the straight band between
    // them.
    for (int r = 0; r <= rows + 1; ++r) {
        // Rows 0..half are the top hemisphere, half+1..rows+1 the bottom one.
        int k = r <= half ? r : r - 1;
        float phi = kPi * static_cast<float>(k) / static_cast<float>(rows);
        float yOff = r <= half ? halfGap : -halfGap;
        rowStart.push_back(b.size());
        // The last column repeats the first position with u = 1 instead of 0; sharing the vertex
        // would squeeze the whole texture backwards into the final segment.
        for (int s = 0; s <= segments; ++s) {
            float theta = kTau * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
            Vec3 p = n * radius + Vec3(0.f, yOff, 0.f);
            // v follows height, not the length of the curve, from 0 at the bottom pole to 1 at the
            // top.
            float v = totalHeight > 0.f ? 0.5f + p.y / totalHeight : 0.f;
            b.vertex(p, n, {static_cast<float>(s) / static_cast<float>(segments), v});
        }
    }
    for (int r = 0; r <= rows; ++r) {
        if (r == half && halfGap <= 0.f) continue;  // a sphere has no straight band
        for (int s = 0; s < segments; ++s) {
            auto i0 = rowStart[r] + static_cast<std::uint32_t>(s);
            auto i1 = rowStart[r + 1] + static_cast<std::uint32_t>(s);
            // At the poles a row shrinks to one point, so one triangle of each quad would have no
            // area and is left out.
            if (r != 0) b.tri(i0, i1, i0 + 1);
            if (r != rows) b.tri(i0 + 1, i1, i1 + 1);
        }
    }
    return b.finish(std::move(name));
}

// Each face of a box: its normal, then the directions of u and v as seen from outside.
// The screen shows +x to the right when looking along +z, so a face's right-hand side is
// cross(up, -normal); top and bottom read with +z up.
struct BoxFace {
    Vec3 normal, u, v;
};
constexpr BoxFace kBoxFaces[6] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};

}  // namespace

std::shared_ptr<Mesh> box(Vec3 size) {
    Builder b;
    const Vec3 h = size * 0.5f;
    for (const BoxFace& f : kBoxFaces) {
        // The products work per component, so each vector picks its own half extent. For size (2,
        // 4, 6) the +x face has c = (1, 0, 0), du = (0, 0, 3) and dv = (0, 2, 0).
        Vec3 c = f.normal * h, du = f.u * h, dv = f.v * h;
        b.flatQuad(c - du - dv, c + du - dv, c + du + dv, c - du + dv, f.normal, {0.f, 0.f},
                   {1.f, 1.f});
    }
    return b.finish("Box");
}

// Lays a grid over each face of the sharp box, then pulls the points near edges and corners onto
// the rounding. A face covers 45 degrees of an edge's round in `segments` steps, and its neighbour
// covers the other 45.
std::shared_ptr<Mesh> roundedBox(Vec3 size, float radius, int segments) {
    const Vec3 h = size * 0.5f;
    // A larger radius would make the inner box negative and turn its clamp limits around.
    radius = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
    segments = std::max(segments, 1);
    // Without a radius, the grid points would coincide with their inner points and have no normal
    // direction.
    if (radius <= 0.f) return box(size);
    // Grid steps along one face axis: the two rounded strips, spaced so that their
    // projections onto the rounding are evenly spread in angle, with the flat middle between.
    auto steps = [&](float halfExtent) {
        std::vector<float> out;
        float inner = halfExtent - radius;
        for (int k = 0; k <= segments; ++k) {
            // The last step is exact, so neighbouring faces meet on the same points.
            float a = kPi / 4.f * static_cast<float>(k) / static_cast<float>(segments);
            out.push_back(k == segments ? halfExtent : inner + radius * std::tan(a));
        }
        // The negative half is the positive one mirrored, in rising order. A half extent of 1 with
        // radius 0.25 and one segment gives -1, -0.75, 0.75, 1.
        std::vector<float> t(out.rbegin(), out.rend());
        for (float& x : t) x = -x;
        t.insert(t.end(), out.begin(), out.end());
        return t;
    };
    const Vec3 inner = h - Vec3(radius);
    Builder b;
    auto axisOf = [](Vec3 dir) { return dir.x != 0.f ? 0 : dir.y != 0.f ? 1 : 2; };
    for (const BoxFace& f : kBoxFaces) {
        const int au = axisOf(f.u), av = axisOf(f.v);
        std::vector<float> us = steps(h[au]), vs = steps(h[av]);
        std::uint32_t start = b.size();
        for (float v : vs)
            for (float u : us) {
                Vec3 p = f.normal * h;
                p[au] = u;
                p[av] = v;
                // The nearest point of the inner box is the centre of the rounding here, and the
                // way from it to the grid point is the normal. In the flat middle this leaves the
                // point where it was; the distance is at least `radius`, so it never vanishes.
                Vec3 core = glm::clamp(p, -inner, inner);
                Vec3 n = glm::normalize(p - core);
                // The uvs come from the grid point before it is rounded, so they span the full
                // 0..1 on each face.
                Vec2 uv{glm::dot(p, f.u) / size[au] + 0.5f, glm::dot(p, f.v) / size[av] + 0.5f};
                b.vertex(core + n * radius, n, uv);
            }
        auto cols = static_cast<std::uint32_t>(us.size());
        for (std::uint32_t j = 0; j + 1 < vs.size(); ++j)
            for (std::uint32_t i = 0; i + 1 < cols; ++i) {
                std::uint32_t a = start + j * cols + i;
                b.quad(a, a + 1, a + cols + 1, a + cols);
            }
    }
    return b.finish("RoundedBox");
}

float roundedBoxError(float radius, int segments) {
    segments = std::max(segments, 1);
    // A strip along an edge dips r (1 - cos(half a step)) below the round; a corner's cell is
    // split into triangles on the sphere, each dipping to its plane's distance from the centre
    // (at most: its circumcentre may lie outside it). Either way of splitting is counted.
    const float step = kPi / 4.f / static_cast<float>(segments);
    float dip = 1.f - std::cos(step * 0.5f);
    // Directions spaced by tangent exactly as roundedBox spaces a corner's grid; changing one
    // without the other makes the result wrong.
    auto at = [&](int i, int j) {
        return glm::normalize(Vec3(std::tan(step * static_cast<float>(i)),
                                   std::tan(step * static_cast<float>(j)), 1.f));
    };
    // The dot product is the distance of the triangle's plane from the centre of the unit sphere.
    auto plane = [](Vec3 a, Vec3 b, Vec3 c) {
        return 1.f - std::abs(glm::dot(glm::normalize(glm::cross(b - a, c - a)), a));
    };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < segments; ++j) {
            const Vec3 p = at(i, j), q = at(i + 1, j), r = at(i + 1, j + 1), s = at(i, j + 1);
            dip = std::max({dip, plane(p, q, r), plane(p, r, s), plane(p, q, s), plane(q, r, s)});
        }
    // The dip was found for radius 1 and scales with it. With one segment it is about 0.156, so a
    // radius of 0.05 gives an error near 0.0078.
    return radius * dip;
}

float lodDistance(float error) {
    constexpr float kRows = 1080.f, kFieldOfView = 50.f;
    // Dividing by 360 instead of 180 halves the angle while turning it into radians. A pixel
    // covers about 0.00086 per metre of distance, so an error of 0.001 falls under half a pixel
    // from about 2.3 metres.
    const float pixel = 2.f * std::tan(kFieldOfView * kPi / 360.f) / kRows;  // per metre away
    return error / (0.5f * pixel);
}

void useFarRounding(MeshRenderer& look, std::shared_ptr<Mesh> far, float radius) {
    look.farMesh = std::move(far);
    // The distance is worked out for one segment, so `far` must be built with that. A radius of
    // 0.05 switches at about 18 metres.
    look.farDistance = lodDistance(roundedBoxError(radius, 1));
}

std::shared_ptr<Mesh> lathe(const std::vector<Vec2>& outline, int segments, bool smooth) {
    Builder b;
    segments = std::max(segments, 3);
    // Too short an outline still returns a mesh, empty and named, rather than null.
    if (outline.size() < 2) {
        warn("lathe: an outline needs at least two points");
        return b.finish("Lathe");
    }
    // The normal is the right-hand side of the walk: going straight up, (0, 1), gives (1, 0), away
    // from the axis. Repeated points give zero, which the callers handle.
    auto segNormal = [&](std::size_t i) {  // (radial, y) normal of segment i -> i+1
        Vec2 d = outline[i + 1] - outline[i];
        float len = glm::length(d);
        return len > 0.f ? Vec2(d.y, -d.x) / len : Vec2(0.f);
    };
    float total = 0.f;
    std::vector<float> along{0.f};
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        along.push_back(total += glm::length(outline[i + 1] - outline[i]));
    // When all points coincide, this keeps the v coordinates from becoming 0 / 0.
    if (total <= 0.f) total = 1.f;

    auto ring = [&](Vec2 point, Vec2 normal2, float v) {
        std::uint32_t start = b.size();
        // vertex() normalises what it gets, so a zero normal is replaced by straight up.
        if (glm::length(normal2) <= 0.f) normal2 = {0.f, 1.f};
        for (int s = 0; s <= segments; ++s) {
            float theta = kTau * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 dir{std::sin(theta), 0.f, std::cos(theta)};
            Vec3 p = dir * point.x + Vec3(0.f, point.y, 0.f);
            Vec3 n = dir * normal2.x + Vec3(0.f, normal2.y, 0.f);
            b.vertex(p, n, {static_cast<float>(s) / static_cast<float>(segments), v});
        }
        return start;
    };
    // Where a ring sits on the axis its quads fold into single triangles.
    auto band = [&](std::uint32_t r0, std::uint32_t r1) {
        // A ring's first vertex has theta = 0 and lies at (0, y, radius), so testing it alone
        // tells whether the radius is exactly zero. Both rings must be in the mesh before this is
        // called.
        bool onAxis0 = b.mesh().positions[r0].x == 0.f && b.mesh().positions[r0].z == 0.f;
        bool onAxis1 = b.mesh().positions[r1].x == 0.f && b.mesh().positions[r1].z == 0.f;
        if (onAxis0 && onAxis1) return;
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            if (!onAxis0) b.tri(r0 + s, r0 + s + 1, r1 + s + 1);
            if (!onAxis1) b.tri(r0 + s, r1 + s + 1, r1 + s);
        }
    };
    if (smooth) {
        std::vector<std::uint32_t> rings;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            Vec2 n{0.f};
            // Adding the unit normals of both neighbouring segments gives the direction halfway
            // between them; an end point has one neighbour and takes its normal.
            if (i > 0) n += segNormal(i - 1);
            if (i + 1 < outline.size()) n += segNormal(i);
            // A point on the axis looks straight along it.
            if (outline[i].x <= 0.f && std::abs(n.y) > 0.f) n = {0.f, n.y > 0.f ? 1.f : -1.f};
            if (glm::length(n) > 0.f) n = glm::normalize(n);
            rings.push_back(ring(outline[i], n, along[i] / total));
        }
        for (std::size_t i = 0; i + 1 < rings.size(); ++i) band(rings[i], rings[i + 1]);
    } else {
        // Inner outline points get a ring from each adjoining segment, so no normal is shared
        // across an edge.
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
            Vec2 n = segNormal(i);
            // A repeated point makes a band without height; skipping it loses no surface.
            if (glm::length(n) <= 0.f) continue;
            std::uint32_t r0 = ring(outline[i], n, along[i] / total);
            std::uint32_t r1 = ring(outline[i + 1], n, along[i + 1] / total);
            band(r0, r1);
        }
    }
    return b.finish("Lathe");
}

std::shared_ptr<Mesh> cylinder(float radius, float height, int segments) {
    const float h = height * 0.5f;
    // The walk goes out along the bottom, up the wall and back in along the top. v follows its
    // length: with radius 1 and height 2 the wall takes v from 0.25 to 0.75.
    auto m = lathe({{0.f, -h}, {radius, -h}, {radius, h}, {0.f, h}}, segments);
    m->name = "Cylinder";
    return m;
}

std::shared_ptr<Mesh> sphere(float radius, int segments) {
    return roundBody(radius, 0.f, segments, "Sphere");
}

std::shared_ptr<Mesh> capsule(float radius, float height, int segments) {
    // `height` includes the ends: radius 0.5 and height 2 leave a half gap of 0.5. A height below
    // twice the radius gives a plain sphere of that radius.
    float halfGap = std::max(height * 0.5f - radius, 0.f);
    return roundBody(radius, halfGap, segments, "Capsule");
}

std::shared_ptr<Mesh> plane(Vec2 size, Vec2 uvRepeat) {
    Builder b;
    Vec2 h = size * 0.5f;
    // u runs along +x and v along +z, so a texture's top row lies towards +z.
    b.flatQuad({-h.x, 0.f, -h.y}, {h.x, 0.f, -h.y}, {h.x, 0.f, h.y}, {-h.x, 0.f, h.y},
               {0.f, 1.f, 0.f}, {0.f, 0.f}, uvRepeat);
    return b.finish("Plane");
}

std::shared_ptr<Mesh> wedge(Vec3 size) {
    Vec3 h = size * 0.5f;
    // Side outline (z, y): back edge full height, front edge on the ground.
    auto m = extrude({{-h.z, -h.y}, {h.z, -h.y}, {-h.z, h.y}}, size.x);
    m->name = "Wedge";
    return m;
}

std::shared_ptr<Mesh> torus(float majorRadius, float minorRadius, int majorSegments,
                            int minorSegments) {
    minorSegments = std::max(minorSegments, 3);
    std::vector<Vec2> outline;
    // Round the tube from its inside bottom, outwards, up and back in: the outside stays on
    // the right of the walk.
    for (int i = 0; i <= minorSegments; ++i) {
        // The last step comes a full turn after the first and lands on the same point, which
        // closes the tube while v runs from 0 to 1.
        float a = -kPi / 2.f + kTau * static_cast<float>(i) / static_cast<float>(minorSegments);
        outline.push_back({majorRadius + minorRadius * std::cos(a), minorRadius * std::sin(a)});
    }
    auto m = lathe(outline, majorSegments, true);
    m->name = "Torus";
    return m;
}

std::shared_ptr<Mesh> extrude(const std::vector<Vec2>& outlineIn, float width, float bevel) {
    Builder b;
    std::vector<Vec2> poly;
    for (Vec2 p : outlineIn)  // drop repeated points, which have no edge direction
        if (poly.empty() || glm::length(p - poly.back()) > 1e-6f) poly.push_back(p);
    // The outline closes by itself, so a last point that repeats the first would leave an edge of
    // no length.
    if (poly.size() > 1 && glm::length(poly.front() - poly.back()) <= 1e-6f) poly.pop_back();
    if (poly.size() < 3 || std::abs(signedArea(poly)) <= 0.f) {
        warn("extrude: an outline needs at least three points around an area");
        return b.finish("Extrusion");
    }
    // outwardNormal, the inset and triangulate take the interior to be on the left of each edge.
    if (signedArea(poly) < 0.f) std::reverse(poly.begin(), poly.end());
    const std::size_t n = poly.size();
    const float hw = width * 0.5f;
    // At least a tenth of the width stays straight: for width 2 and bevel 5 the bevel becomes 0.9
    // and xs is 0.1.
    bevel = std::clamp(bevel, 0.f, hw * 0.9f);

    auto edgeNormal = [&](std::size_t i) { return outwardNormal(poly, i); };
    auto to3 = [](Vec2 zy, float x) { return Vec3(x, zy.y, zy.x); };
    auto normal3 = [](Vec2 zy) { return Vec3(0.f, zy.y, zy.x); };

    // The flat sides sit `bevel` inside the outline.
    const std::vector<Vec2> inset = bevel > 0.f ? insetCounterClockwise(poly, bevel) : poly;

    // Cap uvs are measured against the full outline, so a bevelled cap spans a little less than
    // 0..1 and its texture keeps the scale of an unbevelled one.
    Vec2 lo = poly[0], hi = poly[0];
    for (Vec2 p : poly) lo = glm::min(lo, p), hi = glm::max(hi, p);
    Vec2 span = glm::max(hi - lo, Vec2(1e-6f));

    float perimeter = 0.f;
    std::vector<float> along;
    for (std::size_t i = 0; i < n; ++i) {
        along.push_back(perimeter);
        perimeter += glm::length(poly[(i + 1) % n] - poly[i]);
    }
    const float xs = hw - bevel;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        Vec3 nn = normal3(edgeNormal(i));
        // u1 is built from this edge's own length because along[j] wraps to 0 on the last edge. On
        // a unit square that edge runs from 0.75 to 1, where along[0] would send it back to 0.
        float u0 = along[i] / perimeter,
              u1 = (along[i] + glm::length(poly[j] - poly[i])) / perimeter;
        b.quad(
            b.vertex(to3(poly[i], -xs), nn, {u0, 0.f}), b.vertex(to3(poly[j], -xs), nn, {u1, 0.f}),
            b.vertex(to3(poly[j], xs), nn, {u1, 1.f}), b.vertex(to3(poly[i], xs), nn, {u0, 1.f}));
        if (bevel > 0.f)
            for (float s : {-1.f, 1.f}) {
                // The strip goes in by `bevel` while it goes out along x by the same amount, so
                // its normal lies at 45 degrees between the edge's and the side's.
                Vec3 bn = glm::normalize(nn + Vec3(s, 0.f, 0.f));
                b.quad(b.vertex(to3(poly[i], s * xs), bn, {u0, 0.f}),
                       b.vertex(to3(poly[j], s * xs), bn, {u1, 0.f}),
                       b.vertex(to3(inset[j], s * hw), bn, {u1, 1.f}),
                       b.vertex(to3(inset[i], s * hw), bn, {u0, 1.f}));
            }
    }
    // Both caps use the same triangles. They come out facing -x, and finish() turns those of the
    // +x cap around because their normals disagree.
    const std::vector<std::uint32_t> capTris = triangulate(inset);
    for (float s : {-1.f, 1.f}) {
        std::uint32_t start = b.size();
        for (Vec2 p : inset) {
            Vec2 uv = (p - lo) / span;
            // u is mirrored on the -x side, so a picture reads the right way round from both
            // sides.
            b.vertex(to3(p, s * hw), {s, 0.f, 0.f}, {s > 0.f ? uv.x : 1.f - uv.x, uv.y});
        }
        for (std::size_t t = 0; t + 2 < capTris.size(); t += 3)
            b.tri(start + capTris[t], start + capTris[t + 1], start + capTris[t + 2]);
    }
    return b.finish("Extrusion");
}

// Consecutive points must differ, since repeated ones are not dropped here as extrude does. Fewer
// than three points come back unchanged.
std::vector<Vec2> insetOutline(const std::vector<Vec2>& outline, float distance) {
    if (outline.size() < 3) return outline;
    if (signedArea(outline) >= 0.f) return insetCounterClockwise(outline, distance);
    // A clockwise outline is reversed for the helper and the result reversed back, so point i of
    // the result still belongs to point i of the input.
    std::vector<Vec2> ccw(outline.rbegin(), outline.rend());
    std::vector<Vec2> out = insetCounterClockwise(ccw, distance);
    std::reverse(out.begin(), out.end());
    return out;
}

std::shared_ptr<Mesh> withCoarse(std::shared_ptr<Mesh> fine, std::shared_ptr<Mesh> coarse) {
    fine->coarse = std::move(coarse);
    return fine;
}

std::shared_ptr<Mesh> transformed(const Mesh& mesh, const Mat4& transform) {
    // The result has what merge fills in: vertices, triangles, name and bounds. Other fields, such
    // as `coarse`, are not carried over.
    return merge({{std::make_shared<Mesh>(mesh), transform}}, mesh.name);
}

std::shared_ptr<Mesh> merge(const std::vector<MeshPart>& parts, std::string name) {
    auto out = std::make_shared<Mesh>();
    for (const MeshPart& part : parts) {
        if (!part.mesh) continue;
        const Mesh& m = *part.mesh;
        // Indices count from the start of their own mesh, so they shift by the vertices already
        // there: after a part of 24 vertices, index 0 becomes 24.
        const auto base = static_cast<std::uint32_t>(out->positions.size());
        // The inverse transpose keeps normals perpendicular under uneven scaling: stretched by 2
        // along x, (1, 1, 0) becomes (0.5, 1, 0). The transform has to be invertible, so no axis
        // may be scaled to zero.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        // A negative determinant turns triangles inside out; swapping two corners below turns them
        // back.
        const bool mirrored = glm::determinant(glm::mat3(part.transform)) < 0.f;
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            out->positions.push_back(Vec3(part.transform * Vec4(m.positions[i], 1.f)));
            // Parts with missing normals or uvs are filled up with defaults, so the output arrays
            // stay the same length.
            Vec3 nrm = i < m.normals.size() ? normalMatrix * m.normals[i] : Vec3(0.f, 1.f, 0.f);
            out->normals.push_back(glm::length(nrm) > 0.f ? glm::normalize(nrm) : nrm);
            out->uvs.push_back(i < m.uvs.size() ? m.uvs[i] : Vec2(0.f));
        }
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            if (mirrored) std::swap(b, c);
            out->indices.insert(out->indices.end(), {base + a, base + b, base + c});
        }
    }
    out->name = std::move(name);
    out->computeBounds();
    return out;
}

}  // namespace lumi::meshes
