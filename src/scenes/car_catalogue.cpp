/*
 * Draws the garage's paints and decals as textures and fits a car with the scripts that apply the
 * player's choices. Each design is a function from (u, v) to a colour, held in a table whose index
 * is the paint or decal number, so reordering a table changes what an existing number means. The
 * tables become textures through the asset cache, which lets cars share them. A car then gets its
 * own copy of the paint list, with its built paint in slot 0, before the list goes to the scripts.
 */
#include "scenes/car_catalogue.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "engine/procedural_texture.hpp"
#include "game/garage/PlayernameNumberplate.hpp"
#include "game/garage/carbodyOnOff.hpp"
#include "game/garage/changetexture1.hpp"
#include "game/garage/changetexture2.hpp"
#include "game/garage/flagchanges.hpp"
#include "game/garage/innerwheelfinal.hpp"
#include "game/garage/roof_move.hpp"
#include "game/garage/roof_move_mainmenu.hpp"
#include "game/garage/wheelselected.hpp"
#include "platform/vehicle/car_design.hpp"

namespace lumi {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kPaintSize = 64;
constexpr int kDecalSize = 128;

// Eases from 0 at a to 1 at b, flat at both ends; a and b must differ. With a = 0.3 and b = 0.7, x
// = 0.4 gives t = 0.25 and a result of about 0.16.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

Color mix(Color a, Color b, float t) {
    return glm::mix(a, b, t);
}

// Flake: fine grain that catches the light, `amount` of brightness either way.
float flake(float u, float v, float amount, std::uint32_t seed) {
    // Noise of 0.5 leaves the brightness alone; 0.75 with an amount of 0.10 gives 1.05.
    return 1.f + amount * (textures::noise(u, v, 32, 1, seed) - 0.5f) * 2.f;
}

// Alpha is forced to 1, so this suits paints; decals carry coverage in alpha and go through ink
// instead.
Color lit(Color c, float factor) {
    return {std::clamp(c.r * factor, 0.f, 1.f), std::clamp(c.g * factor, 0.f, 1.f),
            std::clamp(c.b * factor, 0.f, 1.f), 1.f};
}

// A paint or decal: its colour at (u, v). v runs across the bonnet and roof and up the sides;
// a decal's alpha is its coverage.
struct Pattern {
    const char* name;
    std::function<Color(float, float)> at;
};
using Paint = Pattern;
using Decal = Pattern;

// Entries 1.. of `list` drawn at `size`, once per engine; entry 0 is left null.
template <std::size_t N>
std::vector<std::shared_ptr<Texture>> drawAll(AssetCache& assets, const char* kind,
                                              const std::array<Pattern, N>& list, int size) {
    std::vector<std::shared_ptr<Texture>> out(N);
    // Starts at 1 because entry 0 has no function to call. The cache key holds the kind and index
    // but not the size, so one kind must keep to one size. The lambda borrows the arguments by
    // reference and must run before this function returns.
    for (std::size_t i = 1; i < N; ++i)
        out[i] = assets.get<Texture>(fmt::format("garage {} {}", kind, i), [&, i] {
            return textures::drawn(size, size, fmt::format("{} {}", kind, i), list[i].at);
        });
    return out;
}

Paint solid(const char* name, Color c) {
    return {name, [c](float u, float v) { return lit(c, flake(u, v, 0.02f, 7)); }};
}

Paint metallic(const char* name, Color c) {
    return {name, [c](float u, float v) {
                const float grain = flake(u, v, 0.10f, 11);
                // A second noise varies the brightness by up to 6% either way, on top of the
                // grain's 10%.
                const float sheen = 0.94f + 0.12f * textures::noise(u, v, 2, 2, 13);
                return lit(c, grain * sheen);
            }};
}

const std::array<Paint, kPaintCount>& paints() {
    // Built on the first call. The array's size is fixed by kPaintCount: raising that without
    // adding an entry leaves a null name and an empty function, which throws when drawn.
    static const std::array<Paint, kPaintCount> all{
        Paint{"STOCK", nullptr},
        metallic("PEARL", {0.90f, 0.90f, 0.86f, 1.f}),
        metallic("MIDNIGHT", {0.06f, 0.065f, 0.08f, 1.f}),
        solid("CANDY RED", {0.78f, 0.03f, 0.05f, 1.f}),
        metallic("VOLT BLUE", {0.06f, 0.30f, 0.92f, 1.f}),
        solid("LIME", {0.46f, 0.84f, 0.10f, 1.f}),
        metallic("SUNSET", {1.0f, 0.46f, 0.06f, 1.f}),
        metallic("VIOLET", {0.38f, 0.12f, 0.62f, 1.f}),
        metallic("GOLD", {0.86f, 0.64f, 0.20f, 1.f}),
        // A carbon weave: alternating twill cells with a soft gloss.
        Paint{"CARBON",
              [](float u, float v) {
                  // Sixteen cells each way, 4 texels wide at kPaintSize. Neighbours shade along
                  // different axes, which gives the woven look. At u = v = 0.1 the cell is (1, 1),
                  // fx is 0.6 and the brightness factor about 1.29; it stays between 1.0 and 1.3.
                  const int cx = static_cast<int>(u * 16.f), cy = static_cast<int>(v * 16.f);
                  const float fx = u * 16.f - cx, fy = v * 16.f - cy;
                  const bool across = ((cx + cy) & 1) == 0;
                  const float weave = 0.5f + 0.5f * std::sin((across ? fx : fy) * kPi);
                  return lit({0.10f, 0.105f, 0.11f, 1.f}, 0.7f + 0.6f * weave);
              }},
        // Woodland camouflage: three blotch layers over olive.
        Paint{"CAMO",
              [](float u, float v) {
                  Color c{0.33f, 0.38f, 0.20f, 1.f};
                  // Order matters: each later layer paints over the earlier ones, so the pale
                  // patches win where all three pass.
                  if (textures::noise(u, v, 4, 3, 21) > 0.55f) c = {0.45f, 0.36f, 0.22f, 1.f};
                  if (textures::noise(u, v, 5, 3, 22) > 0.60f) c = {0.12f, 0.14f, 0.10f, 1.f};
                  if (textures::noise(u, v, 6, 3, 23) > 0.66f) c = {0.62f, 0.60f, 0.45f, 1.f};
                  return c;
              }},
        // A colour-shift pearl: teal to violet as the light moves over it.
        Paint{"CHAMELEON",
              [](float u, float v) {
                  // Noise up to 0.3 is pure teal and from 0.7 pure violet; 0.5 is an even blend.
                  const float t = textures::noise(u, v, 2, 3, 31);
                  const Color c = mix({0.05f, 0.62f, 0.58f, 1.f}, {0.55f, 0.12f, 0.70f, 1.f},
                                      smoothstep(0.3f, 0.7f, t));
                  return lit(c, flake(u, v, 0.08f, 32));
              }},
    };
    return all;
}

// The clamp lets callers add bands together without coverage passing 1.
Color ink(Color c, float cover) {
    return {c.r, c.g, c.b, std::clamp(cover, 0.f, 1.f)};
}

// Coverage of a band of half-width `half` about `centre` along `x`, softened by one texel.
float band(float x, float centre, float half) {
    // Coverage is full up to half - texel, 0.5 at exactly half and gone at half + texel. A
    // half-width under 1/128 would never reach full coverage, even at the centre.
    const float texel = 1.f / kDecalSize;
    return 1.f - smoothstep(half - texel, half + texel, std::abs(x - centre));
}

const std::array<Decal, kDecalCount>& decals() {
    // The decals capture these colours by value because the static table outlives them; references
    // would dangle after the first call.
    const Color white{0.97f, 0.97f, 0.97f, 1.f}, black{0.04f, 0.04f, 0.05f, 1.f},
        yellow{1.f, 0.82f, 0.08f, 1.f}, gold{0.92f, 0.72f, 0.25f, 1.f};
    static const std::array<Decal, kDecalCount> all{
        Decal{"NONE", nullptr},
        Decal{"TWIN STRIPES",
              [=](float, float v) {
                  return ink(white, band(v, 0.42f, 0.045f) + band(v, 0.58f, 0.045f));
              }},
        Decal{"BOLD STRIPE", [=](float, float v) { return ink(black, band(v, 0.5f, 0.13f)); }},
        Decal{"CHEQUERS",
              [=](float u, float v) {
                  // Squares are 1/32 across, and the band's half-width is about three of them, so
                  // six rows show.
                  const bool dark = (static_cast<int>(u * 32.f) + static_cast<int>(v * 32.f)) % 2;
                  return ink(dark ? black : white, band(v, 0.5f, 0.094f));
              }},
        Decal{"HAZARD",
              [=](float u, float v) {
                  const float g = (u + v) * 8.f;
                  // The fraction of g is the place within one diagonal stripe: black from 0.25 to
                  // 0.75, yellow elsewhere. At u = 0.3, v = 0.5, g is 6.4, so the fraction 0.4 is
                  // black.
                  const float stripe = band(g - std::floor(g), 0.5f, 0.25f);
                  return ink(stripe > 0.5f ? black : yellow, band(v, 0.5f, 0.16f));
              }},
        Decal{"FLAMES",
              [=](float u, float v) {
                  // Tongues licking in from both edges, yellow at the root and red at the tip.
                  const float edge = std::min(v, 1.f - v);
                  // Depends on u alone, so each tongue has one length, mirrored at both edges. The
                  // sine factor runs from 0.6 to 1.0; the 0.10 base also keeps the division below
                  // away from zero.
                  const float reach =
                      0.10f + 0.22f * textures::noise(u, 0.5f, 8, 2, 41) *
                                  (0.6f + 0.4f * std::sin(u * kPi * 16.f) * 0.5f + 0.2f);
                  const float cover = 1.f - smoothstep(reach - 0.01f, reach + 0.01f, edge);
                  const Color c = mix(yellow, {0.92f, 0.16f, 0.05f, 1.f}, edge / reach);
                  return ink(c, cover);
              }},
        Decal{"DOTS",
              [=](float u, float v) {
                  const float x = u * 8.f - std::floor(u * 8.f) - 0.5f;
                  const float y = v * 8.f - std::floor(v * 8.f) - 0.5f;
                  // The distance is measured in cells, then divided by 8 to return to texture
                  // units, so band softens the rim by the same texel as elsewhere.
                  return ink(white, band(std::sqrt(x * x + y * y) / 8.f, 0.f, 0.26f / 8.f));
              }},
        Decal{"SPLATTER",
              [=](float u, float v) {
                  const float n = textures::noise(u, v, 8, 3, 51);
                  return ink(black, smoothstep(0.60f, 0.64f, n));
              }},
        Decal{"LIGHTNING",
              [=](float u, float v) {
                  // Falls from 1 at a cell's edge to 0 at its middle, so the bolt's centre zigzags
                  // between v = 0.65 and v = 0.35, eight times across.
                  const float saw = std::abs(u * 8.f - std::floor(u * 8.f) - 0.5f) * 2.f;
                  return ink(yellow, band(v, 0.35f + 0.3f * saw, 0.05f));
              }},
        Decal{"PINSTRIPE",
              [=](float, float v) {
                  float cover = 0.f;
                  for (float c : {0.30f, 0.34f, 0.66f, 0.70f}) cover += band(v, c, 0.008f);
                  return ink(gold, cover);
              }},
        Decal{"TIGER",
              [=](float u, float v) {
                  // The noise shifts u a little differently at each v, which bends the stripes.
                  const float wobble = 0.08f * (textures::noise(u, v, 4, 2, 61) - 0.5f);
                  const float g = (u + wobble) * 12.f;
                  const float f = g - std::floor(g);
                  const float edge = std::min(v, 1.f - v);
                  // Taken from u alone so that a stripe ends at a steady depth. At most 0.40, it
                  // leaves the middle from v = 0.40 to 0.60 bare.
                  const float length = 0.18f + 0.22f * textures::noise(u, 0.f, 12, 1, 62);
                  return ink(black, band(f, 0.5f, 0.18f) * (edge < length ? 1.f : 0.f));
              }},
    };
    return all;
}

}  // namespace

