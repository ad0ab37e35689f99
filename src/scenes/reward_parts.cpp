/*
 * Builds the menu's reward features into the host objects it is given: a fortune wheel with its
 * own camera and two canvases, a cash dialog and a seven-day daily reward. The entry point makes
 * the switching script first, because the wheel screen's buttons bind to it, and then fills in the
 * cameras and canvases of both sides. Buttons reach the scripts through operation names, while the
 * scripts reach the interface through the texts and objects stored in their fields. The round home
 * buttons come last for each feature, once there is a script for them to open.
 */
#include "scenes/reward_parts.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "game/ads/AdsManager.hpp"
#include "game/ads/Consume_Add_Life.hpp"
#include "game/ads/DailyClaim.hpp"
#include "game/ads/TestEvent.hpp"
#include "game/ads/rewardedspin.hpp"
#include "game/ads/switchcamera.hpp"
#include "game/ads/totalCash.hpp"
#include "game/level/level_support.hpp"
#include "game/menu/walletcash.hpp"
#include "platform/daily_rewards.hpp"
#include "platform/fortune_wheel.hpp"
#include "platform/settings.hpp"
#include "scenes/menu_parts.hpp"

namespace lumi::menu {

namespace {

using ui::at;
namespace theme = ui::theme;

constexpr Color kWheelNight{0.07f, 0.05f, 0.16f, 1.f};
constexpr Color kGold{1.f, 0.78f, 0.2f, 1.f};

// The wheel's sectors, clockwise from 12 o'clock: the prize handler each one's hit event
// calls, and its share of the odds (the small prizes come up most).
struct Prize {
    // The label is only the text on the sector. What is paid depends on the handler, so changing a
    // prize means changing both.
    const char* label;
    // Names an operation of TestEvent. It is a plain string, so the compiler won't notice a
    // misspelling.
    const char* handler;
    // Relative, not a percentage: the weights below add up to 103, so "1000" with weight 1 has
    // about a 1% share and "50" with weight 14 about 13.6%. Changing one weight shifts the share
    // of every sector.
    int weight;
    Color color;
};
// The row order is the order around the wheel, so moving a row moves its sector. The highest
// label, 1000, is also written out as the opening text of the result panel and has to be kept in
// step with it.
constexpr std::array<Prize, 12> kPrizes{{
    {"100", "HitEvent_100", 12, {0.93f, 0.26f, 0.32f, 1.f}},
    {"500", "HitEvent_500", 5, {0.98f, 0.55f, 0.13f, 1.f}},
    {"150", "HitEvent_150", 11, {0.97f, 0.80f, 0.15f, 1.f}},
    {"1000", "HitEvent_1000", 1, {0.45f, 0.78f, 0.22f, 1.f}},
    {"200", "HitEvent_200", 10, {0.13f, 0.70f, 0.52f, 1.f}},
    {"300", "HitEvent_300", 8, {0.12f, 0.64f, 0.86f, 1.f}},
    {"50", "HitEvent_50", 14, {0.23f, 0.42f, 0.92f, 1.f}},
    {"600", "HitEvent_600", 4, {0.47f, 0.31f, 0.88f, 1.f}},
    {"120", "HitEvent_120", 11, {0.62f, 0.22f, 0.76f, 1.f}},
    {"400", "HitEvent_400", 6, {0.92f, 0.30f, 0.65f, 1.f}},
    {"180", "HitEvent_180", 9, {0.95f, 0.38f, 0.38f, 1.f}},
    {"90", "HitEvent_90", 12, {0.16f, 0.55f, 0.75f, 1.f}},
}};

// Cash by day, with day 1 at index 0. The array's size follows kDays: with more days than values
// the extra ones would be filled with 0, with fewer the list would not compile.
constexpr std::array<int, DailyRewards::kDays> kDailyCash{250, 500, 750, 1000, 1500, 2000, 5000};

// Stops a decorative image from taking presses, so that they reach what lies beneath. The object
// must already carry an Image, since the pointer is used unchecked.
Image& noHit(Object& o) {
    Image& img = *o.get<Image>();
    img.raycastTarget = false;
    return img;
}

// A gold coin with a rim and a dollar sign cut out.
std::shared_ptr<Texture> coinIcon(AssetCache& assets) {
    // The function gets a point of the unit square, with y growing downwards, and returns how
    // solid the icon is there: 0 outside the coin, 1 on its face and 0.35 on the rim line and the
    // sign. For example (0.5, 0.1) is 0.4 from the centre and falls on the rim line.
    return ui::drawnIcon(assets, "coin", [](Vec2 p) {
        const float r = glm::length(p - Vec2(0.5f));
        if (r > 0.48f) return 0.f;
        if (r > 0.38f && r < 0.42f) return 0.35f;
        const Vec2 d = p - Vec2(0.5f);
        const bool bar = std::abs(d.x) < 0.03f && std::abs(d.y) < 0.26f;
        const float top = glm::length(d - Vec2(0.f, -0.09f));
        const float bottom = glm::length(d - Vec2(0.f, 0.09f));
        // The S is two rings, one above the other, each missing a quarter: the upper one its lower
        // right, the lower one its upper left. The quarters that remain meet in the middle and
        // make one stroke.
        const bool upper = top > 0.07f && top < 0.13f && !(d.x > 0.f && d.y > -0.09f);
        const bool lower = bottom > 0.07f && bottom < 0.13f && !(d.x < 0.f && d.y < 0.09f);
        return bar || upper || lower ? 0.35f : 1.f;
    });
}

// The pointer: a wedge pointing down at the wheel.
std::shared_ptr<Texture> pointerIcon(AssetCache& assets) {
    return ui::drawnIcon(assets, "wheel pointer", [](Vec2 p) {
        // Half the wedge's width at this height: 0.46 at the top, 0.23 halfway down, which fills x
        // from 0.27 to 0.73, and 0 at the bottom, where the point is. The first 4% of the height
        // stays empty.
        const float half = 0.46f * (1.f - p.y);
        return std::abs(p.x - 0.5f) <= half && p.y >= 0.04f ? 1.f : 0.f;
    });
}

// --- the fortune-wheel screen ---

struct WheelScreen {
    // Plain pointers to objects the scene owns, used to carry them back to buildRewards.
    Object* camera;
    Object* canvas;
    Object* hud;
};

// Children made later are drawn over earlier ones, so the order runs from the glow through the rim
// and the disc to the hub and the pointer. Only the disc is handed to the wheel to be built on;
// the rim, bulbs, hub and pointer are its siblings and so don't turn with it.
FortuneWheel& buildWheel(Object& canvas, TestEvent& prizes) {
    AssetCache& assets = canvas.engine().assets();
    // A soft glow behind, and the wheel left of centre with the controls to its right.
    ui::image(canvas, "Glow", at(Vec2(0.5f), Vec2(-330.f, 70.f), Vec2(1300.f)),
              Color(0.35f, 0.2f, 0.7f, 0.35f), Shape::Circle);
    ui::image(canvas, "Glow2", at(Vec2(0.5f), Vec2(-330.f, 70.f), Vec2(1000.f)),
              Color(0.45f, 0.25f, 0.85f, 0.3f), Shape::Circle);
    // The rim fills the 800 and the inner circle is inset by 30, which leaves a gold ring 30 wide.
    // The disc of 690 then leaves 25 of the inner circle visible all round.
    constexpr float kSize = 800.f, kDisc = 690.f;
    Object& wheelRoot = ui::group(canvas, "Wheel", at(Vec2(0.5f), Vec2(-330.f, 70.f), Vec2(kSize)));
    ui::image(wheelRoot, "Shadow", at(Vec2(0.5f), Vec2(0.f, 18.f), Vec2(kSize)),
              Color(0.f, 0.f, 0.f, 0.45f), Shape::Circle);
    ui::image(wheelRoot, "Rim", ui::stretch(), kGold, Shape::Circle);
    ui::image(wheelRoot, "RimInner", ui::stretch(30.f), Color(0.55f, 0.2f, 0.1f, 1.f),
              Shape::Circle);
    // Bulbs around the rim, alternately lit.
    for (int i = 0; i < 24; ++i) {
        // Each arm is as large as the wheel and turned about its centre, so a light placed at the
        // top of the arm lands on the rim without any sine or cosine. 24 arms at 15 degrees close
        // the circle: arm 6 is turned by 90. At 15 from the edge a light sits in the middle of the
        // gold ring.
        Object& arm = ui::group(wheelRoot, fmt::format("Bulb{}", i), ui::stretch());
        arm.setLocalEuler(Vec3(0.f, 0.f, 15.f * static_cast<float>(i)));
        ui::image(arm, "Light", at(Vec2(0.5f, 0.f), Vec2(0.f, 15.f), Vec2(30.f)),
                  i % 2 ? Color(1.f, 0.97f, 0.8f, 1.f) : Color(1.f, 0.55f, 0.2f, 1.f),
                  Shape::Circle);
    }
    Object& disc = ui::group(wheelRoot, "Disc", at(Vec2(0.5f), Vec2(0.f), Vec2(kDisc)));
    auto& wheel = wheelRoot.add<FortuneWheel>();
    for (const Prize& p : kPrizes) {
        WheelSector s;
        s.label = p.label;
        s.color = p.color;
        s.weight = p.weight;
        // The first listener of the hit event, the one that pays. buildWheelScreen adds another to
        // the same event for the caption.
        s.onHit.bind(prizes, p.handler);
        wheel.sectors.push_back(std::move(s));
    }
    // Called once all the sectors are in the list. The radius is half the disc, 345.
    wheel.build(disc, kDisc * 0.5f, 58.f);
    // The hub, over the disc and still.
    ui::image(wheelRoot, "Hub", at(Vec2(0.5f), Vec2(0.f), Vec2(170.f)), kGold, Shape::Circle);
    ui::image(wheelRoot, "HubInner", at(Vec2(0.5f), Vec2(0.f), Vec2(130.f)),
              Color(0.55f, 0.2f, 0.1f, 1.f), Shape::Circle);
    ui::icon(wheelRoot, "HubStar", at(Vec2(0.5f), Vec2(0.f), Vec2(96.f)), ui::starIcon(assets),
             kGold);
    // Three wedges of falling size, each a little higher than the last, give a shadow, a light
    // edge and a red centre. The middle one is 130 high and centred 36 above the wheel's top, so
    // its point ends 29 below that edge, just inside the gold ring.
    ui::icon(wheelRoot, "PointerShadow", at(Vec2(0.5f, 0.f), Vec2(0.f, -26.f), Vec2(120.f, 140.f)),
             pointerIcon(assets), Color(0.f, 0.f, 0.f, 0.4f));
    ui::icon(wheelRoot, "Pointer", at(Vec2(0.5f, 0.f), Vec2(0.f, -36.f), Vec2(110.f, 130.f)),
             pointerIcon(assets), Color(1.f, 0.95f, 0.9f, 1.f));
    ui::icon(wheelRoot, "PointerTip", at(Vec2(0.5f, 0.f), Vec2(0.f, -46.f), Vec2(70.f, 82.f)),
             pointerIcon(assets), theme::kStop);
    // Looked up by the names given above, so renaming one of these images means changing it here
    // too; a name that isn't found would be dereferenced.
    for (Object* o : {wheelRoot.findChild("Rim"), wheelRoot.findChild("RimInner"),
                      wheelRoot.findChild("Shadow"), wheelRoot.findChild("Hub"),
                      wheelRoot.findChild("HubInner")})
        noHit(*o);
    return wheel;
}

WheelScreen buildWheelScreen(Scene& scene, switchcamera& screen) {
    Engine& engine = scene.engine();
    Object& camObject = scene.create("WheelCamera");
    auto& camera = camObject.add<Camera>();
    camera.clear = Camera::Clear::SolidColor;
    camera.clearColor = kWheelNight;
    // The wheel's backdrop is its interface: this camera sees nothing of the showroom.
    camObject.setPosition(Vec3(0.f, -500.f, 0.f));
    // Tied to the near plane, so the view is only one near distance deep and the far plane stays
    // beyond the near one if that is changed.
    camera.farClip = camera.nearClip * 2.f;

    Object& canvas = ui::canvas(scene, "WheelCanvas", 1);
    Object& hud = ui::canvas(scene, "WheelHud", 2);
    // Must exist before the wheel is built, because each sector binds its prize to it.
    auto& prizes = canvas.add<TestEvent>();
    FortuneWheel& wheel = buildWheel(canvas, prizes);

    // Title, back, the wallet. In a tall window the title shrinks a little and moves right,
    // between the grown back button and the wallet: below them an advert may come.
    ui::whenTall(
        ui::label(hud, "Title",
                  at(Vec2(0.5f, 0.f), Vec2(-330.f, 20.f), Vec2(900.f, 120.f), Vec2(0.5f, 0.f)),
                  "LUCKY WHEEL", 96.f, kGold),
        Vec2(120.f, 0.f), 0.8f);
    auto back = ui::backStep(bound(
        hud, "Close", at(Vec2(0.f, 0.f), Vec2(40.f, 45.f), Vec2(150.f, 120.f), Vec2(0.f, 0.f)),
        "\xe2\x97\x80", theme::kPanelLight, screen, "closefortunewheelopen", {}, 60.f));
    back.image.cornerRadius = 40.f;
    ui::whenTall(back.object, Vec2(0.f), ui::kTallGrow);
    Object& chip = ui::panel(
        hud, "Wallet", at(Vec2(1.f, 0.f), Vec2(-40.f, 45.f), Vec2(360.f, 96.f), Vec2(1.f, 0.f)),
        Color(0.05f, 0.07f, 0.11f, 0.82f), 48.f);
    ui::icon(chip, "Coin", at(Vec2(0.f, 0.5f), Vec2(14.f, 0.f), Vec2(70.f), Vec2(0.f, 0.5f)),
             coinIcon(engine.assets()), theme::kAccent);
    // The script is added to the label's own object; "0" is just the text before the first update.
    ui::label(chip, "Amount",
              at(Vec2(0.f, 0.5f), Vec2(100.f, 0.f), Vec2(240.f, 80.f), Vec2(0.f, 0.5f)), "0", 56.f,
              theme::kText, TextAlign::Left)
        .add<walletcash>();

    // The side column: what the last spin won, the spins and their timer, spin or the offer.
    Object& side = ui::group(
        hud, "Side", at(Vec2(1.f, 0.5f), Vec2(-90.f, 50.f), Vec2(640.f, 820.f), Vec2(1.f, 0.5f)));
    Object& won =
        ui::panel(side, "Won", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(640.f, 220.f), Vec2(0.5f, 0.f)),
                  Color(0.12f, 0.08f, 0.26f, 0.92f), 40.f);
    ui::label(won, "Caption",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 22.f), Vec2(600.f, 56.f), Vec2(0.5f, 0.f)),
              "SPIN TO WIN UP TO", 40.f, theme::kTextDim);
    Object& amount = ui::label(
        won, "Amount", at(Vec2(0.5f, 1.f), Vec2(30.f, -20.f), Vec2(500.f, 130.f), Vec2(0.5f, 1.f)),
        "1000", 110.f, kGold);
    ui::icon(won, "Coin", at(Vec2(0.5f, 1.f), Vec2(-220.f, -42.f), Vec2(90.f), Vec2(0.5f, 1.f)),
             coinIcon(engine.assets()), theme::kAccent);
    // Gives the wheel the large number to write to. Before the first spin it shows the top prize
    // under "SPIN TO WIN UP TO".
    wheel.result = amount.get<Text>();
    Ref<Object> caption = won.findChild("Caption");
    // By reference, since a listener bound to a copy of the sector would be lost. The caption is
    // held as a Ref and tested before use, because the event fires long after this function has
    // returned.
    for (WheelSector& s : wheel.sectors)
        s.onHit.bind([caption] {
            if (caption) level::setText(caption->get<Text>(), "YOU WON");
        });
    Ref<Text> result = wheel.result;
    // The start of a spin clears the last win: the caption wishes luck and the number becomes "?"
    // until there is a result. With the listener above, the caption goes from the opening text to
    // "GOOD LUCK!" and then to "YOU WON".
    wheel.onSpinStarted.bind([caption, result] {
        if (caption) level::setText(caption->get<Text>(), "GOOD LUCK!");
        level::setText(result.get(), "?");
    });

    // The lives panel: spins left, the wait for the next, and a spin for an ad.
    Object& livesCard = ui::panel(
        side, "Lives", at(Vec2(0.5f, 0.f), Vec2(0.f, 250.f), Vec2(640.f, 250.f), Vec2(0.5f, 0.f)),
        Color(0.12f, 0.08f, 0.26f, 0.92f), 40.f);
    auto& lives = livesCard.add<Consume_Add_Life>();
    ui::label(livesCard, "Caption",
              at(Vec2(0.f, 0.f), Vec2(40.f, 24.f), Vec2(300.f, 50.f), Vec2(0.f, 0.f)), "SPINS",
              40.f, theme::kTextDim, TextAlign::Left);
    Object& count =
        ui::label(livesCard, "Count",
                  at(Vec2(0.f, 0.f), Vec2(40.f, 70.f), Vec2(150.f, 120.f), Vec2(0.f, 0.f)), "5",
                  110.f, theme::kText, TextAlign::Left);
    ui::label(livesCard, "Of",
              at(Vec2(0.f, 0.f), Vec2(150.f, 112.f), Vec2(120.f, 70.f), Vec2(0.f, 0.f)), "/ 5",
              56.f, theme::kTextDim, TextAlign::Left);
    ui::label(livesCard, "NextCaption",
              at(Vec2(0.f, 1.f), Vec2(40.f, -24.f), Vec2(300.f, 44.f), Vec2(0.f, 1.f)), "NEXT SPIN",
              34.f, theme::kTextDim, TextAlign::Left, false);
    Object& next =
        ui::label(livesCard, "Next",
                  at(Vec2(0.f, 1.f), Vec2(230.f, -20.f), Vec2(200.f, 50.f), Vec2(0.f, 1.f)), "FULL",
                  44.f, theme::kAccent, TextAlign::Left);
    // The script updates these two texts; the "5" and "FULL" they are made with are only starting
    // values.
    lives.LivesText = count.get<Text>();
    lives.TimeToNextLifeText = next.get<Text>();
    // The maximum comes from the settings where that service exists, so a maximum of 8 reads "/
    // 8". Without it the label keeps its "/ 5".
    if (Settings* settings = engine.service<Settings>())
        level::setText(livesCard.findChild("Of")->get<Text>(),
                       fmt::format("/ {}", settings->lives().max));
    auto more = bound(livesCard, "Watch",
                      at(Vec2(1.f, 0.5f), Vec2(-30.f, 0.f), Vec2(230.f, 170.f), Vec2(1.f, 0.5f)),
                      "\xe2\x96\xb6 +1", theme::kOffer, lives, "REWARDEDVIDEO", {}, 56.f);
    ui::label(more.object, "Small",
              at(Vec2(0.5f, 1.f), Vec2(0.f, -14.f), Vec2(220.f, 40.f), Vec2(0.5f, 1.f)),
              "FREE SPIN", 28.f, theme::kText);
    // The button's own text moves up by 16 to make room for the small line under it.
    more.object.findChild("Text")->get<UiRect>()->position = Vec2(0.f, -16.f);

    // Spin, and in its place when no spin is left, the offer.
    auto spin = ui::button(
        side, "Spin", at(Vec2(0.5f, 1.f), Vec2(0.f, -80.f), Vec2(640.f, 220.f), Vec2(0.5f, 1.f)),
        "SPIN", theme::kGo, 110.f);
    spin.image.cornerRadius = 60.f;
    // One press has two listeners: the screen's counter is bound first, then the wheel's spin.
    spin.button.onClick.bind(screen, "clickcounter");
    spin.button.onClick.bind(wheel, "spin");
    // The spins left, inside the button so that the offer covers it with the button.
    spin.object.findChild("Text")->get<UiRect>()->position = Vec2(-60.f, 0.f);
    // The badge takes x 480 to 600 of the 640 wide button, which is why the word SPIN was moved 60
    // to the left.
    Object& badge = ui::image(spin.object, "Badge",
                              at(Vec2(1.f, 0.5f), Vec2(-40.f, 0.f), Vec2(120.f), Vec2(1.f, 0.5f)),
                              Color(0.05f, 0.35f, 0.14f, 1.f), Shape::Circle);
    // Without this a press on the badge would stop there and not reach the button.
    noHit(badge);
    Object& spinCount = ui::label(badge, "Count", ui::stretch(), "5", 60.f);
    // Has the same rectangle as the spin button and is made after it, so it covers it exactly when
    // shown. Move or resize the two together.
    auto offer =
        ui::button(side, "SpinOffer",
                   at(Vec2(0.5f, 1.f), Vec2(0.f, -80.f), Vec2(640.f, 220.f), Vec2(0.5f, 1.f)),
                   "\xe2\x96\xb6 FREE SPIN", theme::kOffer, 84.f);
    offer.image.cornerRadius = 60.f;
    offer.object.findChild("Text")->get<UiRect>()->position = Vec2(0.f, -22.f);
    ui::label(offer.object, "Small",
              at(Vec2(0.5f, 1.f), Vec2(0.f, -26.f), Vec2(600.f, 50.f), Vec2(0.5f, 1.f)),
              "WATCH A SHORT VIDEO", 38.f, theme::kText);
    auto& offerScript = offer.object.add<rewardedspin>();
    // Two listeners again: the offer's own script is told of the press, and the ads manager is
    // asked for the rewarded video.
    offer.button.onClick.bind(offerScript, "REWARDEDVIDEO");
    offer.button.onClick.bind([&engine] { level::ads(engine, &AdsManager::RewardedvideoAD); });
    ui::label(
        side, "Hint", at(Vec2(0.5f, 1.f), Vec2(0.f, -20.f), Vec2(640.f, 50.f), Vec2(0.5f, 1.f)),
        "A spin comes back every 10 minutes", 32.f, theme::kTextDim, TextAlign::Center, false);

    // Neither button is hidden here. The script gets both, along with the count and the wheel.
    screen.SpinBtn = &spin.object;
    screen.rewardedspin = &offer.object;
    screen.spinwheeltext = spinCount.get<Text>();
    screen.wheel = &wheel;
    // In the order of the struct's fields: all three are the same pointer type, so a swap would
    // still compile.
    return {&camObject, &canvas, &hud};
}

