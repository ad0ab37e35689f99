/*
 * Measures generated meshes geometrically, by volume, edge pairing, bounds and normals, and
 * compares them with closed-form values or simple rules rather than stored vertex data. The
 * helpers take a finished mesh and keep no state, so the tests are independent of one another.
 * Where expectWellFormed is used it comes first, because the other helpers index positions without
 * range checks. Edge pairing and signed volume complement each other: the first finds holes and
 * lone flipped faces, the second finds a surface that is consistently inside out.
 */
#include "engine/procedural_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <tuple>

namespace lumi {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Enclosed volume by the divergence theorem: positive only if the faces wind outwards.
float signedVolume(const Mesh& m) {
    // Each triangle forms a signed tetrahedron with the origin. On a closed surface the parts
    // outside the solid cancel, so the result does not depend on where the mesh sits; on an open
    // one it would.
    double v = 0.0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
             c = m.positions[m.indices[i + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

// The solid's centroid, strictly inside any convex shape.
Vec3 centroid(const Mesh& m) {
    Vec3 sum{0.f};
    float total = 0.f;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
             c = m.positions[m.indices[i + 2]];
        float v = glm::dot(a, glm::cross(b, c)) / 6.f;
        // A tetrahedron's centroid is the mean of its four corners. The fourth is the origin and
        // adds nothing, hence a quarter of a + b + c, weighted by signed volume. A mesh with zero
        // total volume has no usable result.
        sum += (a + b + c) * 0.25f * v;
        total += v;
    }
    return sum / total;
}

float roundedBoxVolume(Vec3 size, float r) {
    Vec3 c = size - Vec3(2.f * r);
    return c.x * c.y * c.z + 2.f * r * (c.x * c.y + c.y * c.z + c.x * c.z) +
           kPi * r * r * (c.x + c.y + c.z) + 4.f / 3.f * kPi * r * r * r;
}

// Every edge, matched by position, is used once in each direction: no holes, no flipped faces.
bool closedAndConsistent(const Mesh& m) {
    using Key = std::tuple<long, long, long>;
    // Positions are snapped to a grid of 0.0001, so vertices duplicated for separate normals or
    // uvs count as one point, as do values that differ by rounding noise.
    auto key = [](Vec3 p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            Key a = key(m.positions[m.indices[i + e]]);
            Key b = key(m.positions[m.indices[i + (e + 1) % 3]]);
            // An edge whose ends snap together has no direction to pair, as where a triangle
            // collapses at a pole.
            if (a == b) continue;
            ++edges[{a, b}];
        }
    for (const auto& [edge, count] : edges) {
        // Counts are compared with each other rather than with one, so an edge shared by four
        // faces still passes if both directions balance. An empty mesh also passes.
        auto back = edges.find({edge.second, edge.first});
        if (back == edges.end() || back->second != count) return false;
    }
    return true;
}

// A failed ASSERT leaves only this helper, not the calling test, which carries on with its own
// checks.
void expectWellFormed(const Mesh& m) {
    ASSERT_FALSE(m.name.empty());
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // Must hold before the loops below use these indices to read positions and normals.
    for (auto i : m.indices) ASSERT_LT(i, m.positions.size());
    for (Vec3 n : m.normals) ASSERT_NEAR(glm::length(n), 1.f, 1e-4f);
    // Front faces are counter-clockwise: the face normal agrees with the vertex normals.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        auto a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // The cross product's length is twice the triangle's area; a sliver this small has no
        // dependable direction to compare.
        if (glm::length(face) < 1e-7f) continue;
        EXPECT_GT(glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]), 0.f)
            << m.name << " triangle " << i / 3;
    }
    // An empty mesh is expected to have both bounds at zero. The comparison is exact, so stored
    // bounds must come from the final positions.
    Vec3 lo = m.positions.empty() ? Vec3(0.f) : m.positions[0], hi = lo;
    for (Vec3 p : m.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    EXPECT_EQ(m.boundsMin, lo);
    EXPECT_EQ(m.boundsMax, hi);
}

struct ShapeCase {
    const char* label;
    std::function<std::shared_ptr<Mesh>()> make;
    // Half the size on each axis; the checks assume the shape is centred on the origin.
    Vec3 halfExtent;
    float volume;
    float volumeTolerance;  // relative: faceted curves fall a little short
    std::size_t minTriangles, maxTriangles;
};

TEST(ProceduralMesh, ConvexShapesAreClosedOutwardAndSized) {
    // Curved shapes need the looser tolerances: a 24-sided prism fills about 98.9% of its
    // cylinder, inside the 2% allowed. The capsule's length of 3 includes both caps, which leaves
    // a straight part of 2.
    const ShapeCase cases[] = {
        {"box",
         [] {
             return meshes::box({2.f, 1.f, 4.f});
         },
         {1.f, .5f, 2.f},
         8.f,
         1e-4f,
         12,
         12},
        {"rounded box",
         [] {
             return meshes::roundedBox({2.f, 1.f, 4.f}, 0.2f, 3);
         },
         {1.f, .5f, 2.f},
         roundedBoxVolume({2.f, 1.f, 4.f}, 0.2f),
         0.01f,
         100,
         2000},
        {"cylinder",
         [] { return meshes::cylinder(0.5f, 2.f, 24); },
         {.5f, 1.f, .5f},
         kPi * 0.25f * 2.f,
         0.02f,
         24 * 4,
         24 * 4},
        {"sphere",
         [] { return meshes::sphere(1.f, 24); },
         {1.f, 1.f, 1.f},
         4.f / 3.f * kPi,
         0.04f,
         100,
         1200},
        {"capsule",
         [] { return meshes::capsule(0.5f, 3.f, 16); },
         {.5f, 1.5f, .5f},
         kPi * 0.25f * 2.f + 4.f / 3.f * kPi * 0.125f,
         0.04f,
         50,
         800},
        {"lathe cylinder",
         [] {
             // The profile runs from the axis out, up and back to the axis, which closes both
             // ends. Each of the 32 segments then gives two side triangles and one per cap, hence
             // 32 * 4.
             return meshes::lathe({{0.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {0.f, 1.f}}, 32);
         },
         {1.f, 1.f, 1.f},
         2.f * kPi,
         0.02f,
         32 * 4,
         32 * 4},
        {"wedge",
         [] {
             return meshes::wedge({1.f, 2.f, 3.f});
         },
         {.5f, 1.f, 1.5f},
         3.f,
         1e-4f,
         8,
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto m = c.make();
        ASSERT_TRUE(m);
        expectWellFormed(*m);
        EXPECT_TRUE(closedAndConsistent(*m));
        std::size_t tris = m->indices.size() / 3;
        EXPECT_GE(tris, c.minTriangles);
        EXPECT_LE(tris, c.maxTriangles);
        EXPECT_NEAR(signedVolume(*m), c.volume, c.volume * c.volumeTolerance);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m->boundsMax[a], c.halfExtent[a], 1e-4f);
            EXPECT_NEAR(m->boundsMin[a], -c.halfExtent[a], 1e-4f);
        }
        Vec3 centre = centroid(*m);
        // In a convex solid every outward normal points away from an interior point. The computed
        // centroid serves because the wedge's is not at the origin.
        for (std::size_t i = 0; i < m->positions.size(); ++i)
            ASSERT_GT(glm::dot(m->normals[i], m->positions[i] - centre), 0.f) << "vertex " << i;
    }
}

// A rounded box's facets dip below its true rounding by no more than roundedBoxError says,
// and come close to it: points across every triangle, against the exact shape's distance.
// From lodDistance on, that error covers under half a pixel of a 1080-row, 50 degree view.
TEST(ProceduralMesh, RoundedBoxFacetsStayWithinTheirError) {
    struct Case {
        const char* what;
        Vec3 size;
        float radius;
        int segments;
    };
    const Case cases[] = {
        {"a lamp head, one step", {0.34f, 0.12f, 0.6f}, 0.04f, 1},
        {"a lamp head, three steps", {0.34f, 0.12f, 0.6f}, 0.04f, 3},
        {"a kerb, two steps", {44.6f, 0.16f, 0.3f}, 0.05f, 2},
        {"a cube rounded all round", {1.f, 1.f, 1.f}, 0.5f, 4},
        {"a block", {1.2f, 0.6f, 1.2f}, 0.06f, 6},
    };
    for (const Case& c : cases) {
        const auto m = meshes::roundedBox(c.size, c.radius, c.segments);
        const Vec3 inner = c.size * 0.5f - Vec3(c.radius);
        // Distance to the inner box, which is the radius everywhere on the exact surface. Taking
        // abs folds all eight octants into one, and max drops the axes on which the point lies
        // within the inner box.
        auto depth = [&](Vec3 p) {  // below the true surface, positive
            return c.radius - glm::length(glm::max(glm::abs(p) - inner, Vec3(0.f)));
        };
        const float error = meshes::roundedBoxError(c.radius, c.segments);
        float deepest = 0.f;
        for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]],
                       d = m->positions[m->indices[i + 2]];
            // Steps of an eighth in both directions, kept to u + v <= 8, give 45 points per
            // triangle, corners and edges included.
            for (int u = 0; u <= 8; ++u)
                for (int v = 0; u + v <= 8; ++v)
                    deepest =
                        std::max(deepest, depth(a + (b - a) * (u / 8.f) + (d - a) * (v / 8.f)));
        }
        EXPECT_LE(deepest, error * 1.001f + 1e-6f) << c.what;
        EXPECT_GE(deepest, error * 0.7f) << c.what << ": the bound is loose";
        // Height of one pixel at distance 1, about 0.000864, from half the 50 degree view. It
        // grows in proportion to distance, so the ratio below is the error in pixels at
        // lodDistance.
        const float pixel = 2.f * std::tan(25.f * kPi / 180.f) / 1080.f;
        EXPECT_NEAR(error / (meshes::lodDistance(error) * pixel), 0.5f, 1e-4f) << c.what;
    }
}

