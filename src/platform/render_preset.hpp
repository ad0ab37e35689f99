#pragma once

#include <optional>
#include <string_view>

namespace lumi {

// How the 3D scene is drawn. Full: as designed. Software: for a rasteriser that shades on the
// CPU, at a lower internal resolution scaled up (the interface stays at full resolution), with
// cheaper lighting and a smaller shadow map. Auto picks Software on such a rasteriser and Full
// everywhere else.
enum class RenderPreset { Auto, Full, Software };

// "auto", "full" or "software"; nullopt for anything else.
std::optional<RenderPreset> renderPresetNamed(std::string_view name);
std::string_view renderPresetName(RenderPreset preset);

// Whether the GL_RENDERER string names a rasteriser that shades on the CPU.
bool isSoftwareRasteriser(std::string_view glRenderer);

// The preset to draw with (Full or Software) for the one asked for on this GL renderer.
RenderPreset chooseRenderPreset(RenderPreset wanted, std::string_view glRenderer);

}  // namespace lumi
