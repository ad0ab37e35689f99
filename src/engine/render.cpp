/*
 * Implements texel access, mesh bounds and material lookup for the render model. Colours enter a
 * texture as floats, are stored as bytes and read back divided by 255, and a write that lands
 * raises the version. A renderer uses its shared materials until material() swaps in a private
 * first one, which later calls return.
 */
#include "engine/render.hpp"

#include <algorithm>
#include <cmath>

namespace lumi {

namespace {
std::uint8_t toByte(float v) {
    // Clamping comes first, as a value above 1 would wrap in the byte; 0.5 gives 127.5, stored as
    // 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

Texture::Texture(int w, int h, Color fillColor)
    : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    fill(fillColor);
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return colors::kClear;
    // Four bytes per texel, row by row: at width 10, texel (3, 2) starts at (2 * 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i] / 255.f, rgba[i + 1] / 255.f, rgba[i + 2] / 255.f, rgba[i + 3] / 255.f};
}

void Texture::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    rgba[i] = toByte(c.r);
    rgba[i + 1] = toByte(c.g);
    rgba[i + 2] = toByte(c.b);
    rgba[i + 3] = toByte(c.a);
    ++version;
}

void Texture::fill(Color c) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgba[i] = toByte(c.r);
        rgba[i + 1] = toByte(c.g);
        rgba[i + 2] = toByte(c.b);
        rgba[i + 3] = toByte(c.a);
    }
    ++version;
}

void Mesh::computeBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = Vec3(0.f);
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    boundsMin = boundsMax = positions.front();
    for (const Vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

std::shared_ptr<Material> makeMaterial(std::string name, Color color, float smoothness,
                                       Color emission) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->setColor("_Color", color);
    m->smoothness = smoothness;
    m->emission = emission;
    return m;
}

Color Material::color(std::string_view property) const {
    auto it = colors.find(property);
    return it == colors.end() ? colors::kWhite : it->second;
}

std::shared_ptr<Texture> Material::texture(std::string_view property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

Material& MeshRenderer::material() {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::make_shared<Material>());
        ownsMaterial_ = true;
    } else if (!ownsMaterial_) {
        // Other renderers keep the old material; the copy still points to the same textures.
        sharedMaterials.front() = std::make_shared<Material>(*sharedMaterials.front());
        ownsMaterial_ = true;
    }
    return *sharedMaterials.front();
}

}  // namespace lumi
