#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace lumi {

class Engine;

// --- the render model: data only; a backend draws it ---

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // row 0 is the top row
    std::uint64_t version = 0;       // bumped on every change, so a backend re-uploads
    std::string name;
    bool repeat = true;
    bool smooth = true;

    Texture() = default;
    Texture(int w, int h, Color fill = colors::kWhite);
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
    void fill(Color c);
    void touch() { ++version; }
};

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::uint64_t version = 0;
    std::string name;
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    // The same shape in fewer triangles, drawn in its place by the software preset, where at half
    // the resolution it looks the same (rounded edges and curves a pixel or two across). Null:
    // none.
    std::shared_ptr<Mesh> coarse;
    void computeBounds();
};

struct Material {
    std::string name;
    std::map<std::string, Color, std::less<>> colors{{"_Color", colors::kWhite}};
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
    Color emission{0.f, 0.f, 0.f, 1.f};
    float smoothness = 0.3f;
    bool unlit = false;
    bool transparent = false;

    Color color(std::string_view property = "_Color") const;
    void setColor(std::string_view property, Color c) { colors[std::string(property)] = c; }
    std::shared_ptr<Texture> texture(std::string_view property = "_MainTex") const;
    void setTexture(std::string_view property, std::shared_ptr<Texture> t) {
        textures[std::string(property)] = std::move(t);
    }
};

// A new shared material of one colour.
std::shared_ptr<Material> makeMaterial(std::string name, Color color, float smoothness = 0.3f,
                                       Color emission = {0.f, 0.f, 0.f, 1.f});

class MeshRenderer : public Cloneable<MeshRenderer> {
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool enabled = true;
    bool castShadows = true;
    // A coarser stand-in drawn into the sun's shadow map; null: the mesh itself.
    std::shared_ptr<Mesh> shadowMesh;
    // A coarser mesh drawn when all of the bounds lie farther than `farDistance` from the
    // camera.
    std::shared_ptr<Mesh> farMesh;
    float farDistance = 10.f;

    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o)
        : Cloneable(o),
          mesh(o.mesh),
          sharedMaterials(o.sharedMaterials),
          enabled(o.enabled),
          castShadows(o.castShadows),
          shadowMesh(o.shadowMesh),
          farMesh(o.farMesh),
          farDistance(o.farDistance) {}  // a copy makes its own material again on first use
    MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
        : mesh(std::move(m)), sharedMaterials{std::move(mat)} {}
    // The renderer's own first material: copied from the shared one on first use, so a
    // change reaches this renderer only.
    Material& material();
    std::shared_ptr<Material> sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
    }

private:
    bool ownsMaterial_ = false;
};

struct RenderTarget {
    int width = 0;
    int height = 0;
    std::shared_ptr<Texture> color;  // filled by read-back
};

class Camera : public Cloneable<Camera> {
public:
    enum class Clear { Sky, SolidColor, DepthOnly };
    bool enabled = true;
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 600.f;
    Clear clear = Clear::Sky;
    Color clearColor{0.19f, 0.30f, 0.47f, 1.f};
    int depth = 0;  // drawn in increasing depth order
    std::shared_ptr<RenderTarget> target;
    // A viewport in normalised window coordinates (x, y, w, h), origin top-left.
    Vec4 viewport{0.f, 0.f, 1.f, 1.f};
};

class Light : public Cloneable<Light> {
public:
    enum class Type { Directional, Point, Spot };
    Type type = Type::Directional;
    bool enabled = true;
    Color color{1.f, 0.97f, 0.9f, 1.f};
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 40.f;  // full cone, degrees
    bool shadows = false;
};

struct RenderSettings {
    Color skyTop{0.30f, 0.55f, 0.90f, 1.f};
    Color skyHorizon{0.78f, 0.87f, 0.96f, 1.f};
    Color ground{0.35f, 0.35f, 0.33f, 1.f};
    Color ambient{0.45f, 0.47f, 0.52f, 1.f};
    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1.f};
    float fogDensity = 0.004f;
    float shadowDistance = 30.f;  // metres of the view that get sun shadows
};

// A backend that draws the render model. Headless there is none: rendering does nothing
// and read-back returns the camera's clear colour.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void render(Engine& engine) = 0;
    // Draws `camera` alone into a texture of the given size.
    virtual std::shared_ptr<Texture> renderToTexture(Engine& engine, Camera& camera, int width,
                                                     int height) = 0;
    // The last frame as drawn in the window (for screenshots); null when there is none.
    virtual std::shared_ptr<Texture> captureFrame(Engine& engine) = 0;
};

}  // namespace lumi