TEST(ProceduralMesh, TorusNormalsLeaveTheTube) {
    auto m = meshes::torus(1.f, 0.25f, 24, 12);
    expectWellFormed(*m);
    EXPECT_TRUE(closedAndConsistent(*m));
    EXPECT_NEAR(m->boundsMax.x, 1.25f, 1e-4f);
    EXPECT_NEAR(m->boundsMax.y, 0.25f, 1e-4f);
    // The exact volume is 2 * pi^2 * R * r^2 with R = 1 and r = 0.25, about 1.234.
    EXPECT_NEAR(signedVolume(*m), 2.f * kPi * kPi * 0.0625f,
                0.08f * 2.f * kPi * kPi * 0.0625f);  // faceted
    for (std::size_t i = 0; i < m->positions.size(); ++i) {
        Vec3 p = m->positions[i];
        // Normalizing lands on the centre line only because the ring's radius is 1. A torus is not
        // convex, so normals are tested against this nearest point, not the centroid.
        Vec3 core = glm::normalize(Vec3(p.x, 0.f, p.z));  // nearest point of the centre line
        EXPECT_GT(glm::dot(m->normals[i], p - core), 0.f);
    }
}

TEST(ProceduralMesh, PlaneFacesUpWithRepeatedUvs) {
    auto m = meshes::plane({4.f, 2.f}, {3.f, 5.f});
    expectWellFormed(*m);
    EXPECT_EQ(m->indices.size(), 6u);
    for (Vec3 n : m->normals) EXPECT_EQ(n, Vec3(0.f, 1.f, 0.f));
    Vec2 uvMax{0.f};
    for (Vec2 uv : m->uvs) uvMax = glm::max(uvMax, uv);
    EXPECT_EQ(uvMax, Vec2(3.f, 5.f));
    EXPECT_EQ(m->boundsMin, Vec3(-2.f, 0.f, -1.f));
    EXPECT_EQ(m->boundsMax, Vec3(2.f, 0.f, 1.f));
}

