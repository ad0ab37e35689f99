#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "scenes/ui_kit.hpp"

// The pieces both menu screens are built of: dialogs, bound buttons, the mode cards and the
// level grid's pages.
namespace lumi::menu {

constexpr Color kEasy{0.10f, 0.50f, 0.24f, 1.f};
constexpr Color kHard{0.78f, 0.20f, 0.16f, 1.f};
constexpr Color kTime{0.16f, 0.40f, 0.82f, 1.f};
constexpr Color kRandom{0.56f, 0.32f, 0.84f, 1.f};
constexpr Color kLevelOpen{0.2f, 0.42f, 0.82f, 1.f};

Object& dim(Object& parent, std::string name);
// A dialog box centred on a dimmed screen: returns the box.
Object& dialog(Object& parent, std::string name, Vec2 size, std::string_view title,
               Object** screen = nullptr);
ui::ButtonParts bound(Object& parent, std::string name, UiRect rect, std::string text, Color color,
                      Script& script, std::string_view op, Arg arg = {}, float textSize = 52.f);

// A panel's title across its top and its back button at the top left, bound to `target`'s
// `op`: in a window taller than wide the button grows and the title moves below the top bar.
void titleAndBack(Object& panel, std::string title, float titleTop, float titleWidth, float backTop,
                  Script& target, std::string_view op);
// The title, the back button ("backfrm_modes") and four mode cards ("modes" 1..4) of `target`.
void modeCards(Object& modes, Script& target);

// Binds what a level button does when pressed.
using LevelBinder = std::function<void(Button&, int level)>;
// "LevelsPanel": 13 hidden pages of 8 level buttons, each button with its children by
// position: 0 lock, 1 stars, 2 number, 3 best-time caption.
Object& levelPages(Object& parent, const LevelBinder& bindPick);

}  // namespace lumi::menu