// The home panel's round buttons at its right edge: the wheel with its spins, the daily gift.
Object& homeButton(Object& home, std::string name, float y, std::string title, Color color,
                   std::shared_ptr<Texture> picture) {
    // `y` is measured from the middle of the right edge. The two callers use -130 and 110, so the
    // circles of 200 stand 40 apart. The button's own text is empty because the picture and the
    // title below take its place.
    auto b =
        ui::button(home, std::move(name),
                   at(Vec2(1.f, 0.5f), Vec2(-60.f, y), Vec2(200.f), Vec2(1.f, 0.5f)), "", color);
    b.image.shape = Shape::Circle;
    ui::icon(b.object, "Picture", at(Vec2(0.5f), Vec2(0.f, -18.f), Vec2(110.f)), std::move(picture),
             theme::kText);
    ui::label(b.object, "Title",
              at(Vec2(0.5f, 1.f), Vec2(0.f, -22.f), Vec2(200.f, 44.f), Vec2(0.5f, 1.f)),
              std::move(title), 34.f);
    return b.object;
}

// --- the cash panel ---

void buildCashPanel(const RewardHosts& hosts) {
    // The script sits on the top bar and not in the dialog, so hiding the dialog doesn't hide the
    // object that has to open it again.
    auto& cash = hosts.topBar.add<totalCash>();
    Object* screen = nullptr;
    Object& box = dialog(hosts.dialogs, "Cash", Vec2(980.f, 640.f), "YOUR CASH", &screen);
    screen->setShown(false);
    cash.Opanepanel = screen;
    AssetCache& assets = box.engine().assets();
    ui::icon(box, "Coin", at(Vec2(0.5f, 0.f), Vec2(-200.f, 170.f), Vec2(120.f), Vec2(0.5f, 0.f)),
             coinIcon(assets), theme::kAccent);
    // Pivoted at its left edge, so the number grows to the right and never over the coin: the coin
    // ends at -140 from the centre and the text starts at -120.
    Object& balance =
        ui::label(box, "Balance",
                  at(Vec2(0.5f, 0.f), Vec2(-120.f, 170.f), Vec2(560.f, 120.f), Vec2(0.f, 0.f)), "0",
                  110.f, theme::kAccent, TextAlign::Left);
    cash.cashtotal = balance.get<Text>();
    ui::label(
        box, "Message", at(Vec2(0.5f, 0.f), Vec2(0.f, 320.f), Vec2(900.f, 60.f), Vec2(0.5f, 0.f)),
        "Watch a short video for 5000 free cash.", 42.f, theme::kText, TextAlign::Center, false);
    bound(box, "Watch",
          at(Vec2(0.5f, 1.f), Vec2(-225.f, -50.f), Vec2(420.f, 130.f), Vec2(0.5f, 1.f)),
          "\xe2\x96\xb6 FREE +5000", theme::kOffer, cash, "watchfreeCash", {}, 48.f);
    ui::backStep(bound(box, "Close",
                       at(Vec2(0.5f, 1.f), Vec2(225.f, -50.f), Vec2(420.f, 130.f), Vec2(0.5f, 1.f)),
                       "CLOSE", theme::kNeutral, cash, "closedfun", {}, 56.f));
    // The "+" just left of the wallet, clear of however many digits it shows.
    auto plus = bound(hosts.wallet, "Add",
                      at(Vec2(0.f, 0.5f), Vec2(-14.f, 0.f), Vec2(76.f), Vec2(1.f, 0.5f)), "+",
                      theme::kGo, cash, "Opanepanelfun", {}, 60.f);
    // The button is 76 by 76, so the circle comes out round.
    plus.image.shape = Shape::Circle;
}

