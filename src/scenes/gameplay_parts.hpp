#pragma once

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "scenes/ui_kit.hpp"

// The pieces the "GamePlay" scene is assembled from; shared by its source files only.
namespace lumi {

class GameManager;
class ControlOptions;
class LeverHandler;
class LevelKeys;
class speedcheck;

namespace gameplay {

// Everything the level's scripts are wired to, gathered while the scene is built.
struct Level {
    Scene& scene;
    GameManager& gm;
    LeverHandler& lever;
    ControlOptions& options;
    LevelKeys& keys;
    int mode = 1;
    int level = 1;
    Object* confettiTemplate = nullptr;
    Object* coinTemplate = nullptr;
    Object* confettiLayer = nullptr;  // shown at completion
    Object* confettiLeft = nullptr;   // where the bursts come from
    Object* confettiRight = nullptr;
    std::vector<Object*> steeringWheels;
    std::vector<Object*> turnButtons;
    std::vector<Object*> levers;  // objects carrying the levers' scroll bars
};

// Canvases, bottom to top.
void buildDrivingControls(Level& level);               // "Canvas1": both hands' controls
void buildStatus(Level& level);                        // "Canvas3": cash, coins, the fill circle
void buildHud(Level& level);                           // "Canvas2": clocks, buttons, speed
void buildPrompts(Level& level);                       // the key and the seatbelt
void buildPanels(Level& level);                        // banners, pause, result and option panels
void buildTemplates(Level& level, Object& templates);  // coin and confetti

// --- shared look ---

inline constexpr Color kGlass{0.06f, 0.08f, 0.12f, 0.62f};  // controls over the world
inline constexpr Color kGlassEdge{1.f, 1.f, 1.f, 0.16f};
inline constexpr Color kGold{1.f, 0.78f, 0.16f, 1.f};
inline constexpr Color kCardShade{0.f, 0.f, 0.f, 0.35f};

// The parking circle hangs from the top middle of its canvas, its caption under it; it stays
// up at a level's end, so the outcome banners, which show then, begin below its caption.
inline constexpr float kCircleTop = 200.f;
inline constexpr float kCircleSize = 250.f;
inline constexpr float kCircleCaptionGap = 14.f;
inline constexpr float kCircleCaptionHeight = 56.f;
inline constexpr float kCircleBottom =
    kCircleTop + kCircleSize + kCircleCaptionGap + kCircleCaptionHeight;

// An icon in a round glass button.
ui::ButtonParts roundButton(Object& parent, std::string name, UiRect rect,
                            std::shared_ptr<Texture> icon, Color tint = ui::theme::kText,
                            Color face = kGlass);
// A card with a coloured header band and a title; returns the card.
Object& card(Object& parent, std::string name, UiRect rect, const std::string& title, Color header);
// A drop shadow behind a rounded rect of `rect`.
Object& shadow(Object& parent, std::string name, UiRect rect, float corner);
// The same rect mirrored left to right (the left-handed layout).
UiRect mirrored(UiRect rect);
// The mode's name in capitals ("EASY"); empty for no valid mode.
std::string modeCaption(int mode);

}  // namespace gameplay
}  // namespace lumi
