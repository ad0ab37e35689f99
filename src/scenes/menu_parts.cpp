/*
 * Builds the shared pieces of the menu screens: dimmed dialogs, script-bound buttons, a title with
 * a back button, the mode cards and the pages of level buttons. Each function creates its objects
 * under a parent the caller passes in, and bound() is the common path by which the back button and
 * mode cards reach a script operation. Level buttons instead get their action from the LevelBinder
 * passed down through levelPages(). Pages, stars and level buttons start hidden or disabled, so
 * the caller has to switch them on once it knows what to show.
 */
#include "scenes/menu_parts.hpp"

#include <fmt/format.h>

#include <cmath>

#include "game/menu/GuiManagers.hpp"

namespace lumi::menu {

using ui::at;
namespace theme = ui::theme;

namespace {

// A clock face with two hands, for Time mode.
std::shared_ptr<Texture> clockIcon(AssetCache& assets) {
    // The function maps a point to 1 (drawn) or 0 (empty), measuring from the centre at (0.5,
    // 0.5). For example p = (0.5, 0.3) gives d = (0, -0.2), which lies on the minute hand, so it
    // returns 1.
    return ui::drawnIcon(assets, "clock", [](Vec2 p) {
        const Vec2 d = p - Vec2(0.5f);
        const float r = glm::length(d);
        const bool ring = r >= 0.38f && r <= 0.48f;
        const bool hub = r <= 0.06f;
        const bool minute = std::abs(d.x) <= 0.035f && d.y <= 0.f && d.y >= -0.32f;
        const bool hour = std::abs(d.y) <= 0.035f && d.x >= 0.f && d.x <= 0.22f;
        // The ring's outer edge reaches p.y = 0.02, so a knob running from 0 to 0.06 overlaps it
        // and leaves no gap.
        const bool knob = std::abs(p.x - 0.5f) <= 0.07f && p.y >= 0.f && p.y <= 0.06f;
        return ring || hub || minute || hour || knob ? 1.f : 0.f;
    });
}

// One level button: children by position 0 lock, 1 stars, 2 number, 3 best-time caption.
void levelButton(Object& page, int i, int level, Vec2 position, const LevelBinder& bindPick) {
    // The object is named by its index in the page, while the binding and the printed number use
    // the level, so the same names recur on every page. Add any new child after the caption to
    // keep the positions listed above.
    Object& b =
        ui::group(page, fmt::format("Level{}", i), at(Vec2(0.5f), position, Vec2(300.f, 300.f)));
    auto& img = b.add<Image>(kLevelOpen, Shape::RoundedRect);
    img.cornerRadius = 36.f;
    auto& button = b.add<Button>();
    // Starts disabled even though its action is bound just below; a press should count only after
    // the level is enabled.
    button.interactable = false;
    bindPick(button, level);
    AssetCache& assets = b.engine().assets();
    ui::icon(b, "Lock", at(Vec2(0.5f, 0.f), Vec2(0.f, 22.f), Vec2(86.f, 86.f), Vec2(0.5f, 0.f)),
             ui::lockIcon(assets), Color(1.f, 1.f, 1.f, 0.92f));
    Object& stars = ui::group(
        b, "Stars", at(Vec2(0.5f, 0.f), Vec2(0.f, 26.f), Vec2(240.f, 76.f), Vec2(0.5f, 0.f)));
    const auto starIcon = ui::starIcon(assets);
    for (int j = 0; j < 3; ++j) {
        // The middle star sits 10 units off the line of the outer two; x runs -76, 0, 76.
        const float lift = j == 1 ? -10.f : 0.f;
        Object& star =
            ui::icon(stars, fmt::format("Star{}", j),
                     at(Vec2(0.5f), Vec2(76.f * static_cast<float>(j - 1), lift), Vec2(72.f, 72.f)),
                     starIcon, GuiManagers::kStarUnlit);
        star.setShown(false);
    }
    ui::label(b, "Number", at(Vec2(0.5f), Vec2(0.f, 14.f), Vec2(280.f, 130.f)),
              std::to_string(level), 116.f);
    ui::label(b, "Caption",
              at(Vec2(0.5f, 1.f), Vec2(0.f, -22.f), Vec2(280.f, 50.f), Vec2(0.5f, 1.f)),
              GuiManagers::bestTimeCaption(0.f), 36.f, theme::kText, TextAlign::Center, false);
}

}  // namespace

Object& dim(Object& parent, std::string name) {
    Object& d = ui::panel(parent, std::move(name), ui::stretch(), theme::kDim, 0.f);
    d.add<LayoutRole>().modal = true;  // it catches every press below the dialog
    return d;
}

// A dialog box centred on a dimmed screen: returns the box.
Object& dialog(Object& parent, std::string name, Vec2 size, std::string_view title,
               Object** screen) {
    // The returned box is a child of the dimmed screen. Hide the screen, not the box, to close the
    // dialog, or the modal layer stays up and keeps catching presses. Pass null for screen if it
    // isn't needed.
    Object& d = dim(parent, std::move(name));
    if (screen) *screen = &d;
    Object& box = ui::panel(d, "Box", at(Vec2(0.5f), Vec2(0.f), size), theme::kPanel, 36.f);
    ui::panel(box, "Header", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(size.x, 130.f), Vec2(0.5f, 0.f)),
              theme::kPanelLight, 36.f);
    // The title ends at 18 + 96 = 114, inside the 130-high header, and keeps 40 units free on
    // either side, so size.x must be more than 80.
    ui::label(box, "Title",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 18.f), Vec2(size.x - 80.f, 96.f), Vec2(0.5f, 0.f)),
              std::string(title), 62.f, theme::kAccent);
    return box;
}