const char* paintName(int colour) {
    // Out-of-range numbers take the nearest entry: -1 reads STOCK and 99 reads CHAMELEON.
    return paints()[static_cast<std::size_t>(std::clamp(colour, 0, kPaintCount - 1))].name;
}

const char* decalName(int decal) {
    return decals()[static_cast<std::size_t>(std::clamp(decal, 0, kDecalCount - 1))].name;
}

std::vector<std::shared_ptr<Texture>> paintCatalogue(AssetCache& assets) {
    return drawAll(assets, "paint", paints(), kPaintSize);
}

std::vector<std::shared_ptr<Texture>> decalCatalogue(AssetCache& assets) {
    return drawAll(assets, "decal", decals(), kDecalSize);
}

void addCarAppliers(Object& car, CarStage stage) {
    AssetCache& assets = car.engine().assets();
    auto paintList = paintCatalogue(assets);
    // Colour 0 is the paint the car was built with.
    vehicle::Livery look(car);
    // The list is this car's own copy, so filling slot 0 leaves other cars' lists alone. It is
    // read before the appliers go on.
    paintList[0] = look.paintTexture();
    if (auto* def = car.get<vehicle::CarDefinition>(); def && paintList[0])
        paintList[0]->name = fmt::format("stock paint {}", def->garageIndex);
    // All three scripts get the same list, so a colour number means the same paint in each.
    car.add<changetexture1>().m_MainTexture = paintList;
    car.add<changetexture2>().m_MainTexture = paintList;
    auto& body = car.add<carbodyOnOff>();
    body.m_MainTexture = paintList;
    body.m_Decals = decalCatalogue(assets);
    car.add<wheelselected>();
    car.add<innerwheelfinal>();
    car.add<PlayernameNumberplate>();
    car.add<flagchanges>();
    // A car without a sunroof part gets neither mover; otherwise the stage picks exactly one.
    if (Object* roof = vehicle::findPart(car, vehicle::parts::kSunroof)) {
        if (stage == CarStage::Showroom) {
            roof->add<roof_move_mainmenu>();
        } else {
            roof->add<roof_move>();
        }
    }
}

}  // namespace lumi