// --- the daily reward ---

DailyRewards& buildDaily(const RewardHosts& hosts) {
    // The holder carries two scripts that know each other: the first keeps the days and their
    // cards and reports claims, openings and snaps to the second, which holds a pointer back. The
    // holder itself stays shown; only the two dialogs inside it are hidden, each on its own.
    Object& holder = ui::group(hosts.dialogs, "Daily", ui::stretch());
    auto& daily = holder.add<DailyRewards>();
    auto& handler = holder.add<DailyClaim>();
    // Unlike the two events below, this is a single target, stored as the script's id and an
    // operation name.
    daily.onClaim = ScriptOp{handler.scriptId(), "claimreward"};
    daily.onOpen.bind(handler, "opened");
    daily.onSnap.bind(handler, "snapped");
    handler.rewards = &daily;
    AssetCache& assets = holder.engine().assets();
    const auto coin = coinIcon(assets);

    Object* screen = nullptr;
    Object& box = dialog(holder, "Panel", Vec2(1640.f, 760.f), "DAILY REWARD", &screen);
    screen->setShown(false);
    daily.panel = screen;
    constexpr float kCard = 200.f, kGap = 24.f;
    for (int day = 1; day <= DailyRewards::kDays; ++day) {
        const auto i = static_cast<std::size_t>(day - 1);
        // The same table supplies the reward here and the text on the card further down, so the
        // two can't disagree.
        daily.rewards[i] = {kDailyCash[i], "Cash", coin};
        // Centres the row on day 4, with 224 from one card to the next: day 1 lies at -672, day 4
        // at 0 and day 7 at 672. With the cards' width the row spans 1544 of the box's 1640. The 4
        // fits seven days only.
        const float x = (static_cast<float>(day) - 4.f) * (kCard + kGap);
        const bool last = day == DailyRewards::kDays;
        auto card =
            bound(box, fmt::format("Day{}", day),
                  at(Vec2(0.5f, 0.f), Vec2(x, 170.f), Vec2(kCard, 300.f), Vec2(0.5f, 0.f)), "",
                  last ? Color(0.36f, 0.2f, 0.6f, 1.f) : theme::kPanelLight, daily, "snapTo", day);
        card.image.cornerRadius = 28.f;
        // A gold panel 8 larger than the card on each side and moved behind the card's other
        // children. The face made next covers its middle, which leaves a border 8 wide to mark the
        // day.
        Object& today = ui::panel(card.object, "Today", ui::stretch(-8.f), theme::kAccent, 34.f);
        noHit(today);
        today.setSiblingIndex(0);
        // Repeats the card's own colour, because children are drawn over the button's image and
        // the gold would otherwise fill the whole card.
        ui::panel(card.object, "Face", ui::stretch(),
                  last ? Color(0.36f, 0.2f, 0.6f, 1.f) : theme::kPanelLight, 28.f)
            .get<Image>()
            ->raycastTarget = false;
        ui::label(card.object, "Title",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 16.f), Vec2(kCard, 50.f), Vec2(0.5f, 0.f)),
                  fmt::format("DAY {}", day), 38.f, theme::kTextDim);
        ui::icon(card.object, "Picture", at(Vec2(0.5f), Vec2(0.f, -4.f), Vec2(last ? 120.f : 96.f)),
                 coin, theme::kAccent);
        ui::label(card.object, "Amount",
                  at(Vec2(0.5f, 1.f), Vec2(0.f, -18.f), Vec2(kCard, 60.f), Vec2(0.5f, 1.f)),
                  std::to_string(kDailyCash[i]), 50.f, theme::kText);
        // Made last, so the dark veil and its tick lie over the title, picture and amount. Both
        // let presses through, which keeps a claimed card pressable.
        Object& claimed = ui::panel(card.object, "Claimed", ui::stretch(),
                                    Color(0.03f, 0.05f, 0.08f, 0.72f), 28.f);
        noHit(claimed);
        Object& tick = ui::image(claimed, "Tick", at(Vec2(0.5f), Vec2(0.f), Vec2(100.f)),
                                 theme::kGo, Shape::Circle);
        noHit(tick);
        ui::label(tick, "Mark", ui::stretch(), "\xe2\x9c\x93", 70.f);
        // The card, its claimed veil and its gold border, in that order. Both marks are still
        // shown at this point and are handed over for the script to switch.
        daily.cards[i] = {&card.object, &claimed, &today};
    }
    Object& status = ui::label(
        box, "Status", at(Vec2(0.5f, 1.f), Vec2(0.f, -200.f), Vec2(1400.f, 60.f), Vec2(0.5f, 1.f)),
        "", 44.f, theme::kAccent);
    daily.status = status.get<Text>();
    // Goes to DailyRewards, not to the handler: the handler's "claimreward" is reached through
    // onClaim, set above.
    auto claim = bound(box, "Claim",
                       at(Vec2(0.5f, 1.f), Vec2(0.f, -50.f), Vec2(520.f, 130.f), Vec2(0.5f, 1.f)),
                       "CLAIM", theme::kGo, daily, "claim", {}, 64.f);
    daily.claimButton = &claim.object;
    ui::backStep(bound(box, "Close",
                       at(Vec2(1.f, 0.f), Vec2(-24.f, 24.f), Vec2(84.f, 84.f), Vec2(1.f, 0.f)), "X",
                       theme::kStop, daily, "close", {}, 50.f));

    // What a claim paid.
    Object* claimScreen = nullptr;
    // Made after the daily dialog in the same holder, so it appears on top of it.
    Object& reward = dialog(holder, "Claimed", Vec2(900.f, 620.f), "REWARD!", &claimScreen);
    claimScreen->setShown(false);
    handler.claimpanel = claimScreen;
    ui::image(reward, "Glow", at(Vec2(0.5f, 0.f), Vec2(0.f, 150.f), Vec2(240.f), Vec2(0.5f, 0.f)),
              Color(1.f, 0.8f, 0.3f, 0.25f), Shape::Circle);
    Object& picture = ui::icon(reward, "Picture",
                               at(Vec2(0.5f, 0.f), Vec2(0.f, 175.f), Vec2(190.f), Vec2(0.5f, 0.f)),
                               coin, theme::kAccent);
    // The picture and the message belong to the handler, which fills them in for a claim; until
    // then the message is empty.
    handler.rewardpicture = picture.get<Image>();
    Object& message =
        ui::label(reward, "Message",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 385.f), Vec2(840.f, 70.f), Vec2(0.5f, 0.f)), "",
                  54.f, theme::kText);
    handler.rewardmessage = message.get<Text>();
    ui::backStep(bound(reward, "Ok",
                       at(Vec2(0.5f, 1.f), Vec2(0.f, -40.f), Vec2(420.f, 110.f), Vec2(0.5f, 1.f)),
                       "GREAT!", theme::kGo, handler, "closeclaim", {}, 56.f));
    return daily;
}

}  // namespace

