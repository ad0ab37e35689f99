#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render.hpp"

// Textures drawn in code, so the game ships no image files. Every builder is deterministic
// in its arguments, and patterns that repeat tile without seams. Colours of transparent
// texels keep the paint's colour, so filtered edges never darken.
namespace lumi::textures {

// Road surface: grey grain, speckled aggregate and soft large-scale patches.
std::shared_ptr<Texture> asphalt(int size = 256, std::uint32_t seed = 1,
                                 Color base = {0.33f, 0.33f, 0.34f, 1.f});
// A painted road line along v, slightly worn; put it on a strip as long as the line.
std::shared_ptr<Texture> paintLine(int width = 16, int length = 128, Color paint = colors::kWhite,
                                   std::uint32_t seed = 2);
// A whole parking bay seen from above: lines along the left, right and far (top) edges, the
// near edge open; `line` is the line width as a fraction of the texture width; the inside
// is `fill` (often transparent).
std::shared_ptr<Texture> bayMarking(int width, int height, Color paint, float line = 0.06f,
                                    Color fill = colors::kClear);
// Diagonal stripes of `a` and `b`, `count` of each across the texture (barriers, no-parking
// hatching with a transparent `b`).
std::shared_ptr<Texture> diagonalStripes(int size, Color a, Color b, int count = 4);
// A white-on-transparent arrow pointing to the top of the texture (row 0).
std::shared_ptr<Texture> arrowDecal(int size = 128, Color paint = colors::kWhite);
// A ring with a dot, the target of a parking spot.
std::shared_ptr<Texture> targetDecal(int size = 128, Color paint = colors::kWhite);
// Car paint: the colour with a faint metallic flake.
std::shared_ptr<Texture> carPaint(Color base, int size = 64, std::uint32_t seed = 3);
// Checkered flag (finish line): `cells` squares across.
std::shared_ptr<Texture> checker(int size, int cells, Color a = colors::kWhite,
                                 Color b = colors::kBlack);
// A striped flag: the bands from top to bottom (or left to right when `vertical`).
std::shared_ptr<Texture> flag(int width, int height, const std::vector<Color>& bands,
                              bool vertical = false);
// Tyre rubber with a chevron tread running along v.
std::shared_ptr<Texture> tyreTread(int width = 64, int height = 256);
// Lawn beside the lot.
std::shared_ptr<Texture> grass(int size = 256, std::uint32_t seed = 4);
// A texture drawn from `colorAt(u, v)` at each texel's centre (u, v in 0..1, v down).
std::shared_ptr<Texture> drawn(int width, int height, std::string name,
                               const std::function<Color(float u, float v)>& colorAt);
// Smooth fractal noise in 0..1 at u, v in 0..1; it tiles over the unit square.
float noise(float u, float v, int basePeriod, int octaves, std::uint32_t seed);
// Kerbs and pavements.
std::shared_ptr<Texture> concrete(int size = 256, std::uint32_t seed = 5);

}  // namespace lumi::textures
