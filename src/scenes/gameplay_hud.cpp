// The level's overlays: both hands' driving controls, the status strip (cash, coins, the
// parking circle) and the heads-up bar (clocks, pause, camera, horn, options, speed).
#include <cctype>

#include <fmt/format.h>

#include "engine/copy_pool.hpp"
#include "game/level/ControlOptions.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/Instatiatecash.hpp"
#include "game/level/Instatiatecashseatbelt.hpp"
#include "game/level/LeverHandler.hpp"
#include "game/level/TimeWarning.hpp"
#include "game/level/activationcircle.hpp"
#include "game/level/cashnew.hpp"
#include "game/level/currentcashgameplay.hpp"
#include "game/level/gearChange.hpp"
#include "game/level/rotatecircle.hpp"
#include "game/level/speedcheck.hpp"
#include "game/menu/mode_names.hpp"
#include "platform/vehicle/drive_controls.hpp"
#include "scenes/gameplay_icons.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/sound_settings.hpp"

namespace lumi::gameplay {

using ui::at;
namespace theme = ui::theme;
using vehicle::DriveButton;
using vehicle::DriveRole;
using vehicle::HandSet;

// Upper-cases a copy of the mode's name. The cast to unsigned char must come before toupper, which
// has undefined behaviour for a negative char. An empty name stays empty, and buildHud tests for
// that to leave the separator out of the level caption.
std::string modeCaption(int mode) {
    std::string name(modeName(mode));
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

// Reflects a rect about its parent's vertical centre line; the size and everything vertical stay
// as they are. The anchors swap roles so that min stays left of max, and both are copied first
// because writing one would spoil the input of the other. The right hand's gas pedal, with anchor
// and pivot x of 1 and position x of -60, comes out with anchor and pivot x of 0 and position x of
// 60.
UiRect mirrored(UiRect r) {
    const Vec2 aMin = r.anchorMin, aMax = r.anchorMax;
    r.anchorMin.x = 1.f - aMax.x;
    r.anchorMax.x = 1.f - aMin.x;
    r.pivot.x = 1.f - r.pivot.x;
    r.position.x = -r.position.x;
    return r;
}

// The rect is taken by value, so the changes here leave the caller's own rect alone. The shade
// sits 8 lower and is 12 wider and taller; its corner grows by half of that, 6, to follow the
// outline. Callers create it before the surface it belongs to, and it ignores the pointer so that
// it can't take a press.
Object& shadow(Object& parent, std::string name, UiRect rect, float corner) {
    rect.position += Vec2(0.f, 8.f);
    rect.size += Vec2(12.f);
    Object& s = ui::panel(parent, std::move(name), rect, kCardShade, corner + 6.f);
    s.get<Image>()->raycastTarget = false;
    return s;
}

// Puts the Image and the Button on one object, so the disc itself is the press area, while the rim
// opts out of pointer hits. The icon is sized from rect.size, 56 percent of it (about 60 for a
// button of 108), so rect needs a fixed size and not a stretch. The label starts empty; callers
// reach it, the face and the button through the returned parts.
ui::ButtonParts roundButton(Object& parent, std::string name, UiRect rect,
                            std::shared_ptr<Texture> icon, Color tint, Color face) {
    Object& o = ui::group(parent, std::move(name), rect);
    auto& img = o.add<Image>(face, Shape::Circle);
    auto& b = o.add<Button>();
    Object& rim = ui::image(o, "Rim", ui::stretch(), kGlassEdge, Shape::Ring);
    rim.get<Image>()->ringThickness = 0.06f;
    rim.get<Image>()->raycastTarget = false;
    Object& t = ui::label(o, "Text", ui::stretch(), "", 40.f);
    ui::icon(o, "Icon", at(Vec2(0.5f), Vec2(0.f), rect.size * 0.56f), std::move(icon), tint);
    return {o, b, img, *t.get<Text>()};
}

namespace {

// A caption over the world gets a glass pill of its own, so it reads on sky and asphalt alike.
void glassBacked(Object& label) {
    auto& pill = label.add<Image>(kGlass, Shape::RoundedRect);
    // Half the height makes the ends full half circles: a label 56 high gets a radius of 28. The
    // height is read from the rect, so the label needs a fixed one.
    pill.cornerRadius = label.get<UiRect>()->size.y * 0.5f;
    pill.raycastTarget = false;
}

// A glass pad carrying one of the vehicle controller's driving buttons, with its icon.
Object& driveButton(Object& parent, std::string name, UiRect rect, DriveRole role, HandSet set,
                    std::shared_ptr<Texture> icon, Color tint, float iconShare = 0.72f) {
    // The corner follows the shorter side, so a gas pedal of 170 by 300 gets 0.22 * 170 = 37.4.
    // The icon is scaled on both axes alike and so keeps the pad's proportions, not a square.
    Object& o = ui::panel(parent, std::move(name), rect, kGlass,
                          std::min(rect.size.x, rect.size.y) * 0.22f);
    o.add<DriveButton>(role, set);
    ui::icon(o, "Icon", at(Vec2(0.5f), Vec2(0.f), rect.size * iconShare), std::move(icon), tint);
    return o;
}

// The gear lever: a plate marked D / N / R, the scroll bar the knob rides on, and the knob
// whose picture changes with the band it is in.
Object& gearLever(Level& level, Object& parent, std::string name, UiRect rect) {
    // Only rect.size is used for the parts inside, so a mirrored rect gives the same lever at
    // another place. Plate, slot and marks are decoration; the scroll bar lives on the track, and
    // level.lever hears about its changes.
    Object& lever = ui::group(parent, std::move(name), rect);
    shadow(lever, "Shadow", ui::stretch(), 30.f);
    Object& plate =
        ui::panel(lever, "Plate", ui::stretch(), Color(0.07f, 0.08f, 0.11f, 0.82f), 30.f);
    plate.get<Image>()->raycastTarget = false;
    Object& slot =
        ui::panel(lever, "Slot", at(Vec2(0.5f), Vec2(0.f), Vec2(18.f, rect.size.y - 110.f)),
                  Color(0.f, 0.f, 0.f, 0.7f), 9.f);
    slot.get<Image>()->raycastTarget = false;
    // The middle column is the scroll bar value at which the letter applies: 0 at the top for D, 1
    // at the bottom for R.
    const struct {
        const char* letter;
        float at;
        Color color;
    } marks[] = {{"D", 0.f, Color(0.35f, 0.95f, 0.45f, 1.f)},
                 {"N", 0.5f, theme::kTextDim},
                 {"R", 1.f, Color(1.f, 0.42f, 0.38f, 1.f)}};
    // Marks are spread over the track's own length, which is 110 less than the lever's height and
    // centred in it. For a lever 420 high the track runs from 55 to 365, so D sits at 55, N at 55
    // + 0.5 * 310 = 210 and R at 365. A change to the 110 must be made here, in the slot and in
    // the track together, with 55 as its half.
    for (const auto& m : marks)
        ui::label(lever, std::string("Mark") + m.letter,
                  at(Vec2(0.f, 0.f), Vec2(28.f, 55.f + m.at * (rect.size.y - 110.f)),
                     Vec2(40.f, 44.f), Vec2(0.5f)),
                  m.letter, 34.f, m.color);

    Object& track = ui::group(lever, "Track",
                              at(Vec2(0.5f), Vec2(0.f), Vec2(rect.size.x, rect.size.y - 110.f)));
    auto& bar = track.add<Scrollbar>();
    bar.direction = Direction::TopToBottom;
    bar.handleSize = 0.3f;
    Object& knob =
        ui::group(track, "Knob", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(rect.size.x - 24.f, 100.f)));
    auto& gear = knob.add<gearChange>();
    // The gear component is given the track object that holds the scroll bar, not the bar itself.
    // Letting go of the bar calls its leverReleased, which is bound by name, so a rename has to
    // reach this string too.
    gear.scrolbarx = &track;
    bar.onPointerUp.bind(gear, "leverReleased");
    // Makes one full-size face for the knob and returns it, so that the gear component can hold
    // all three and swap them by visibility. The faces ignore the pointer, which leaves the knob's
    // own image to receive it.
    auto picture = [&](const char* pictureName, const char* letter, Color face) {
        Object& p = ui::panel(knob, pictureName, ui::stretch(), face, 28.f);
        p.get<Image>()->raycastTarget = false;
        Object& shine = ui::panel(
            p, "Shine",
            at(Vec2(0.5f, 0.f), Vec2(0.f, 6.f), Vec2(rect.size.x - 48.f, 30.f), Vec2(0.5f, 0.f)),
            Color(1.f, 1.f, 1.f, 0.22f), 14.f);
        shine.get<Image>()->raycastTarget = false;
        ui::label(p, "Letter", ui::stretch(), letter, 50.f);
        return &p;
    };
    gear.up = picture("Up", "D", Color(0.08f, 0.48f, 0.22f, 1.f));
    gear.middle = picture("Middle", "N", Color(0.3f, 0.33f, 0.4f, 1.f));
    gear.down = picture("Down", "R", Color(0.8f, 0.22f, 0.2f, 1.f));
    // D alone stays visible, to agree with the bar's starting value of 0 set below.
    gear.middle->setShown(false);
    gear.down->setShown(false);
    // The knob is the whole grip: it catches the pointer for the scroll bar.
    knob.add<Image>(Color(1.f, 1.f, 1.f, 0.001f));
    bar.handle = &knob;
    // The starting value is set silently and before the listener is bound, so building the lever
    // doesn't count as a gear change.
    bar.setValueWithoutNotify(0.f);
    bar.onValueChanged.bindValue(level.lever, "leverMoved");
    // Both hands add their lever here: the bars go to the handler and the track objects to the
    // level.
    level.lever.levers.push_back(&bar);
    level.levers.push_back(&track);
    return lever;
}

// One hand's driving controls. The right hand has the pedals on the right.
Object& hand(Level& level, Object& parent, std::string name, HandSet set) {
    AssetCache& assets = level.scene.engine().assets();
    GameManager& gm = level.gm;
    const bool left = set == HandSet::Left;
    // Positions in this function are written for the right hand; place flips them for the left.
    // Anything added here has to go through it, or it lands on the wrong side for one hand.
    auto place = [&](UiRect r) { return left ? mirrored(r) : r; };
    // A phone held upright: the canvas is as wide as the window, so the controls grow and
    // gather at the bottom corners under the thumbs, the wheel under one and the pedals and
    // the lever under the other.
    auto tall = [&](Object& o, Vec2 position, float grow) {
        // TallPlacement takes a bare position and no rect, so mirrored can't be used and the sign
        // of x is turned here instead. The tall positions below allow for the growth: the brake's
        // x is the gas pedal's -50, less its grown width 170 * 1.8 = 306, less a gap of 30, which
        // gives -386. A new size or factor for one control therefore moves its neighbours' numbers
        // as well.
        o.add<TallPlacement>(Vec2(left ? -position.x : position.x, position.y), grow);
    };
    Object& h = ui::fill(parent, std::move(name));

    // Steering: the wheel, or two buttons when the touch scheme is chosen.
    Object& wheel =
        ui::group(h, "SteeringWheel",
                  place(at(Vec2(0.f, 1.f), Vec2(70.f, -50.f), Vec2(420.f), Vec2(0.f, 1.f))));
    wheel.add<vehicle::SteeringWheel>(set);
    tall(wheel, Vec2(50.f, -100.f), 2.f);
    Object& disc = ui::image(wheel, "Disc", ui::stretch(), kGlass, Shape::Circle);
    // Turned on explicitly because the wheel's group has no image of its own; the disc is the
    // surface that the pointer can hit.
    disc.get<Image>()->raycastTarget = true;
    ui::icon(wheel, "Wheel", ui::stretch(14.f), icons::wheel(assets),
             Color(0.92f, 0.94f, 0.98f, 0.95f));
    // A gold mark at twelve o'clock. As a child of the wheel it turns with that object and shows
    // how far the wheel is from straight.
    ui::image(wheel, "Top", at(Vec2(0.5f, 0.f), Vec2(0.f, 16.f), Vec2(26.f, 40.f), Vec2(0.5f, 0.f)),
              kGold, Shape::RoundedRect)
        .get<Image>()
        ->raycastTarget = false;
    level.steeringWheels.push_back(&wheel);
    for (int side = 0; side < 2; ++side) {
        const bool toRight = side == 1;
        // Mirrored, the pair keeps its order: left turn on the left.
        const bool outer = toRight == left;
        // For the right hand, left turn is the outer button at 70 and right turn the inner one at
        // 290, which leaves 20 between pads 200 wide. For the left hand the two swap before
        // mirroring, so right turn ends 70 from the right edge and left turn 290 from it.
        Object& b = driveButton(h, toRight ? "TurnRight" : "TurnLeft",
                                place(at(Vec2(0.f, 1.f), Vec2(outer ? 70.f : 290.f, -80.f),
                                         Vec2(200.f), Vec2(0.f, 1.f))),
                                toRight ? DriveRole::Right : DriveRole::Left, set,
                                icons::arrowLeft(assets), theme::kText, 0.6f);
        // One arrow picture serves both ways. Only the icon is turned, found by the name
        // driveButton gave it, so the pad and its press area stay put.
        if (toRight) b.find("Icon")->setLocalEuler({0.f, 0.f, 180.f});
        tall(b, Vec2(outer ? 50.f : 490.f, -100.f), 2.f);
        level.turnButtons.push_back(&b);
    }

    // Pedals at the far side, the handbrake above the brake, the lever beside them; in a tall
    // window the lever stands over the gas.
    Object& gas = driveButton(
        h, "Gas", place(at(Vec2(1.f, 1.f), Vec2(-60.f, -50.f), Vec2(170.f, 300.f), Vec2(1.f, 1.f))),
        DriveRole::Gas, set, icons::gasPedal(assets), Color(0.55f, 1.f, 0.6f, 1.f), 0.8f);
    tall(gas, Vec2(-50.f, -100.f), 1.8f);
    Object& brake = driveButton(
        h, "Brake",
        place(at(Vec2(1.f, 1.f), Vec2(-255.f, -50.f), Vec2(220.f, 190.f), Vec2(1.f, 1.f))),
        DriveRole::Brake, set, icons::brakePedal(assets), Color(1.f, 0.55f, 0.5f, 1.f), 0.8f);
    tall(brake, Vec2(-386.f, -100.f), 1.8f);
    Object& handbrake = driveButton(
        h, "Handbrake",
        place(at(Vec2(1.f, 1.f), Vec2(-255.f, -260.f), Vec2(220.f, 120.f), Vec2(1.f, 1.f))),
        DriveRole::Handbrake, set, icons::handbrake(assets), Color(1.f, 0.75f, 0.3f, 1.f), 0.8f);
    tall(handbrake, Vec2(-386.f, -472.f), 1.8f);
    Object& lever = gearLever(
        level, h, "GearLever",
        place(at(Vec2(1.f, 1.f), Vec2(-505.f, -50.f), Vec2(150.f, 420.f), Vec2(1.f, 1.f))));
    tall(lever, Vec2(-60.f, -720.f), 1.6f);

    // The hint over the lever until the player first pushes it to drive.
    Object& arrow = ui::group(
        h, "DriveHint",
        place(at(Vec2(1.f, 1.f), Vec2(-580.f, -480.f), Vec2(340.f, 150.f), Vec2(0.5f, 1.f))));
    tall(arrow, Vec2(-240.f, -1420.f), 1.3f);
    ui::icon(arrow, "Arrow", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(84.f), Vec2(0.5f, 0.f)),
             icons::arrowUp(assets), kGold);
    glassBacked(ui::label(arrow, "Text",
                          at(Vec2(0.5f, 1.f), Vec2(0.f), Vec2(340.f, 56.f), Vec2(0.5f, 1.f)),
                          "PUSH TO DRIVE", 32.f, kGold));

    // The sunroof switch, above the steering.
    Object& roof =
        ui::group(h, "Sunroof",
                  place(at(Vec2(0.f, 1.f), Vec2(70.f, -490.f), Vec2(300.f, 78.f), Vec2(0.f, 1.f))));
    tall(roof, Vec2(50.f, -980.f), 1.6f);
    ui::panel(roof, "Track", ui::stretch(), kGlass, 39.f).get<Image>()->raycastTarget = false;
    ui::icon(roof, "Icon", at(Vec2(0.f, 0.5f), Vec2(16.f, 0.f), Vec2(50.f), Vec2(0.f, 0.5f)),
             icons::sunroof(assets), theme::kTextDim);
    Object& slide = ui::group(
        roof, "Slide", at(Vec2(0.f, 0.5f), Vec2(112.f, 0.f), Vec2(150.f, 78.f), Vec2(0.f, 0.5f)));
    auto& roofBar = slide.add<Scrollbar>();
    roofBar.direction = Direction::LeftToRight;
    roofBar.handleSize = 0.4f;
    Object& knob = ui::image(slide, "Knob", at(Vec2(0.f, 0.5f), Vec2(0.f), Vec2(64.f)),
                             theme::kAccent, Shape::Circle);
    roofBar.handle = &knob;
    // Starts shut, without notifying anyone.
    roofBar.setValueWithoutNotify(0.f);
    // A press anywhere on the switch flips it: the roof opens, or shuts. The bar under it only
    // holds and shows the state.
    roofBar.interactable = false;
    Object& press = ui::group(roof, "Press", ui::stretch());
    Engine& engine = h.engine();
    // The bar's value is the only record of the roof's state, so the press reads it and writes the
    // opposite; anything above 0 counts as open. The bar is held through a Ref and checked on each
    // press, so a press after it has gone does nothing.
    press.add<Button>().onClick.bind([bar = Ref<Scrollbar>(&roofBar), &engine] {
        if (Scrollbar* s = bar.get()) s->setValue(engine, s->value() > 0.f ? 0.f : 1.f);
    });

    // The manager has separate fields for each hand, and some names don't follow one pattern, such
    // as gearbtn12 beside gearbtn1. The wheel and the turn buttons aren't passed on here, as they
    // travel in the level's lists.
    if (left) {
        gm.brake2 = &brake;
        gm.handbrake2 = &handbrake;
        gm.gearbtn12 = &lever;
        gm.arrowActive2 = &arrow;
        gm.sunroof_slid2 = &roofBar;
    } else {
        gm.brake1 = &brake;
        gm.handbrake1 = &handbrake;
        gm.gearbtn1 = &lever;
        gm.arrowActive = &arrow;
        gm.sunroof_slid = &roofBar;
    }
    return h;
}

// The shadow is a sibling made ahead of the pill, not a child, so hiding the pill alone leaves its
// shadow on screen. It is also built first because its name is derived from name, which is moved
// away on the following line.
Object& pill(Object& parent, std::string name, UiRect rect) {
    shadow(parent, name + "Shadow", rect, rect.size.y * 0.5f);
    Object& p = ui::panel(parent, std::move(name), rect, kGlass, rect.size.y * 0.5f);
    p.get<Image>()->raycastTarget = false;
    return p;
}

}  // namespace