void buildRewards(Scene& scene, const RewardHosts& hosts) {
    Object& holder = scene.create("FortuneWheel");
    auto& screen = holder.add<switchcamera>();
    // The camera and canvases come back from here and go into the script below. Its other fields,
    // the two buttons, the count and the wheel, have already been set inside the call.
    const WheelScreen wheel = buildWheelScreen(scene, screen);
    screen.maincam = &hosts.menuCamera;
    screen.maincanvus = &hosts.menuCanvas;
    screen.fortunecam = wheel.camera;
    screen.furtunecanvus = wheel.canvas;
    screen.furtunecanvus2 = wheel.hud;

    AssetCache& assets = scene.engine().assets();
    Object& open = homeButton(hosts.home, "LuckyWheel", -130.f, "WHEEL",
                              Color(0.56f, 0.32f, 0.84f, 1.f), ui::starIcon(assets));
    open.get<Button>()->onClick.bind(screen, "fortunewheelopen");
    Object& badge =
        ui::image(open, "Badge", at(Vec2(1.f, 0.f), Vec2(6.f, -6.f), Vec2(76.f), Vec2(1.f, 0.f)),
                  theme::kStop, Shape::Circle);
    noHit(badge);
    // A second count of the spins, apart from the one inside the spin button, so the script has
    // two texts to keep up to date.
    screen.spinwheeltextMAINMENU = ui::label(badge, "Count", ui::stretch(), "5", 44.f).get<Text>();

    buildCashPanel(hosts);
    // Kept as a reference because the gift button, made after it, opens this script's dialog.
    DailyRewards& daily = buildDaily(hosts);
    Object& gift = homeButton(hosts.home, "Daily", 110.f, "DAILY", theme::kOffer, coinIcon(assets));
    gift.get<Button>()->onClick.bind(daily, "open");
}

}  // namespace lumi::menu
