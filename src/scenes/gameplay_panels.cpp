// The level's prompts and panels: the ignition key and the seatbelt, the outcome banners,
// the pause, failure, completion and control-option panels, the loading screens, and the
// templates of the flying coin and the confetti.
#include <fmt/format.h>

#include "engine/copy_pool.hpp"
#include "game/audio/soundmanager.hpp"
#include "game/flow/disableaftertime.hpp"
#include "game/level/CompletionStats.hpp"
#include "game/level/ConfettiBurst.hpp"
#include "game/level/ControlOptions.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/FailureDetail.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/LIFEALERT.hpp"
#include "game/level/Spinner.hpp"
#include "game/level/Star_Count.hpp"
#include "game/level/clicktoenabled.hpp"
#include "game/level/failure_Starter.hpp"
#include "game/level/finaltotalcash.hpp"
#include "game/level/movecash.hpp"
#include "game/level/resonoffailure.hpp"
#include "scenes/gameplay_icons.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/sound_settings.hpp"

namespace lumi::gameplay {

using ui::at;
namespace theme = ui::theme;

namespace {

// Assembles the level's overlay panels out of ui_kit pieces and leaves their roots in GameManager
// fields, which is how the game code reaches them later. Presses travel by name: each bound button
// stores a target object and the name of an operation on it, sometimes with a string that picks
// the action. Object names matter as much, because bindKeys looks buttons up by path and asserts
// that they exist. buildTemplates has to run before buildPanels, whose confetti pool copies the
// burst template. Most panels are built complete and then hidden, while the prompts and the
// opening loading panel are left shown.
constexpr int kLastLevel = 104;

// The returned sheet doubles as the panel's root: the card is added as its child, so showing or
// hiding the sheet takes the card and its buttons along.
Object& dim(Object& parent, std::string name, float alpha = 0.62f) {
    Object& d = ui::panel(parent, std::move(name), ui::stretch(), Color(0.f, 0.f, 0.f, alpha), 0.f);
    d.add<LayoutRole>().modal = true;  // it catches every press below the panel
    return d;
}

// No operation is bound here; the caller binds one through the returned parts. The height in
// `rect` must be a real size, not a stretch, since the icon is scaled from it. With a null icon
// the label keeps the whole button and stays centred.
ui::ButtonParts action(Object& parent, std::string name, UiRect rect, std::string text, Color color,
                       std::shared_ptr<Texture> icon) {
    auto b = ui::button(parent, std::move(name), rect, std::move(text), color, 44.f);
    if (icon) {
        // For a button 120 tall the icon is 55.2 wide and starts 24 from the left edge, so it ends
        // at 79.2, which is `inset`.
        const float iconSize = rect.size.y * 0.46f;
        const float inset = 24.f + iconSize;
        ui::icon(b.object, "Icon",
                 at(Vec2(0.f, 0.5f), Vec2(24.f, 0.f), Vec2(iconSize), Vec2(0.f, 0.5f)),
                 std::move(icon), theme::kText);
        // The label centres in the room right of the icon.
        auto* label = b.text.object().get<UiRect>();
        // The label stretches with the button, so its size is an offset from the button's size.
        // Narrowing it by 79.2 and moving it right by half of that, 39.6, puts its left edge at
        // the icon's right edge and leaves its right edge in place.
        label->position.x = inset * 0.5f;
        label->size.x = -inset;
    }
    return b;
}

// Three stars in a row, `lit` of them gold.
Object& starRow(Object& parent, std::string name, int lit, float size) {
    Object& row = ui::fill(parent, std::move(name));
    const auto star = ui::starIcon(parent.engine().assets());
    for (int i = 0; i < 3; ++i) {
        // Positions grow downwards, so a negative lift raises the star. At size 100 the stars sit
        // at -110, 0 and 110, and the middle one is 115 wide and 18 higher.
        const float lift = i == 1 ? -size * 0.18f : 0.f;  // the middle star sits higher
        const float s = i == 1 ? size * 1.15f : size;
        ui::icon(row, fmt::format("Star{}", i),
                 at(Vec2(0.5f), Vec2(static_cast<float>(i - 1) * size * 1.1f, lift), Vec2(s)), star,
                 i < lit ? kGold : Color(1.f, 1.f, 1.f, 0.16f));
    }
    return row;
}

// A result panel's star group: child 0 no star, children 1..3 one to three stars.
Object& starGroup(Object& parent, UiRect rect, float size) {
    // The child index is the star count, so nothing may be added to this group before or between
    // the four rows. Only the row without gold stars starts shown, which is also what a run that
    // earned nothing displays.
    Object& g = ui::group(parent, "Stars", rect);
    for (int n = 0; n <= 3; ++n)
        starRow(g, n == 0 ? "NoStar" : fmt::format("Stars{}", n), n, size).setShown(n == 0);
    g.add<Star_Count>();
    return g;
}

// An outcome banner: a ribbon with the stars over its top edge, hung below the parking circle,
// which stays up beside it.
Object& banner(Object& parent, std::string name, const std::string& title, Color color,
               bool stars) {
    // The star row is centred 20 over the banner's top, its raised middle star 115 tall.
    constexpr float kStarsAbove = 100.f;
    // With the circle's caption ending at 520, the banner's top lies at 520 + 10 + 100 = 630. The
    // middle star reaches 20 + 18 + 57.5 = 95.5 above that, to 534.5, and so stays clear of the
    // caption. A banner without stars keeps the same place.
    constexpr float kGap = 10.f;
    Object& b = ui::group(parent, std::move(name),
                          at(Vec2(0.5f, 0.f), Vec2(0.f, kCircleBottom + kGap + kStarsAbove),
                             Vec2(1200.f, 300.f), Vec2(0.5f, 0.f)));
    shadow(b, "Shadow", at(Vec2(0.5f), Vec2(0.f), Vec2(1200.f, 200.f)), 40.f);
    Object& ribbon =
        ui::panel(b, "Ribbon", at(Vec2(0.5f), Vec2(0.f), Vec2(1200.f, 200.f)), color, 40.f);
    ui::panel(ribbon, "Shine",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 10.f), Vec2(1160.f, 70.f), Vec2(0.5f, 0.f)),
              Color(1.f, 1.f, 1.f, 0.16f), 30.f);
    ui::label(ribbon, "Title", ui::stretch(), title, 118.f);
    // The ribbon is for show only, so its image must not take presses meant for what lies under
    // it.
    ribbon.get<Image>()->raycastTarget = false;
    // The stars this run earned, as the panel after it shows them.
    if (stars) starGroup(b, at(Vec2(0.5f, 0.f), Vec2(0.f, -20.f), Vec2(600.f, 120.f)), 100.f);
    b.setShown(false);
    return b;
}

