/*
 * Paints textures in code, pixel by pixel, from nothing but the arguments, so the same call gives
 * the same picture. Each public painter hands paint() a function that returns the colour at a
 * pixel, and paint() does the looping and the conversion to bytes. Surfaces build that colour from
 * hashed noise, which passes through valueNoise and fbm to shade(). Marks with clean edges go from
 * a signed distance in pixels through coverage() to over(), which gives them a smooth rim.
 */
#include "engine/procedural_texture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace lumi::textures {

namespace {

// Unsigned arithmetic wraps by definition, so the result is the same on every platform. All three
// inputs at zero give zero.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float random01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    // Dropping 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 then stays below 1,
    // where a full 32-bit value could round up to it.
    return static_cast<float>(hash(x, y, seed) >> 8) / 16777216.f;
}

// Value noise on a lattice that wraps every `period` cells, so it tiles.
float valueNoise(float x, float y, int period, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    // These weights have zero slope at the lattice lines, which hides the grid that straight
    // blending would show. A tx of 0.25 becomes about 0.156.
    const float sx = tx * tx * (3.f - 2.f * tx), sy = ty * ty * (3.f - 2.f * ty);
    auto at = [&](int cx, int cy) {
        // The remainder of a negative number is negative in C++, so the period is added and the
        // remainder taken again: with period 4, cell -1 becomes 3. The period must not be zero.
        const auto wx = static_cast<std::uint32_t>(((cx % period) + period) % period);
        const auto wy = static_cast<std::uint32_t>(((cy % period) + period) % period);
        return random01(wx, wy, seed);
    };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Fractal noise in 0..1 at texture coordinates u, v in 0..1; tiles over the unit square.
float fbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
    float sum = 0.f, amplitude = 1.f, total = 0.f;
    int period = basePeriod;
    for (int i = 0; i < octaves; ++i) {
        // Coordinates and wrap grow together, so each octave tiles over the unit square. The seed
        // changes per octave to keep the layers from repeating one another.
        sum += amplitude * valueNoise(u * period, v * period, period, seed + 101u * i);
        total += amplitude;
        amplitude *= 0.5f;
        period *= 2;
    }
    // Dividing by the weights used, 1.75 for three octaves, keeps the sum in 0..1. It takes at
    // least one octave, or this is 0 / 0.
    return sum / total;
}

// Area covered by a shape at a pixel, from its signed distance in pixels.
float coverage(float distance) {
    // The edge fades over one pixel: half a pixel inside gives 1, on the outline 0.5, half a pixel
    // outside 0.
    return std::clamp(0.5f - distance, 0.f, 1.f);
}

// `top` laid over `under` with the given coverage; a clear result keeps the top's colour.
Color over(Color top, float cover, Color under) {
    const float ta = top.a * cover;
    const float a = ta + under.a * (1.f - ta);
    if (a <= 0.f) return {top.r, top.g, top.b, 0.f};
    // The colours are weighted by their alpha and divided by the total again, so the result is not
    // premultiplied.
    const Vec3 rgb = (Vec3(top) * ta + Vec3(under) * under.a * (1.f - ta)) / a;
    return {rgb.r, rgb.g, rgb.b, a};
}

Color shade(Color c, float factor) {
    return {std::clamp(c.r * factor, 0.f, 1.f), std::clamp(c.g * factor, 0.f, 1.f),
            std::clamp(c.b * factor, 0.f, 1.f), c.a};
}

// Signed distance from p to a closed polygon (negative inside).
float polygonDistance(Vec2 p, const Vec2* v, std::size_t n) {
    // Squared distances are compared all the way through, and one root is taken at the end.
    // Neighbouring points must differ, since the edge's squared length is a divisor.
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.f;
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        // An edge counts when it crosses the height of p on one particular side of it, in either
        // direction. An odd number of such crossings leaves the sign negative, meaning inside.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// Signed distance to an axis-aligned box given by its corners.
float boxDistance(Vec2 p, Vec2 lo, Vec2 hi) {
    const Vec2 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    // q is negative on an axis where p lies between the sides. In the middle of a box of half size
    // (2, 1) it is (-2, -1), and the result is -1, the way to the nearest side.
    const Vec2 q = glm::abs(p - c) - h;
    return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f);
}

template <typename F>
std::shared_ptr<Texture> paint(int width, int height, std::string name, F&& colorAt) {
    auto t = std::make_shared<Texture>(std::max(width, 1), std::max(height, 1), colors::kClear);
    t->name = std::move(name);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            // Colours are taken at pixel centres: four pixels across have u = 0.125, 0.375, 0.625
            // and 0.875. So u and v stay between 0 and 1 without reaching either.
            const Color c = colorAt(x, y, (x + 0.5f) / t->width, (y + 0.5f) / t->height);
            const std::size_t i = (static_cast<std::size_t>(y) * t->width + x) * 4;
            for (int k = 0; k < 4; ++k)
                t->rgba[i + k] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.f, 1.f) * 255.f));
        }
    t->touch();
    return t;
}

}  // namespace