// The hands have to be built before the two assign calls at the end, since hand is what fills the
// level's lists of wheels and turn buttons. Each call to hand adds one wheel and two buttons. The
// options get copies of the lists, so later additions to the level's lists won't reach them.
void buildDrivingControls(Level& level) {
    Object& c = ui::canvas(level.scene, "Canvas1", 10);
    level.gm.Canvas1 = &c;
    Object& panel = ui::fill(c, "gameplaypanel");
    level.gm.gameplaypanel = &panel;
    level.gm.rightgm = &hand(level, panel, "rightgm", HandSet::Right);
    level.gm.leftgm = &hand(level, panel, "leftgm", HandSet::Left);
    level.options.steeringWheels.assign(level.steeringWheels.begin(), level.steeringWheels.end());
    level.options.turnButtons.assign(level.turnButtons.begin(), level.turnButtons.end());
}

// Reads level.coinTemplate while it builds the bursts and their pools, so the template must be set
// before this is called.
void buildStatus(Level& level) {
    AssetCache& assets = level.scene.engine().assets();
    Object& c = ui::canvas(level.scene, "Canvas3", 12);
    level.gm.Canvas3 = &c;

    Object& cash = pill(c, "CashPill",
                        at(Vec2(0.f, 0.f), Vec2(40.f, 36.f), Vec2(330.f, 100.f), Vec2(0.f, 0.f)));
    ui::icon(cash, "Coin", at(Vec2(0.f, 0.5f), Vec2(14.f, 0.f), Vec2(76.f), Vec2(0.f, 0.5f)),
             icons::coin(assets), kGold);
    Object& cashText = ui::label(
        cash, "CashText", at(Vec2(0.f, 0.5f), Vec2(104.f, 0.f), Vec2(210.f, 80.f), Vec2(0.f, 0.5f)),
        "0", 56.f, theme::kText, TextAlign::Left);
    cashText.add<currentcashgameplay>();

    // The parking circle: shown while the car waits in the bay (Hard and Random mode).
    Object& spot =
        ui::group(c, "ParkingCircle",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, kCircleTop), Vec2(kCircleSize), Vec2(0.5f, 0.f)));
    // The component sits on the outer object, which stays shown, while the ring inside it starts
    // hidden.
    spot.add<activationcircle>();
    Object& circle =
        ui::image(spot, "Circle", ui::stretch(), Color(0.25f, 1.f, 0.45f, 1.f), Shape::Ring);
    auto& ring = *circle.get<Image>();
    ring.ringThickness = 0.16f;
    ring.fillMethod = FillMethod::Radial360;
    // An empty ring, to match the text's 0%; a fill of 1 would be the full circle.
    ring.fillAmount = 0.f;
    ring.raycastTarget = false;
    circle.add<rotatecircle>();
    Object& text = ui::label(circle, "Text", ui::stretch(26.f), "0% Wait..", 42.f);
    text.add<Image>(Color(0.03f, 0.05f, 0.08f, 0.72f), Shape::Circle).raycastTarget = false;
    // Anchored to the ring's bottom edge by its own top edge, so the caption hangs below the ring
    // by the gap.
    glassBacked(ui::label(circle, "Caption",
                          at(Vec2(0.5f, 1.f), Vec2(0.f, kCircleCaptionGap),
                             Vec2(360.f, kCircleCaptionHeight), Vec2(0.5f, 0.f)),
                          "STAY IN THE BAY", 36.f, theme::kText));
    circle.setShown(false);

    // Coin bursts: coins fly from them towards the cash at the top left. Their rects count
    // from the bottom-left corner, up being negative. Both start left of the road ahead, so
    // the coins never cross the car's way.
    Object& coins = ui::fill(c, "Coins");
    // Builds a group of three emitters in a shallow V around from: x offsets of -60, 0 and 60,
    // with the middle one 20 lower. For the star coins at (420, -700) that gives (360, -700),
    // (420, -680) and (480, -700). The group and its emitters are returned so that the caller can
    // attach the component that plays them.
    auto bursts = [&](const char* name, Vec2 from) {
        Object& group = ui::fill(coins, name);
        std::vector<Object*> out;
        for (int i = 0; i < 3; ++i) {
            Object& b = ui::group(
                group, fmt::format("Burst{}", i),
                at(Vec2(0.f, 1.f),
                   from + Vec2(60.f * static_cast<float>(i - 1), 20.f * static_cast<float>(i % 2)),
                   Vec2(10.f)));
            // Emitters start hidden, each already holding the template its coins are copied from.
            b.add<cashnew>().cashonn = level.coinTemplate;
            b.setShown(false);
            out.push_back(&b);
        }
        // Their coins are made with the level: a burst then plays without allocating.
        auto& pool = group.add<CopyPool>();
        // The original has to be set before fill, which makes the copies. The count allows every
        // emitter in the group its full number of coins in flight at once.
        pool.original = level.coinTemplate;
        pool.fill(out.size() * cashnew::kMostInFlight);
        return std::pair{&group, out};
    };
    auto [starGroup, star] = bursts("StarCoins", Vec2(420.f, -700.f));
    // The indices 0 to 2 rely on the loop in bursts making exactly three emitters; the belt coins
    // below do the same.
    auto& starCash = starGroup->add<Instatiatecash>();
    starCash.cashbuh = star[0];
    starCash.cashbuh1 = star[1];
    starCash.cashbuh2 = star[2];
    auto [beltGroup, belt] = bursts("BeltCoins", Vec2(320.f, -830.f));
    auto& beltCash = beltGroup->add<Instatiatecashseatbelt>();
    beltCash.cashbuh = belt[0];
    beltCash.cashbuh1 = belt[1];
    beltCash.cashbuh2 = belt[2];
}