TEST(ProceduralMesh, TexturesReadUprightFromOutside) {
    // On a side face v grows upwards and u towards the viewer's right, cross(up, -normal).
    for (const auto& m :
         {meshes::box({2.f, 1.f, 3.f}), meshes::roundedBox({2.f, 1.f, 3.f}, 0.2f)}) {
        SCOPED_TRACE(m->name);
        for (std::size_t i = 0; i < m->positions.size(); ++i) {
            Vec3 n = m->normals[i], p = m->positions[i];
            // Keeps only vertices on flat side faces: top, bottom and rounded normals are skipped,
            // as the formula below holds for axis-aligned sides.
            if (std::abs(n.y) > 0.01f || glm::length(n - glm::round(n)) > 1e-4f) continue;
            // For the +x face this gives +z, so u is z / 3 + 0.5 and runs from 0 at z = -1.5 to 1
            // at z = 1.5. On the -x face the direction flips, which is why the size is taken with
            // abs.
            Vec3 right = glm::cross(kUp, -n);
            EXPECT_NEAR(m->uvs[i].y, p.y + 0.5f, 1e-4f);
            EXPECT_NEAR(m->uvs[i].x,
                        glm::dot(p, right) / std::abs(glm::dot(Vec3(2.f, 1.f, 3.f), right)) + 0.5f,
                        1e-4f);
        }
    }
    // Seen from above, a plane's texture has its top towards +z and its right towards +x.
    auto plane = meshes::plane({4.f, 2.f});
    for (std::size_t i = 0; i < plane->positions.size(); ++i) {
        EXPECT_EQ(plane->uvs[i].x, plane->positions[i].x > 0.f ? 1.f : 0.f);
        EXPECT_EQ(plane->uvs[i].y, plane->positions[i].z > 0.f ? 1.f : 0.f);
    }
}