// The level being played, on a tile of its own; its number follows the level's own script.
void levelBadge(Object& parent, UiRect rect, Color face, int level) {
    Object& tile = ui::panel(parent, "LevelBadge", rect, face, 26.f);
    tile.get<Image>()->raycastTarget = false;
    ui::label(tile, "Label",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 10.f), Vec2(110.f, 30.f), Vec2(0.5f, 0.f)), "LEVEL",
              24.f, theme::kTextDim);
    ui::label(tile, "Number",
              at(Vec2(0.5f, 1.f), Vec2(0.f, -8.f), Vec2(110.f, 62.f), Vec2(0.5f, 1.f)),
              std::to_string(level), 52.f)
        .add<clicktoenabled>();
}

// The badge at the left of a card's header, clear of the title.
void headerBadge(Object& box, int level) {
    // `box` has to be the object that card() returned: the header is its direct child, and the
    // result of the lookup is used without a check.
    levelBadge(*box.find("Header"),
               at(Vec2(0.f, 0.5f), Vec2(26.f, 0.f), Vec2(124.f, 108.f), Vec2(0.f, 0.5f)),
               Color(0.f, 0.f, 0.f, 0.3f), level);
}

}  // namespace

// Two nested objects are made: a holder with the given name, carrying the shadow, and inside it
// the "Card" that is returned. Content added to the result therefore has "/Card/" in its path, as
// in "Panels/paused/Box/Card/Resume", and bindKeys relies on that.
Object& card(Object& parent, std::string name, UiRect rect, const std::string& title,
             Color header) {
    Object& holder = ui::group(parent, std::move(name), rect);
    // The shadow is added before the box because later siblings draw over earlier ones. It shares
    // the box's corner radius, so the two outlines match.
    shadow(holder, "Shadow", ui::stretch(), theme::kCorner + 8.f);
    // Opaque, so nothing of the level shows through the panel.
    Color face = theme::kPanel;
    face.a = 1.f;
    Object& box = ui::panel(holder, "Card", ui::stretch(), face, theme::kCorner + 8.f);
    Object& head = ui::panel(
        box, "Header", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(rect.size.x, 140.f), Vec2(0.5f, 0.f)),
        header, theme::kCorner + 8.f);
    // Square the header's lower corners into the card.
    ui::panel(head, "Foot",
              at(Vec2(0.5f, 1.f), Vec2(0.f), Vec2(rect.size.x, 40.f), Vec2(0.5f, 1.f)), header,
              0.f);
    ui::label(head, "Title", ui::stretch(), title, 64.f);
    return box;
}

