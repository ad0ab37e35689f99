#pragma once

#include <memory>
#include <vector>

#include "engine/math.hpp"
#include "engine/render.hpp"

// Meshes built in code. Every mesh is centred at the origin unless said otherwise, wound
// counter-clockwise seen from the front (right-handed, y up), with unit normals, uvs, bounds
// and a name. Textures read upright from outside: v runs up (v = 0 is an image's bottom
// row), u to the right as the screen shows it (+x is right when looking along +z).
namespace lumi::meshes {

std::shared_ptr<Mesh> box(Vec3 size);
// `fine`, with `coarse` as the stand-in the software preset draws in its place (Mesh::coarse).
std::shared_ptr<Mesh> withCoarse(std::shared_ptr<Mesh> fine, std::shared_ptr<Mesh> coarse);
// A box with its edges and corners rounded; `segments` steps per quarter round.
std::shared_ptr<Mesh> roundedBox(Vec3 size, float radius, int segments = 3);
// How far, at most, the facets of roundedBox(size, radius, segments) lie inside its true
// rounding; a finer one lies between, so a coarser one differs from it by no more.
float roundedBoxError(float radius, int segments);
// The distance from which `error` metres look smaller than half a pixel on the screens the
// game is drawn for (up to 1080 rows high, a field of view of 50 degrees or more): where a
// coarser mesh that close to a fine one may stand in for it (MeshRenderer::farMesh).
float lodDistance(float error);
// Lets `look`, showing a roundedBox of `radius`, draw `far` (that box with one step per quarter
// round) from where its facets look the same.
void useFarRounding(MeshRenderer& look, std::shared_ptr<Mesh> far, float radius);
// Axis y, centred, with caps.
std::shared_ptr<Mesh> cylinder(float radius, float height, int segments = 24);
std::shared_ptr<Mesh> sphere(float radius, int segments = 24);
// Axis y; `height` is the total height including both round ends.
std::shared_ptr<Mesh> capsule(float radius, float height, int segments = 16);
// In x/z, facing +y.
std::shared_ptr<Mesh> plane(Vec2 size, Vec2 uvRepeat = {1.f, 1.f});
// A ramp: full height at -z, falling to nothing at +z, the sloped face looking up and forward.
std::shared_ptr<Mesh> wedge(Vec3 size);
// A ring about the y axis: `majorRadius` to the tube's centre line, `minorRadius` the tube.
std::shared_ptr<Mesh> torus(float majorRadius, float minorRadius, int majorSegments = 24,
                            int minorSegments = 12);

// A surface of revolution about the y axis. Each point is (distance from the axis, y); walk
// the outline so that the outside lies on your right (bottom to top along an outer wall).
// Unsmoothed, every outline segment keeps its own normal, for crisp grooves and edges.
std::shared_ptr<Mesh> lathe(const std::vector<Vec2>& outline, int segments = 24,
                            bool smooth = false);

// A closed side outline extruded across x, `width` wide and centred. Each point is
// (z, y): z along the length, y up; either winding, concave outlines allowed. `bevel`
// chamfers the edges where the outline's faces meet the flat sides.
std::shared_ptr<Mesh> extrude(const std::vector<Vec2>& outline, float width, float bevel = 0.f);

// The outline moved inwards by `distance` (mitred corners); for (z, y) outlines as above.
std::vector<Vec2> insetOutline(const std::vector<Vec2>& outline, float distance);

// A copy moved by `transform` (normals follow, and winding is kept under mirroring).
std::shared_ptr<Mesh> transformed(const Mesh& mesh, const Mat4& transform);

struct MeshPart {
    std::shared_ptr<const Mesh> mesh;
    Mat4 transform{1.f};
};
// One mesh made of several, each placed by its transform.
std::shared_ptr<Mesh> merge(const std::vector<MeshPart>& parts, std::string name = "Merged");

}  // namespace lumi::meshes