// Fills in the manager's clock fields as it goes, so the order inside matters: the warning and the
// starting text both use gm.timer, which clockFace sets.
void buildHud(Level& level) {
    AssetCache& assets = level.scene.engine().assets();
    GameManager& gm = level.gm;
    Object& c = ui::canvas(level.scene, "Canvas2", 14);
    gm.Canvas2 = &c;

    // The clock: elapsed time, or the countdown in Time mode, in the same place.
    Object& clock =
        pill(c, "Clock", at(Vec2(0.5f, 0.f), Vec2(0.f, 36.f), Vec2(320.f, 100.f), Vec2(0.5f, 0.f)));
    // Both faces fill the same pill and differ in icon, tint and label name. The label's Text goes
    // out through the last parameter, the face itself through the return value. The name is
    // compared as a std::string because comparing two char pointers would test addresses.
    auto clockFace = [&](const char* name, std::shared_ptr<Texture> icon, Color tint,
                         Ref<Text>& text) {
        Object& f = ui::fill(clock, name);
        ui::icon(f, "Icon", at(Vec2(0.f, 0.5f), Vec2(22.f, 0.f), Vec2(62.f), Vec2(0.f, 0.5f)),
                 std::move(icon), tint);
        text = ui::label(f, name == std::string("Timerforward") ? "currentpassedtimer" : "timer",
                         at(Vec2(0.f, 0.5f), Vec2(96.f, 0.f), Vec2(210.f, 84.f), Vec2(0.f, 0.5f)),
                         "00:00", 58.f)
                   .get<Text>();
        return &f;
    };
    gm.Timerforward =
        clockFace("Timerforward", icons::stopwatch(assets), theme::kTextDim, gm.currentpassedtimer);
    gm.timerbackward = clockFace("timerbackward", icons::hourglass(assets), kGold, gm.timer);
    gm.timerbackward->add<TimeWarning>().clock = gm.timer;
    // The starting text grows by 40 with each level, so level 3 shows the clock for 120. Only the
    // text is set here.
    gm.timer->text = GameManager::formatClock(static_cast<float>(level.level) * 40.f);
    const std::string mode = modeCaption(level.mode);
    // With a mode the caption reads like "HARD · LEVEL 5", without one just "LEVEL 5". The two
    // escapes are the UTF-8 bytes of the middle dot; the space after them also ends the hex
    // escape, which would otherwise swallow a following hex digit.
    glassBacked(ui::label(c, "LevelCaption",
                          at(Vec2(0.5f, 0.f), Vec2(0.f, 142.f), Vec2(420.f, 50.f), Vec2(0.5f, 0.f)),
                          fmt::format("{}{}LEVEL {}", mode.empty() ? "" : mode,
                                      mode.empty() ? "" : "  \xC2\xB7  ", level.level),
                          34.f, theme::kTextDim));

    // Buttons along the top right.
    const float size = 108.f;
    // Slots count from the right edge leftwards, 130 apart (108 plus a gap of 22), so slot 2 lies
    // at -40 - 260 = -300.
    auto topRight = [&](const char* name, int slot, std::shared_ptr<Texture> icon) {
        return roundButton(
            c, name,
            at(Vec2(1.f, 0.f), Vec2(-40.f - static_cast<float>(slot) * (size + 22.f), 36.f),
               Vec2(size), Vec2(1.f, 0.f)),
            std::move(icon));
    };
    // Pause and horn share one handler and are told apart by the string passed along, so that text
    // must match what the handler expects.
    topRight("PauseButton", 0, icons::pause(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("Pause"));
    topRight("CameraButton", 1, icons::camera(assets)).button.onClick.bind(gm, "CameraSwitch");
    topRight("HornButton", 2, icons::horn(assets))
        .button.onClick.bind(gm, "GameManagerButtons", std::string("horn"));
    topRight("OptionsButton", 3, icons::cog(assets)).button.onClick.bind(gm, "Controlbtn");
    // Takes slot 4, at -40 - 520 = -560. The position is written out because the pair is built
    // from a rect and not through topRight; it must move along if slots are added or the spacing
    // changes.
    buildMutePair(
        c, at(Vec2(1.f, 0.f), Vec2(-40.f - 4.f * (size + 22.f), 36.f), Vec2(size), Vec2(1.f, 0.f)));

    // The speed selector: its first three children are the speed buttons.
    Object& speed =
        ui::group(c, "SpeedSelector",
                  at(Vec2(1.f, 0.f), Vec2(-40.f, 172.f), Vec2(370.f, 150.f), Vec2(1.f, 0.f)));
    auto& selector = speed.add<speedcheck>();
    // Buttons start at 0, 126 and 252, so the last ends at 362 within the selector's 370. Each
    // passes its own number, 1 to 3, to speedset.
    for (int i = 1; i <= 3; ++i) {
        auto b = ui::button(speed, fmt::format("Speed{}", i),
                            at(Vec2(0.f, 1.f), Vec2(static_cast<float>(i - 1) * 126.f, 0.f),
                               Vec2(110.f, 90.f), Vec2(0.f, 1.f)),
                            std::to_string(i), kGlass, 50.f);
        b.button.onClick.bind(selector, "speedset", i);
    }
    // Added after the loop so that the buttons keep the first three child places.
    glassBacked(ui::label(speed, "Label",
                          at(Vec2(0.f, 0.f), Vec2(0.f), Vec2(150.f, 50.f), Vec2(0.f, 0.f)), "SPEED",
                          32.f, theme::kTextDim));
}

}  // namespace lumi::gameplay
