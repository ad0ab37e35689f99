/*
 * Converts presets to and from their names through one table, and settles Auto by looking for
 * known CPU rasterisers in the GL renderer string.
 */
#include "platform/render_preset.hpp"

#include <array>
#include <utility>

namespace lumi {

namespace {

// Both lookups read this table; a preset without a row would be named "auto".
constexpr std::array<std::pair<RenderPreset, std::string_view>, 3> kNames{{
    {RenderPreset::Auto, "auto"},
    {RenderPreset::Full, "full"},
    {RenderPreset::Software, "software"},
}};

}  // namespace

std::optional<RenderPreset> renderPresetNamed(std::string_view name) {
    for (const auto& [preset, n] : kNames)
        if (n == name) return preset;
    // The match is exact, so "Full" with a capital ends here.
    return std::nullopt;
}

std::string_view renderPresetName(RenderPreset preset) {
    for (const auto& [p, n] : kNames)
        if (p == preset) return n;
    return "auto";
}

// Searches within the string, since drivers put versions and other details around the name.
bool isSoftwareRasteriser(std::string_view glRenderer) {
    // Mesa's two, and the one of some browsers and emulators.
    for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader"})
        if (glRenderer.find(name) != std::string_view::npos) return true;
    return false;
}

RenderPreset chooseRenderPreset(RenderPreset wanted, std::string_view glRenderer) {
    // An explicit choice wins, even Full on a CPU rasteriser.
    if (wanted != RenderPreset::Auto) return wanted;
    return isSoftwareRasteriser(glRenderer) ? RenderPreset::Software : RenderPreset::Full;
}

}  // namespace lumi