// Returns the button's parts so that callers can restyle it or add children after the click is
// bound.
ui::ButtonParts bound(Object& parent, std::string name, UiRect rect, std::string text, Color color,
                      Script& script, std::string_view op, Arg arg, float textSize) {
    auto b = ui::button(parent, std::move(name), rect, std::move(text), color, textSize);
    b.button.onClick.bind(script, op, std::move(arg));
    return b;
}

// titleTop and backTop set the ordinary layout only; the tall-screen values handed to whenTall are
// the same for every caller.
void titleAndBack(Object& panel, std::string title, float titleTop, float titleWidth, float backTop,
                  Script& target, std::string_view op) {
    ui::whenTall(ui::label(panel, "Title",
                           at(Vec2(0.5f, 0.f), Vec2(0.f, titleTop), Vec2(titleWidth, 130.f),
                              Vec2(0.5f, 0.f)),
                           std::move(title), 84.f, theme::kAccent),
                 Vec2(0.f, ui::kBelowTallTopBar));
    ui::whenTall(
        ui::backStep(bound(panel, "Back",
                           at(Vec2(0.f, 0.f), Vec2(40.f, backTop), Vec2(150.f, 120.f), Vec2(0.f)),
                           "\xe2\x97\x80", theme::kPanelLight, target, op, {}, 60.f))
            .object,
        Vec2(0.f), ui::kTallGrow);
}

void modeCards(Object& modes, Script& target) {
    titleAndBack(modes, "SELECT MODE", 60.f, 1200.f, 50.f, target, "backfrm_modes");
    struct Card {
        const char* name;
        const char* glyph;
        const char* line1;
        const char* line2;
        Color color;
    };
    // Order matters: a card's position plus one is the argument sent with "modes", so EASY sends 1
    // and RANDOM sends 4. An empty glyph selects the clock icon.
    const Card cards[] = {
        {"EASY", "P", "Drive into", "the bay", kEasy},
        {"HARD", "!", "Stop and hold", "inside the bay", kHard},
        {"TIME", "", "Beat the clock", "to the bay", kTime},
        {"RANDOM", "?", "Any course,", "any time", kRandom},
    };
    constexpr float kW = 390.f, kGap = 40.f;
    for (int i = 0; i < 4; ++i) {
        const Card& c = cards[i];
        // Centres four cards around the middle: with a step of 430, x is -645, -215, 215 and 645.
        // The 1.5 is half of the last index, so it must change with the number of cards.
        const float x = (static_cast<float>(i) - 1.5f) * (kW + kGap);
        auto card = bound(modes, std::string("Mode") + c.name,
                          at(Vec2(0.5f, 0.56f), Vec2(x, 0.f), Vec2(kW, 560.f)), "", c.color, target,
                          "modes", i + 1);
        card.image.cornerRadius = 40.f;
        Object& badge =
            ui::image(card.object, "Badge",
                      at(Vec2(0.5f, 0.f), Vec2(0.f, 60.f), Vec2(190.f, 190.f), Vec2(0.5f, 0.f)),
                      Color(1.f, 1.f, 1.f, 0.95f), Shape::Circle);
        // The badge covers part of the card, so it is taken out of press detection to let the
        // card's button receive the press.
        badge.get<Image>()->raycastTarget = false;
        if (*c.glyph) {
            ui::label(badge, "Glyph", ui::stretch(), c.glyph, 120.f, c.color);
        } else {
            ui::icon(badge, "Glyph", ui::stretch(22.f), clockIcon(badge.engine().assets()),
                     c.color);
        }
        ui::label(card.object, "Name",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 280.f), Vec2(kW, 90.f), Vec2(0.5f, 0.f)), c.name,
                  72.f);
        ui::label(card.object, "Line1",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 380.f), Vec2(kW - 30.f, 54.f), Vec2(0.5f, 0.f)),
                  c.line1, 40.f, theme::kText, TextAlign::Center, false);
        // 434 is 380 + 54, which puts this line directly under the first.
        ui::label(card.object, "Line2",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 434.f), Vec2(kW - 30.f, 54.f), Vec2(0.5f, 0.f)),
                  c.line2, 40.f, theme::kText, TextAlign::Center, false);
    }
}

// Creates every page up front, all hidden, so the caller must show one before any level appears.
Object& levelPages(Object& parent, const LevelBinder& bindPick) {
    Object& panel =
        ui::group(parent, "LevelsPanel", at(Vec2(0.5f, 0.56f), Vec2(0.f), Vec2(1320.f, 640.f)));
    for (int k = 0; k < GuiManagers::kPages; ++k) {
        Object& page = ui::group(panel, fmt::format("Page{}", k), ui::stretch());
        page.setShown(false);
        for (int i = 0; i < GuiManagers::kButtonsPerPage; ++i) {
            // Columns fall at -510, -170, 170 and 510; with 300-wide buttons that fills the
            // panel's 1320 exactly.
            const float x = (static_cast<float>(i % 4) - 1.5f) * 340.f;
            // There are only two rows, so a page holds at most eight buttons: index 8 would land
            // on top of index 4.
            const float y = i < 4 ? -170.f : 170.f;
            // Levels count from 1 and run on across pages; with eight per page, the first button
            // of page 1 is level 9.
            levelButton(page, i, GuiManagers::kButtonsPerPage * k + i + 1, Vec2(x, y), bindPick);
        }
    }
    return panel;
}

}  // namespace lumi::menu