std::shared_ptr<Texture> drawn(int width, int height, std::string name,
                               const std::function<Color(float u, float v)>& colorAt) {
    return paint(width, height, std::move(name),
                 [&](int, int, float u, float v) { return colorAt(u, v); });
}

float noise(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
    return fbm(u, v, basePeriod, octaves, seed);
}

std::shared_ptr<Texture> asphalt(int size, std::uint32_t seed, Color base) {
    return paint(size, size, "asphalt", [&](int x, int y, float u, float v) {
        const float patches = fbm(u, v, 3, 3, seed) - 0.5f;
        // The grain has size / 8 cells, 32 for a size of 256, which makes them 8 pixels wide.
        // `size` must be at least 8, as the period may not be zero.
        const float grain = fbm(u, v, size / 8, 2, seed + 7u) - 0.5f;
        const float speck =
            random01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed + 13u);
        float f = 1.f + patches * 0.16f + grain * 0.12f + (speck - 0.5f) * 0.10f;
        // The specks are evenly spread over 0..1, so about 3% of the pixels become stones and 2.5%
        // pits.
        if (speck > 0.97f) f += 0.22f;   // light stones in the mix
        if (speck < 0.025f) f -= 0.20f;  // pits
        return shade(base, f);
    });
}

std::shared_ptr<Texture> paintLine(int width, int length, Color paintColor, std::uint32_t seed) {
    auto t = paint(width, length, "paint line", [&](int, int, float u, float v) {
        // u covers a quarter of the noise, two of its eight cells, so wear varies less across the
        // line than along it.
        const float wear = fbm(u * 0.25f, v, 8, 3, seed);
        Color c = shade(paintColor, 0.94f + 0.08f * wear);
        // The jump at 0.3 gives worn spots a visible edge: a wear of 0.2 leaves 0.75 of the alpha,
        // one of 0.5 leaves 0.96.
        c.a = paintColor.a * (wear < 0.3f ? 0.55f + wear : 0.92f + 0.08f * wear);
        return c;
    });
    return t;
}

std::shared_ptr<Texture> bayMarking(int width, int height, Color paintColor, float line,
                                    Color fill) {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    // `line` is a fraction of the width; 0.05 of 128 pixels is 6.4. Lines stay at least one pixel
    // wide.
    const float lw = std::max(line * w, 1.f);
    auto t = paint(width, height, "bay marking", [&](int, int, float u, float v) {
        const Vec2 p(u * w, v * h);
        // The smallest distance joins the boxes: both sides and the end at v = 0, with the other
        // end open. They reach past the picture by lw, so no softened rim shows along its border.
        const float d = std::min({boxDistance(p, {-lw, -lw}, {lw, h + lw}),
                                  boxDistance(p, {w - lw, -lw}, {w + lw, h + lw}),
                                  boxDistance(p, {-lw, -lw}, {w + lw, lw})});
        const float wear = fbm(u, v, 4, 3, 11u);
        Color top = paintColor;
        top.a *= 0.86f + 0.14f * wear;
        return over(top, coverage(d), fill);
    });
    t->repeat = false;
    return t;
}

std::shared_ptr<Texture> diagonalStripes(int size, Color a, Color b, int count) {
    const float s = static_cast<float>(std::max(size, 1));
    const float n = static_cast<float>(std::max(count, 1));
    const float pxPerUnit = std::sqrt(2.f) * n / s;  // how fast the stripe phase runs per pixel
    return paint(size, size, "stripes", [&](int x, int y, float, float) {
        // x + y + 1 is the sum of both pixel-centre coordinates. A step of s pixels along x or y
        // adds the whole number n to the phase, so the stripes tile.
        const float g = (x + y + 1.f) * n / s;
        const float f = g - std::floor(g);
        // Signed distance to the nearest stripe edge in units of phase, negative in the first
        // half, which is `a`. Dividing by pxPerUnit makes it pixels: for size 64 and count 4, a
        // stripe's middle at 0.25 lies about 2.8 pixels inside.
        const float inside = f < 0.5f ? -std::min(f, 0.5f - f) : std::min(f - 0.5f, 1.f - f);
        return over(a, coverage(inside / pxPerUnit), b);
    });
}

std::shared_ptr<Texture> arrowDecal(int size, Color paintColor) {
    const float s = static_cast<float>(std::max(size, 1));
    const std::array<Vec2, 7> shape{Vec2{0.50f, 0.06f}, {0.86f, 0.46f}, {0.63f, 0.46f},
                                    {0.63f, 0.94f},     {0.37f, 0.94f}, {0.37f, 0.46f},
                                    {0.14f, 0.46f}};
    std::array<Vec2, 7> px{};
    // The shape is scaled to pixels first because coverage() expects its distance in pixels.
    for (std::size_t i = 0; i < shape.size(); ++i) px[i] = shape[i] * s;
    auto t = paint(size, size, "arrow", [&](int, int, float u, float v) {
        const float d = polygonDistance(Vec2(u, v) * s, px.data(), px.size());
        // The background has the paint's colour at zero alpha, so filtering across the edge does
        // not mix in another colour.
        return over(paintColor, coverage(d), Color(Vec3(paintColor), 0.f));
    });
    t->repeat = false;
    return t;
}