TEST(ProceduralMesh, ExtrudesConcaveOutlinesOfEitherWinding) {
    // A side outline with a step, like a bonnet below a cabin: 4 x 1 base, 2 x 1 on top.
    std::vector<Vec2> outline{{-2.f, 0.f}, {2.f, 0.f}, {2.f, 1.f},
                              {0.f, 1.f},  {0.f, 2.f}, {-2.f, 2.f}};
    const float area = 6.f;
    for (bool reversed : {false, true}) {
        std::vector<Vec2> o = outline;
        if (reversed) std::reverse(o.begin(), o.end());
        for (float bevel : {0.f, 0.1f}) {
            SCOPED_TRACE(testing::Message() << "reversed " << reversed << " bevel " << bevel);
            auto m = meshes::extrude(o, 1.5f, bevel);
            expectWellFormed(*m);
            EXPECT_TRUE(closedAndConsistent(*m));
            // The outline's x is laid along z, its y stays up, and the depth of 1.5 is centred on
            // x. The same bounds are expected with a bevel, so it must cut into the solid and not
            // enlarge it.
            EXPECT_EQ(m->boundsMin, Vec3(-0.75f, 0.f, -2.f));
            EXPECT_EQ(m->boundsMax, Vec3(0.75f, 2.f, 2.f));
            float v = signedVolume(*m);
            if (bevel == 0.f)
                EXPECT_NEAR(v, area * 1.5f, 1e-3f);
            else {
                EXPECT_LT(v, area * 1.5f);
                EXPECT_GT(v, area * 1.5f * 0.9f);
            }
        }
    }
}

TEST(ProceduralMesh, MergeAndTransformKeepFacesOutward) {
    auto cube = meshes::box({1.f, 1.f, 1.f});
    Mat4 mirror = glm::scale(Mat4(1.f), Vec3(-1.f, 2.f, 1.f));
    Mat4 moved = glm::translate(Mat4(1.f), Vec3(5.f, 0.f, 0.f));
    // The second matrix scales first and then moves, putting that cube at x 4.5 to 5.5. Its
    // negative determinant reverses winding, so merge has to flip those triangles back; otherwise
    // the volumes would sum to 1 - 2 instead of 1 + 2.
    auto merged = meshes::merge({{cube, Mat4(1.f)}, {cube, moved * mirror}}, "Pair");
    expectWellFormed(*merged);
    EXPECT_EQ(merged->name, "Pair");
    EXPECT_EQ(merged->positions.size(), 2 * cube->positions.size());
    EXPECT_NEAR(signedVolume(*merged), 1.f + 2.f, 1e-4f);
    EXPECT_EQ(merged->boundsMax, Vec3(5.5f, 1.f, 0.5f));

    auto turned = meshes::transformed(*cube, glm::rotate(Mat4(1.f), kPi / 2.f, kRight));
    expectWellFormed(*turned);
    EXPECT_NEAR(signedVolume(*turned), 1.f, 1e-4f);
}

// Collinear points enclose no area and a single profile point sweeps no surface. Both calls must
// still return a mesh object, since the results are dereferenced without a null check.
TEST(ProceduralMesh, BadOutlinesGiveEmptyMeshes) {
    auto flat = meshes::extrude({{0.f, 0.f}, {1.f, 0.f}, {2.f, 0.f}}, 1.f);
    EXPECT_TRUE(flat->indices.empty());
    auto dot = meshes::lathe({{1.f, 0.f}});
    EXPECT_TRUE(dot->indices.empty());
    EXPECT_FALSE(dot->name.empty());
}

}  // namespace
}  // namespace lumi
