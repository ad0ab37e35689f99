#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.hpp"

// Small builders for the game's interface, so every screen shares one look: rounded
// panels, bold labels, pill buttons with a drop shadow. Sizes are in canvas units of the
// 1920×1080 reference; anchors and pivots follow UiRect (origin top-left, y down).
namespace lumi::ui {

namespace theme {
inline constexpr Color kPanel{0.09f, 0.12f, 0.18f, 0.94f};
inline constexpr Color kPanelLight{0.16f, 0.21f, 0.30f, 0.96f};
inline constexpr Color kDim{0.f, 0.f, 0.f, 0.62f};
inline constexpr Color kAccent{1.f, 0.72f, 0.12f, 1.f};     // gold: cash, stars, highlights
inline constexpr Color kGo{0.10f, 0.52f, 0.24f, 1.f};       // green: play, next, confirm
inline constexpr Color kStop{0.86f, 0.22f, 0.20f, 1.f};     // red: failure, exit
inline constexpr Color kNeutral{0.22f, 0.45f, 0.85f, 1.f};  // blue: ordinary buttons
inline constexpr Color kGrey{0.38f, 0.41f, 0.47f, 1.f};
inline constexpr Color kText{1.f, 1.f, 1.f, 1.f};
inline constexpr Color kTextDim{0.78f, 0.82f, 0.9f, 1.f};
inline constexpr Color kInk{0.05f, 0.06f, 0.09f, 1.f};    // text on light faces (gold, grey)
inline constexpr Color kOffer{0.78f, 0.30f, 0.02f, 1.f};  // orange: free-cash videos
// Every caption reads at 4.5:1 or better on what it is drawn on (a test walks them all), so
// a face colour holds white text at that ratio, or its text is ink.
inline constexpr float kCorner = 28.f;
}  // namespace theme

// A root object with a canvas that fills the screen.
Object& canvas(Scene& scene, std::string name, int sortOrder = 0);

// In a window taller than wide the reference canvas fits by its width, so what a finger presses
// is drawn small there. A menu's top bar (back, wallet, settings) grows by kTallGrow about its
// corner, as the driving controls grow under the thumbs there, and what lies beside it moves
// out of its way.
inline constexpr float kTallGrow = 2.f;
// How far down what shares the top bar's rows moves there: the bar reaches 45 + 2 × 120.
inline constexpr float kBelowTallTopBar = 260.f;
// Gives `o` a tall placement `by` from its own position, growing by `grow`.
Object& whenTall(Object& o, Vec2 by, float grow = 1.f);

// A plain rect-holding container (no graphic).
Object& group(Object& parent, std::string name, UiRect rect);
// A full-size container stretched over its parent.
Object& fill(Object& parent, std::string name);

Object& panel(Object& parent, std::string name, UiRect rect, Color color = theme::kPanel,
              float corner = theme::kCorner);
Object& image(Object& parent, std::string name, UiRect rect, Color color,
              Shape shape = Shape::Rect);
Object& label(Object& parent, std::string name, UiRect rect, std::string text, float size,
              Color color = theme::kText, TextAlign align = TextAlign::Center, bool bold = true);

// A rounded button with a label child "Text". The caller binds its click.
struct ButtonParts {
    Object& object;
    Button& button;
    Image& image;
    Text& text;
};
ButtonParts button(Object& parent, std::string name, UiRect rect, std::string text,
                   Color color = theme::kNeutral, float textSize = 52.f);
// The same, with its click bound to `script`'s operation `op` (with a fixed argument).
ButtonParts button(Object& parent, std::string name, UiRect rect, std::string text, Color color,
                   Script& script, std::string_view op, Arg arg = {});

// Makes the button its panel's step back: the back key presses it (see BackButton).
ButtonParts backStep(ButtonParts parts);

// White-on-transparent icons drawn in code, tinted by the colour of the image that shows
// them. Made once for each engine and shared by its scenes.
std::shared_ptr<Texture> starIcon(AssetCache& assets);
std::shared_ptr<Texture> lockIcon(AssetCache& assets);
// An icon of the same kind named `name`, drawn from `coverage` (0..1 at a point of 0..1
// texture space, y down) the first time the engine is asked for it.
std::shared_ptr<Texture> drawnIcon(AssetCache& assets, std::string_view name,
                                   const std::function<float(Vec2)>& coverage);
// An image showing `texture`, tinted `color`; it does not catch the pointer.
Object& icon(Object& parent, std::string name, UiRect rect, std::shared_ptr<Texture> texture,
             Color color);

// A tyre seen from the side: tread, rim, spokes and hub. Turn the returned object about z
// to roll it.
Object& tyre(Object& parent, std::string name, UiRect rect);

// A progress bar (a slider the player cannot drag) whose fill grows from the left.
struct BarParts {
    Object& object;
    Slider& slider;
    Object& fill;
};
BarParts progressBar(Object& parent, std::string name, UiRect rect,
                     Color fillColor = theme::kAccent);

// The little car that rides a progress bar as its handle; its two tyres are returned so
// that they can roll.
Object& barCar(Object& bar, Object*& frontTyre, Object*& backTyre);

// Rect shorthands.
UiRect at(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = Vec2(0.5f));
UiRect stretch(float inset = 0.f);

}  // namespace lumi::ui