// Builds both prompts on a canvas of order 20, below the panels at 30, so a pause or result panel
// covers them. Neither prompt is hidden here. "KeyButton" and "SeatbeltButton" are also the
// targets of the Enter and B keys, so renaming either one, or an object above it, trips the
// assertion in bindKeys.
void buildPrompts(Level& level) {
    AssetCache& assets = level.scene.engine().assets();
    GameManager& gm = level.gm;
    Object& c = ui::canvas(level.scene, "Prompts", 20);
    Object& black = dim(c, "blackpanel", 0.5f);
    // This sheet only darkens the view: its image takes no presses, unlike the sheets behind the
    // pause and result panels.
    black.get<Image>()->raycastTarget = false;
    gm.blackpanel = &black;

    // The ignition key.
    Object& key =
        ui::group(c, "Key_Car_start", at(Vec2(0.5f, 0.5f), Vec2(0.f, 40.f), Vec2(700.f, 520.f)));
    gm.Key_Car_start = &key;
    Object& box = card(key, "Box", ui::stretch(), "START THE ENGINE", theme::kPanelLight);
    auto keyButton = roundButton(
        box, "KeyButton", at(Vec2(0.5f, 0.f), Vec2(0.f, 170.f), Vec2(230.f), Vec2(0.5f, 0.f)),
        icons::key(assets), theme::kText, theme::kGo);
    // The operation is found by its name at run time, so this string must change together with the
    // one GameManager knows; the compiler cannot notice a mismatch.
    keyButton.button.onClick.bind(gm, "Key_Car_start_fun_disable");
    ui::label(box, "Hint",
              at(Vec2(0.5f, 1.f), Vec2(0.f, -36.f), Vec2(640.f, 60.f), Vec2(0.5f, 1.f)),
              "TAP THE KEY  \xC2\xB7  ENTER", 36.f, theme::kTextDim);

    // The seatbelt: fastening it pays once.
    const Vec2 beltSize{560.f, 160.f};
    Object& belt =
        ui::group(c, "seatbel", at(Vec2(0.f, 0.f), Vec2(40.f, 170.f), beltSize, Vec2(0.f, 0.f)));
    gm.seatbel = &belt;
    shadow(belt, "Shadow", ui::stretch(), 40.f);
    // The button has the group's full size and an empty caption of its own, because the two lines
    // of text need separate labels: the title at the top, then the coin and the reward at the
    // bottom, both starting 150 from the left to clear the icon, which ends at 132.
    auto beltButton = ui::button(belt, "SeatbeltButton", at(Vec2(0.5f), Vec2(0.f), beltSize), "",
                                 Color(0.16f, 0.45f, 0.85f, 0.96f));
    beltButton.button.onClick.bind(gm, "seatbelt_fun_off");
    ui::icon(beltButton.object, "Icon",
             at(Vec2(0.f, 0.5f), Vec2(24.f, 0.f), Vec2(108.f), Vec2(0.f, 0.5f)),
             icons::seatbelt(assets), theme::kText);
    ui::label(beltButton.object, "Title",
              at(Vec2(0.f, 0.f), Vec2(150.f, 20.f), Vec2(400.f, 60.f), Vec2(0.f, 0.f)),
              "FASTEN SEATBELT", 38.f, theme::kText, TextAlign::Left);
    ui::icon(beltButton.object, "Coin",
             at(Vec2(0.f, 1.f), Vec2(150.f, -22.f), Vec2(54.f), Vec2(0.f, 1.f)),
             icons::coin(assets), kGold);
    // The amount is fixed text, not read from the payout, so a different reward has to be changed
    // here as well.
    ui::label(beltButton.object, "Reward",
              at(Vec2(0.f, 1.f), Vec2(214.f, -18.f), Vec2(200.f, 60.f), Vec2(0.f, 1.f)), "+200",
              46.f, theme::kText, TextAlign::Left);
}