std::shared_ptr<Texture> targetDecal(int size, Color paintColor) {
    const float s = static_cast<float>(std::max(size, 1));
    auto t = paint(size, size, "target", [&](int, int, float u, float v) {
        const float r = glm::length(Vec2(u - 0.5f, v - 0.5f)) * s;
        // Taking the absolute value turns a circle into a band. At size 200 the ring runs from 71
        // to 89 pixels from the centre, around a disc of radius 24.
        const float ring = std::abs(r - 0.40f * s) - 0.045f * s;
        const float dot = r - 0.12f * s;
        return over(paintColor, coverage(std::min(ring, dot)), Color(Vec3(paintColor), 0.f));
    });
    t->repeat = false;
    return t;
}

std::shared_ptr<Texture> carPaint(Color base, int size, std::uint32_t seed) {
    return paint(size, size, "car paint", [&](int x, int y, float, float) {
        const float flake =
            random01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed);
        // Each pixel gets its own brightness between 0.97 and 1.03, with no larger pattern that
        // could show a seam.
        return shade(base, 0.97f + 0.06f * flake);
    });
}

std::shared_ptr<Texture> checker(int size, int cells, Color a, Color b) {
    const int n = std::max(cells, 1);
    return paint(size, size, "checker", [&](int, int, float u, float v) {
        // An even number of cells tiles cleanly; with 3, the first and last cells of a row have
        // the same colour and meet when repeated.
        const int cx = static_cast<int>(u * n), cy = static_cast<int>(v * n);
        return ((cx + cy) % 2 == 0) ? a : b;
    });
}

std::shared_ptr<Texture> flag(int width, int height, const std::vector<Color>& bands,
                              bool vertical) {
    auto t = paint(width, height, "flag", [&](int, int, float u, float v) {
        // This must come before the index below, where size() - 1 would wrap round for an empty
        // list.
        if (bands.empty()) return colors::kWhite;
        const float along = vertical ? u : v;
        const auto i = std::min(static_cast<std::size_t>(along * bands.size()), bands.size() - 1);
        return bands[i];
    });
    t->repeat = false;
    return t;
}

std::shared_ptr<Texture> tyreTread(int width, int height) {
    const Color rubber{0.085f, 0.085f, 0.09f, 1.f};
    const Color groove{0.035f, 0.035f, 0.04f, 1.f};
    // A height of 128 gives 8 blocks. The pattern meets itself at the top and bottom when this is
    // a whole number, so heights above 64 should be multiples of 16.
    const float blocks = std::max(4.f, height / 16.f);
    return paint(width, height, "tyre tread", [&](int x, int y, float u, float v) {
        const float side = std::abs(u - 0.5f);
        // Adding the distance from the middle shifts the grooves equally on both halves, which
        // bends them into a V. They fill 22% of a block and stop short of the shoulders.
        const float g = v * blocks + side * 1.6f;
        const bool chevron = (g - std::floor(g)) < 0.22f && side < 0.42f;
        const bool channel = side < 0.035f;
        const float grain =
            random01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 17u);
        return shade(chevron || channel ? groove : rubber, 0.9f + 0.2f * grain);
    });
}

std::shared_ptr<Texture> grass(int size, std::uint32_t seed) {
    const Color lawn{0.36f, 0.62f, 0.25f, 1.f};
    return paint(size, size, "grass", [&](int x, int y, float u, float v) {
        const float patches = fbm(u, v, 2, 3, seed) - 0.5f;
        const float tufts = fbm(u, v, 16, 2, seed + 1u) - 0.5f;
        const float blade =
            random01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed + 3u);
        Color c = shade(lawn, 1.f + patches * 0.12f + tufts * 0.14f + (blade - 0.5f) * 0.16f);
        // Green alone is raised or lowered once more, by up to 0.015, so patches differ in hue as
        // well as brightness. That can pass 1 again after shade(), hence the second clamp.
        c.g = std::clamp(c.g + patches * 0.03f, 0.f, 1.f);
        return c;
    });
}

std::shared_ptr<Texture> concrete(int size, std::uint32_t seed) {
    const Color stone{0.74f, 0.73f, 0.70f, 1.f};
    return paint(size, size, "concrete", [&](int x, int y, float u, float v) {
        const float patches = fbm(u, v, 4, 4, seed) - 0.5f;
        const float grain =
            random01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed + 5u);
        // Patches change the brightness by at most 5% and grain by 3%, so the stone stays within
        // 0.92 to 1.08 of its base colour.
        return shade(stone, 1.f + patches * 0.10f + (grain - 0.5f) * 0.06f);
    });
}

}  // namespace lumi::textures