// Expects `level.mode`, `level.level` and `level.confettiTemplate` to be set already, since
// captions, the "NEXT" binding and the confetti pool are settled while building. Siblings added
// later draw on top, so the order of the sections is also the stacking order within the canvas:
// the sound settings come after the control options, and the leaving overlay comes last.
void buildPanels(Level& level) {
    AssetCache& assets = level.scene.engine().assets();
    GameManager& gm = level.gm;
    Object& c = ui::canvas(level.scene, "Panels", 30);

    // Confetti comes from the two lower corners.
    Object& confetti = ui::fill(c, "ConfettiLayer");
    level.confettiLayer = &confetti;
    level.confettiLeft =
        &ui::group(confetti, "First", at(Vec2(0.f, 1.f), Vec2(120.f, -60.f), Vec2(10.f)));
    // The burst's pieces fly along its up direction, so these turns aim the two sides; they are
    // equal and opposite to keep the left and right bursts mirrored.
    level.confettiLeft->setLocalEuler({0.f, 0.f, -32.f});
    level.confettiRight =
        &ui::group(confetti, "Second", at(Vec2(1.f, 1.f), Vec2(-120.f, -60.f), Vec2(10.f)));
    level.confettiRight->setLocalEuler({0.f, 0.f, 32.f});
    auto& bursts = confetti.add<CopyPool>();
    // The template must be set before fill(), which copies it. Filling the pool now, for as many
    // bursts as can be in flight at once, spares the moment of completion that work.
    bursts.original = level.confettiTemplate;
    bursts.fill(Failecomplete_check::kConfettiInFlight);
    confetti.setShown(false);

    gm.failedimg = &banner(c, "failedimg", "LEVEL FAILED", theme::kStop, false);
    gm.completeimg = &banner(c, "completeimg", "PARKED!", theme::kGo, true);

    // Pause.
    Object& paused = dim(c, "paused");
    gm.paused = &paused;
    Object& pbox = card(paused, "Box", at(Vec2(0.5f), Vec2(0.f), Vec2(760.f, 660.f)), "PAUSED",
                        theme::kNeutral);
    // The badge shows the number held in `level` at build time, so `level.level` must be final
    // before the panels are built.
    headerBadge(pbox, level.level);
    // The three buttons share one operation, and the string tells it which was pressed. They are
    // 120 tall and 140 apart, leaving gaps of 20, and the last ends at 590 of the card's 660.
    action(pbox, "Resume",
           at(Vec2(0.5f, 0.f), Vec2(0.f, 190.f), Vec2(560.f, 120.f), Vec2(0.5f, 0.f)), "RESUME",
           theme::kGo, icons::play(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("Resume"));
    action(pbox, "Restart",
           at(Vec2(0.5f, 0.f), Vec2(0.f, 330.f), Vec2(560.f, 120.f), Vec2(0.5f, 0.f)), "RESTART",
           theme::kNeutral, icons::restart(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("Restart"));
    action(pbox, "Home", at(Vec2(0.5f, 0.f), Vec2(0.f, 470.f), Vec2(560.f, 120.f), Vec2(0.5f, 0.f)),
           "HOME", theme::kStop, icons::home(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("Home"));
    // A screenshot of the level behind the panel; the level's camera binds it.
    roundButton(pbox, "Screenshot",
                at(Vec2(1.f, 0.f), Vec2(-24.f, 18.f), Vec2(104.f), Vec2(1.f, 0.f)),
                icons::camera(assets));
    // Hiding comes after the contents are in place. Hidden objects can still be found by path,
    // which lets bindKeys reach "Resume" although the panel is not on show.
    paused.setShown(false);

    // Failure.
    Object& failed = dim(c, "failed");
    gm.failed = &failed;
    Object& fbox = card(failed, "Box", at(Vec2(0.5f), Vec2(0.f), Vec2(1000.f, 780.f)),
                        "LEVEL FAILED", theme::kStop);
    headerBadge(fbox, level.level);
    // The title, reason and detail start empty, and the script added to each label supplies its
    // text. Their rows run from 180 to 290, 290 to 350 and 355 to 411, so the stars at 425 stay
    // clear of a full set; a taller line means moving everything below it.
    ui::label(fbox, "FailureTitle",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 180.f), Vec2(900.f, 110.f), Vec2(0.5f, 0.f)), "", 92.f)
        .add<failure_Starter>();
    ui::label(fbox, "FailureReason",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 290.f), Vec2(900.f, 60.f), Vec2(0.5f, 0.f)), "", 40.f,
              theme::kTextDim, TextAlign::Center, false)
        .add<resonoffailure>();
    ui::label(fbox, "FailureDetail",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 355.f), Vec2(900.f, 56.f), Vec2(0.5f, 0.f)), "", 40.f,
              theme::kText, TextAlign::Center, false)
        .add<FailureDetail>();
    starGroup(fbox, at(Vec2(0.5f, 0.f), Vec2(0.f, 425.f), Vec2(600.f, 130.f), Vec2(0.5f, 0.f)),
              100.f);
    // The buttons are 116 tall, so the row ends at 736 in a card of 780. At 300 wide and 310 apart
    // they leave gaps of 10.
    const float row = 620.f;
    action(fbox, "Restart",
           at(Vec2(0.5f, 0.f), Vec2(-310.f, row), Vec2(300.f, 116.f), Vec2(0.5f, 0.f)), "RETRY",
           theme::kGo, icons::restart(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("Restart"));
    action(fbox, "Menu", at(Vec2(0.5f, 0.f), Vec2(0.f, row), Vec2(300.f, 116.f), Vec2(0.5f, 0.f)),
           "MENU", theme::kNeutral, icons::home(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("Menu"));
    action(fbox, "Levels",
           at(Vec2(0.5f, 0.f), Vec2(310.f, row), Vec2(300.f, 116.f), Vec2(0.5f, 0.f)), "LEVELS",
           theme::kGrey, icons::grid(assets))
        .button.onClick.bind(gm, "NextBTN");
    // A flash over the card as it appears.
    Object& alert = ui::panel(fbox, "Alert", ui::stretch(), Color(1.f), theme::kCorner + 8.f);
    // The flash is the last child and covers the whole card, so without this it would take the
    // presses meant for the buttons beneath it.
    alert.get<Image>()->raycastTarget = false;
    alert.add<LIFEALERT>().FadeOutSpeed = 1.6f;
    failed.setShown(false);

    // Completion.
    Object& done = dim(c, "completed");
    gm.completed = &done;
    Object& cbox = card(done, "Box", at(Vec2(0.5f), Vec2(0.f), Vec2(1080.f, 880.f)),
                        "LEVEL COMPLETE", theme::kGo);
    // The header holds the share and grid buttons: the badge stands left of the stars.
    levelBadge(cbox, at(Vec2(0.f, 0.f), Vec2(56.f, 172.f), Vec2(124.f, 108.f), Vec2(0.f, 0.f)),
               theme::kPanelLight, level.level);
    starGroup(cbox, at(Vec2(0.5f, 0.f), Vec2(0.f, 160.f), Vec2(700.f, 150.f), Vec2(0.5f, 0.f)),
              120.f);
    // This run's time, the level's quickest, and what the level paid.
    auto& stats = cbox.add<CompletionStats>();
    // Each row pairs a tile's look with the address of the CompletionStats field that is to refer
    // to its value label. The loop fills those fields, so a new figure needs both a field in the
    // script and a row here, and at 320 wide and 350 apart three tiles already take 1020 of the
    // card's 1080.
    const struct {
        const char* name;
        const char* caption;
        float x;
        Ref<Text>* field;
        Color color;
    } tiles[] = {{"Time", "TIME", -350.f, &stats.time, theme::kText},
                 {"Best", "BEST", 0.f, &stats.best, theme::kText},
                 {"Paid", "CASH PAID", 350.f, &stats.paid, kGold}};
    for (const auto& t : tiles) {
        Object& tile =
            ui::panel(cbox, t.name,
                      at(Vec2(0.5f, 0.f), Vec2(t.x, 330.f), Vec2(320.f, 130.f), Vec2(0.5f, 0.f)),
                      theme::kPanelLight, 30.f);
        ui::label(tile, "Caption",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 8.f), Vec2(300.f, 44.f), Vec2(0.5f, 0.f)),
                  t.caption, 32.f, theme::kTextDim);
        *t.field =
            ui::label(tile, "Value",
                      at(Vec2(0.5f, 1.f), Vec2(0.f, -8.f), Vec2(300.f, 72.f), Vec2(0.5f, 1.f)), "",
                      60.f, t.color)
                .get<Text>();
    }
    Object& wallet = ui::panel(
        cbox, "Wallet", at(Vec2(0.5f, 0.f), Vec2(0.f, 490.f), Vec2(700.f, 150.f), Vec2(0.5f, 0.f)),
        theme::kPanelLight, 36.f);
    ui::label(wallet, "Caption",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 8.f), Vec2(600.f, 50.f), Vec2(0.5f, 0.f)), "TOTAL CASH",
              34.f, theme::kTextDim);
    ui::icon(wallet, "Coin", at(Vec2(0.5f, 1.f), Vec2(-170.f, -14.f), Vec2(72.f), Vec2(0.5f, 1.f)),
             icons::coin(assets), kGold);
    // "0" is only the starting text; the script on the label puts in the real total.
    ui::label(wallet, "Total",
              at(Vec2(0.5f, 1.f), Vec2(40.f, -8.f), Vec2(380.f, 86.f), Vec2(0.5f, 1.f)), "0", 72.f,
              kGold)
        .add<finaltotalcash>();
    const float crow = 690.f;
    // Only the operation depends on this. The button keeps its name and caption, so the Enter
    // key's path to it holds on every level.
    const bool last = level.level >= kLastLevel;
    auto next = action(cbox, "Next",
                       at(Vec2(0.5f, 0.f), Vec2(330.f, crow), Vec2(300.f, 130.f), Vec2(0.5f, 0.f)),
                       "NEXT", theme::kGo, icons::play(assets));
    // After the last level "Next" goes back to the level grid.
    if (last) {
        next.button.onClick.bind(gm, "NextBTN");
    } else {
        next.button.onClick.bind(gm, "GameManagerButtons", std::string("Next"));
    }
    action(cbox, "Restart",
           at(Vec2(0.5f, 0.f), Vec2(0.f, crow), Vec2(300.f, 130.f), Vec2(0.5f, 0.f)), "REPLAY",
           theme::kNeutral, icons::restart(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("Restart"));
    action(cbox, "Home",
           at(Vec2(0.5f, 0.f), Vec2(-330.f, crow), Vec2(300.f, 130.f), Vec2(0.5f, 0.f)), "HOME",
           theme::kGrey, icons::home(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("Home"));
    roundButton(cbox, "Levels", at(Vec2(1.f, 0.f), Vec2(-24.f, 18.f), Vec2(104.f), Vec2(1.f, 0.f)),
                icons::grid(assets))
        .button.onClick.bind(gm, "NextBTN");
    // Share mirrors the grid button, clear of the title between them.
    roundButton(cbox, "Share", at(Vec2(0.f, 0.f), Vec2(24.f, 18.f), Vec2(104.f), Vec2(0.f, 0.f)),
                icons::share(assets));
    // "Share" has no operation yet at this point: buildGamePlayScene finds it by path afterwards
    // and passes it to addSharePanel.
    done.setShown(false);

    // Control options.
    Object& options = dim(c, "controlgo");
    gm.controlgo = &options;
    Object& obox = card(options, "Box", at(Vec2(0.5f), Vec2(0.f), Vec2(1180.f, 760.f)), "CONTROLS",
                        theme::kNeutral);
    ui::label(obox, "SteerCaption",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 160.f), Vec2(900.f, 50.f), Vec2(0.5f, 0.f)),
              "STEER WITH", 34.f, theme::kTextDim);
    // One row per steering choice. `colourOp` names an operation on the GameManager and `modeOp`
    // one on ControlOptions, while `field` is the GameManager reference that will point at the
    // finished button.
    struct Scheme {
        const char* name;
        const char* label;
        std::shared_ptr<Texture> icon;
        const char* colourOp;
        const char* modeOp;
        Ref<Object>* field;
    };
    const Scheme schemes[] = {
        {"steeringz", "WHEEL", icons::wheel(assets), "steeringbtn", "useSteeringWheel",
         &gm.steeringz},
        {"touchz", "BUTTONS", icons::arrowLeft(assets), "touchbtn", "useTouchButtons", &gm.touchz},
        {"gyroz", "TILT", icons::tilt(assets), "gyrobtn", "useTilt", &gm.gyroz},
    };
    for (int i = 0; i < 3; ++i) {
        const Scheme& s = schemes[i];
        // All three start in the unselected colour, whatever choice is stored; the builder does
        // not read it. Their centres lie at -340, 0 and 340, which leaves gaps of 40 between
        // buttons 300 wide.
        auto b = ui::button(obox, s.name,
                            at(Vec2(0.5f, 0.f), Vec2(static_cast<float>(i - 1) * 340.f, 220.f),
                               Vec2(300.f, 210.f), Vec2(0.5f, 0.f)),
                            "", colors::kUnselected);
        // Ink on both the picked green and the grey of the others.
        ui::icon(b.object, "Icon",
                 at(Vec2(0.5f, 0.f), Vec2(0.f, 22.f), Vec2(110.f), Vec2(0.5f, 0.f)), s.icon,
                 theme::kInk);
        ui::label(b.object, "Label",
                  at(Vec2(0.5f, 1.f), Vec2(0.f, -16.f), Vec2(280.f, 56.f), Vec2(0.5f, 1.f)),
                  s.label, 40.f, theme::kInk);
        // One press runs two operations on two different objects. Dropping either would let the
        // button colours and the steering in use drift apart.
        b.button.onClick.bind(gm, s.colourOp);
        b.button.onClick.bind(level.options, s.modeOp);
        *s.field = &b.object;
    }
    ui::label(obox, "HandCaption",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 450.f), Vec2(900.f, 50.f), Vec2(0.5f, 0.f)),
              "PEDALS ON THE", 34.f, theme::kTextDim);
    for (int i = 0; i < 2; ++i) {
        const bool left = i == 0;
        auto b = ui::button(obox, left ? "left_control" : "right_control",
                            at(Vec2(0.5f, 0.f), Vec2(left ? -180.f : 180.f, 510.f),
                               Vec2(320.f, 110.f), Vec2(0.5f, 0.f)),
                            left ? "LEFT" : "RIGHT", colors::kUnselected, 44.f);
        Object& handIcon =
            ui::icon(b.object, "Icon", at(Vec2(0.f, 0.5f), Vec2(57.f, 0.f), Vec2(70.f)),
                     icons::hand(assets), theme::kInk);
        b.text.color = theme::kInk;
        // The hand drawing is reused for the right side by flipping it. Its rect is placed by its
        // centre, unlike most icons here, so the flip leaves it covering 22 to 92 from the
        // button's left edge; placed by its left edge it would swing out of the button.
        if (!left) handIcon.localScale.x = -1.f;
        // Moves the caption right to make room for the hand, which takes the left 92 of the
        // button's 320.
        b.text.object().get<UiRect>()->position.x = 30.f;
        b.button.onClick.bind(gm, left ? "Leftcontrol" : "Rightcontrol");
        (left ? gm.left_control : gm.right_control) = &b.object;
    }
    ui::label(obox, "KeyboardHint",
              at(Vec2(0.5f, 1.f), Vec2(0.f, -34.f), Vec2(1100.f, 44.f), Vec2(0.5f, 1.f)),
              "KEYBOARD: ARROWS / WASD DRIVE  \xC2\xB7  1 2 3 GEAR  \xC2\xB7  SPACE HANDBRAKE",
              30.f, theme::kTextDim, TextAlign::Center, false);
    // Escape presses this button too, through the path that bindKeys looks up.
    roundButton(obox, "Close", at(Vec2(1.f, 0.f), Vec2(-20.f, 18.f), Vec2(104.f), Vec2(1.f, 0.f)),
                icons::arrowLeft(assets))
        .button.onClick.bind(gm, "Close_controlbtn");
    options.setShown(false);
    // Sound settings, opened from the control options.
    soundmanager& sound = buildSoundSettings(c, "SoundSettings");
    // Target and operation are passed straight to ui::button here, so the sound settings have to
    // exist before this button does.
    ui::button(obox, "Sound",
               at(Vec2(0.f, 0.f), Vec2(24.f, 18.f), Vec2(230.f, 104.f), Vec2(0.f, 0.f)), "SOUND",
               theme::kNeutral, sound, "soundpanelfun");

    // The loading overlay before a scene change: it also keeps the buttons from a second press.
    Object& leaving =
        ui::panel(c, "loadingGO", ui::stretch(), Color(0.03f, 0.04f, 0.07f, 0.97f), 0.f);
    // This is the overlay for leaving the level and starts hidden; `loadingpanel` below is a
    // separate one for entering it.
    gm.loadingGO = &leaving;
    Object& wheel = ui::tyre(leaving, "Tyre", at(Vec2(0.5f, 0.45f), Vec2(0.f), Vec2(220.f)));
    auto& spin = wheel.add<Spinner>();
    spin.axis = {0.f, 0.f, 1.f};
    // A turn about the z axis keeps the tyre flat to the screen; at 240 degrees a second one round
    // takes 1.5 seconds.
    spin.degreesPerSecond = -240.f;
    ui::label(leaving, "Text", at(Vec2(0.5f, 0.62f), Vec2(0.f), Vec2(800.f, 80.f)), "LOADING", 56.f,
              theme::kTextDim);
    leaving.setShown(false);

    // The panel over the level as it starts.
    Object& top = ui::canvas(level.scene, "Loading", 50);
    // Fully opaque and left shown, so it covers the level from the first frame. Its canvas, at 50,
    // lies above the prompts and panels but below the opening black at 60, which fades to reveal
    // this card.
    Object& start =
        ui::panel(top, "loadingpanel", ui::stretch(), Color(0.05f, 0.07f, 0.12f, 1.f), 0.f);
    gm.loadingpanel = &start;
    start.add<disableaftertime>();
    ui::image(start, "Glow", at(Vec2(0.5f, 0.42f), Vec2(0.f), Vec2(1000.f)),
              Color(0.16f, 0.24f, 0.42f, 0.45f), Shape::Circle);
    // modeCaption gives an empty string for no valid mode, which becomes "FREE DRIVE"; a name such
    // as "EASY" becomes "EASY MODE".
    const std::string mode = modeCaption(level.mode);
    ui::label(start, "Mode", at(Vec2(0.5f, 0.3f), Vec2(0.f), Vec2(1200.f, 80.f)),
              mode.empty() ? std::string("FREE DRIVE") : fmt::format("{} MODE", mode), 56.f,
              theme::kTextDim);
    ui::label(start, "Level", at(Vec2(0.5f, 0.42f), Vec2(0.f), Vec2(1200.f, 170.f)),
              fmt::format("LEVEL {}", level.level), 150.f, theme::kAccent);
    Object& ready = ui::tyre(start, "Tyre", at(Vec2(0.5f, 0.66f), Vec2(0.f), Vec2(150.f)));
    auto& readySpin = ready.add<Spinner>();
    readySpin.axis = {0.f, 0.f, 1.f};
    readySpin.degreesPerSecond = -300.f;
    ui::label(start, "Ready", at(Vec2(0.5f, 0.8f), Vec2(0.f), Vec2(1200.f, 70.f)), "GET READY",
              48.f, theme::kText);
}

// Makes the originals that are later copied, and stores them in `level` for the other builders.
// The caller has already hidden `templates`, so the originals stay out of sight without being
// hidden one by one.
void buildTemplates(Level& level, Object& templates) {
    AssetCache& assets = level.scene.engine().assets();
    // A flying coin, anchored at the bottom-left corner like the bursts it comes from.
    Object& coin = ui::group(templates, "Coin", at(Vec2(0.f, 1.f), Vec2(0.f), Vec2(58.f)));
    // The image sits on the coin object itself rather than on a child, so each copy is a single
    // object with its picture and its movement script together.
    auto& img = coin.add<Image>(kGold);
    img.texture = icons::coin(assets);
    // Coins fly across the interface and must not swallow a press on a button they pass over.
    img.raycastTarget = false;
    coin.add<movecash>();
    level.coinTemplate = &coin;

    // A confetti burst: paper pieces that fly out along the burst's up direction.
    Object& burst = ui::group(templates, "Confetti", at(Vec2(0.5f), Vec2(0.f), Vec2(10.f)));
    // The script is added before the pieces exist, so its setup that depends on them waits for
    // makeRoom() after the loop.
    auto& flight = burst.add<ConfettiBurst>();
    const Color paper[] = {{1.f, 0.3f, 0.35f, 1.f},  {1.f, 0.8f, 0.2f, 1.f},
                           {0.3f, 0.8f, 1.f, 1.f},   {0.4f, 1.f, 0.5f, 1.f},
                           {0.85f, 0.45f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    // Remainders vary the pieces without random numbers, so each build gives the same burst. The
    // 42 pieces use each of the six colours seven times; every third is 14 by 14 and the rest are
    // 22 by 12 strips, and every fourth is round. Piece 0 is a small red disc, while piece 4 is a
    // violet oval. Because six is a multiple of three, the 14 by 14 pieces come only in the first
    // and fourth colours.
    for (int i = 0; i < 42; ++i) {
        Object& piece =
            ui::image(burst, fmt::format("Piece{}", i),
                      at(Vec2(0.5f), Vec2(0.f), i % 3 ? Vec2(22.f, 12.f) : Vec2(14.f, 14.f)),
                      paper[static_cast<std::size_t>(i) % std::size(paper)],
                      i % 4 ? Shape::Rect : Shape::Circle);
        piece.get<Image>()->raycastTarget = false;
    }
    // Has to follow the loop, when all the pieces are children of the burst, and to precede any
    // copying of the template.
    flight.makeRoom();
    level.confettiTemplate = &burst;
}

}  // namespace lumi::gameplay
