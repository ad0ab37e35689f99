#include "scenes/advert_screen.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/engine.hpp"
#include "platform/ads/house_ads.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

namespace {

using ui::at;
namespace theme = ui::theme;

// Canvas units per phone point: the 1920×1080 reference is a 1200×675-point screen, a large
// phone's, so a medium rectangle leaves room beside a centred dialog. Banners are laid out at
// 2 units a point and drawn scaled to that.
constexpr float kUnitsPerPoint = 2.f;
constexpr float kBannerScale = 1.6f / kUnitsPerPoint;
constexpr Vec2 kStandard{320.f * kUnitsPerPoint, 50.f * kUnitsPerPoint};
constexpr Vec2 kMedium{300.f * kUnitsPerPoint, 250.f * kUnitsPerPoint};
// Texts larger than this are display titles, not information.
constexpr float kTitleSize = 72.f;
// Above the game's canvases, below the save notice.
constexpr int kSortOrder = 900;

// The game's own adverts: the other modes, the cars, the wheel.
struct Creative {
    const char* title;
    const char* line;
    const char* shortLine;  // on a standard banner
    const char* art;        // the big word on its picture
    const char* action;
    Color color;
};
constexpr std::array<Creative, 5> kCreatives = {{
    {"HARD MODE",
     "Park and hold: 104 levels for steady hands",
     "104 levels, steady hands",
     "104",
     "PLAY",
     {0.86f, 0.22f, 0.2f, 1.f}},
    {"TIME MODE",
     "Beat the clock into the bay",
     "Beat the clock",
     "0:40",
     "RACE",
     {0.16f, 0.62f, 0.9f, 1.f}},
    {"RANDOM MODE",
     "A new mix of courses every time",
     "New courses each time",
     "?",
     "TRY",
     {0.55f, 0.3f, 0.85f, 1.f}},
    {"NEW CARS",
     "Paint, decals and tyres in the garage",
     "Paint, decals, tyres",
     "NEW",
     "SHOP",
     {0.16f, 0.7f, 0.32f, 1.f}},
    {"FORTUNE WHEEL",
     "Spin for up to 1000 cash",
     "Win up to 1000 cash",
     "1000",
     "SPIN",
     {1.f, 0.72f, 0.12f, 1.f}},
}};

// Each network has a look of its own, so a fallback to the secondary shows.
struct Look {
    Color backdrop;
    Color card;
    Color accent;
    const char* badge;
};
constexpr Look kPrimaryLook{{0.04f, 0.06f, 0.12f, 1.f},
                            {0.11f, 0.15f, 0.24f, 1.f},
                            {1.f, 0.72f, 0.12f, 1.f},
                            "AD  \xc2\xb7  LUMIROAD HOUSE ADS"};
constexpr Look kSecondaryLook{{0.16f, 0.03f, 0.2f, 1.f},
                              {0.05f, 0.36f, 0.38f, 1.f},
                              {0.98f, 0.36f, 0.62f, 1.f},
                              "SPONSORED  \xc2\xb7  PARTNER NETWORK"};

struct Place {
    Vec2 anchor;  // and pivot: each banner sits flush in its corner or edge
    Vec2 size;
};
constexpr std::array<Place, kBannerSlots> kPlaces = {{
    {{0.f, 0.f}, kStandard},   // top left
    {{1.f, 0.f}, kStandard},   // top right
    {{0.5f, 0.f}, kStandard},  // top centre
    {{0.f, 1.f}, kStandard},   // bottom left
    {{1.f, 1.f}, kStandard},   // bottom right
    {{0.5f, 1.f}, kStandard},  // bottom centre
    {{0.f, 1.f}, kMedium},     // the medium rectangle, bottom left
}};

Object& banner(Object& parent, BannerSlot slot, const Creative& c) {
    const Place& place = kPlaces[static_cast<std::size_t>(slot)];
    const bool medium = slot == BannerSlot::Medium;
    Object& b = ui::panel(parent, bannerSlotName(slot),
                          at(place.anchor, Vec2(0.f), place.size, place.anchor),
                          Color(0.97f, 0.97f, 0.95f, 1.f), 10.f);
    // A banner is pressed like a control: the layout check keeps it off the others.
    b.add<LayoutRole>().pressable = true;
    b.localScale = Vec3(kBannerScale, kBannerScale, 1.f);
    const Vec2 s = place.size;
    if (medium) {
        ui::panel(b, "Art",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 20.f), Vec2(s.x - 40.f, 250.f), Vec2(0.5f, 0.f)),
                  c.color, 14.f);
        ui::label(b, "Title",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 90.f), Vec2(s.x - 60.f, 110.f), Vec2(0.5f, 0.f)),
                  c.title, 76.f);
        ui::label(b, "Line",
                  at(Vec2(0.5f, 0.f), Vec2(0.f, 290.f), Vec2(s.x - 40.f, 60.f), Vec2(0.5f, 0.f)),
                  c.line, 30.f, Color(0.2f, 0.22f, 0.28f, 1.f), TextAlign::Center, false);
        Object& cta = ui::panel(
            b, "Action", at(Vec2(0.5f, 1.f), Vec2(0.f, -24.f), Vec2(300.f, 90.f), Vec2(0.5f, 1.f)),
            c.color, 45.f);
        ui::label(cta, "Text", ui::stretch(), c.action, 46.f);
    } else {
        Object& art = ui::panel(
            b, "Art", at(Vec2(0.f, 0.5f), Vec2(12.f, 0.f), Vec2(76.f, 76.f), Vec2(0.f, 0.5f)),
            c.color, 14.f);
        ui::label(art, "Text", ui::stretch(), c.art, 26.f);
        ui::label(b, "Title", at(Vec2(0.f, 0.f), Vec2(104.f, 8.f), Vec2(360.f, 50.f), Vec2(0.f)),
                  c.title, 36.f, Color(0.1f, 0.12f, 0.18f, 1.f), TextAlign::Left);
        ui::label(b, "Line",
                  at(Vec2(0.f, 1.f), Vec2(104.f, -8.f), Vec2(380.f, 40.f), Vec2(0.f, 1.f)),
                  c.shortLine, 26.f, Color(0.3f, 0.32f, 0.38f, 1.f), TextAlign::Left, false);
        Object& cta = ui::panel(
            b, "Action", at(Vec2(1.f, 0.5f), Vec2(-14.f, 0.f), Vec2(130.f, 64.f), Vec2(1.f, 0.5f)),
            c.color, 32.f);
        ui::label(cta, "Text", ui::stretch(), c.action, 32.f);
    }
    Object& tag =
        ui::panel(b, "AdTag", at(Vec2(1.f, 0.f), Vec2(0.f), Vec2(44.f, 26.f), Vec2(1.f, 0.f)),
                  Color(0.95f, 0.7f, 0.1f, 1.f), 6.f);
    ui::label(tag, "Text", ui::stretch(), "AD", 20.f, Color(0.1f, 0.1f, 0.1f, 1.f));
    b.setShown(false);
    return b;
}

// The screen rects a banner must keep off: every shown control a player can press (beneath a
// dialog too: a dialog need not cover the whole screen) and every
// shown text that informs (the HUD, a price, a message), outside the adverts' own canvas. Big
// display titles may go under a banner; controls that span most of the window (a drag area
// over the view) hold nothing a banner could cover. Read from the engine's lists of controls
// and texts: no scene tree is walked while a banner shows. The rects are laid out again only
// when the layout changes; whether a control can be pressed or a text says something is read
// afresh every frame, since neither moves anything.
class KeepOff {
public:
    const std::vector<Rect>& rects(Engine& engine, const Object& adverts, Vec2 screen) {
        if (layout_.stale(engine, screen)) collect(engine, adverts, screen);
        out_.clear();
        const float most = 0.5f * screen.x * screen.y;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            const Rect& r = layout_.rects()[i];
            const Vec2 size = r.size();
            if (size.x <= 0.f || size.y <= 0.f || size.x * size.y >= most) continue;
            if (e.control ? e.control->interactable
                          : !e.text->text.empty() && e.text->fontSize <= kTitleSize)
                out_.push_back(r);
        }
        return out_;
    }

private:
    // A shown control or text of the interface: kept while the layout holds, since freeing
    // either changes the tree.
    struct Entry {
        const Control* control = nullptr;
        const Text* text = nullptr;
    };

    void collect(Engine& engine, const Object& adverts, Vec2 screen) {
        entries_.clear();
        std::vector<const Object*> objects;
        const auto add = [&](const Object& o, Entry e) {
            // Only the interface: a text in the world (a number plate) is not in the way.
            if (!o.shown() || &o == &adverts || o.isDescendantOf(adverts) || !o.get<UiRect>() ||
                !UiLayout::canvasOf(o))
                return;
            entries_.push_back(e);
            objects.push_back(&o);
        };
        const ComponentLists& lists = engine.componentLists();
        lists.forEach<Control>([&](const Control& c) { add(c.object(), {&c, nullptr}); });
        lists.forEach<Text>([&](const Text& t) { add(t.object(), {nullptr, &t}); });
        layout_.layOut(engine, objects, screen);
    }

    RectCache layout_;
    std::vector<Entry> entries_;
    std::vector<Rect> out_;
};

bool overlaps(const Rect& a, const Rect& b) {
    // A pixel of slack: neighbours that touch do not overlap.
    return a.min.x + 1.f < b.max.x && b.min.x + 1.f < a.max.x && a.min.y + 1.f < b.max.y &&
           b.min.y + 1.f < a.max.y;
}

// Where a banner of one place may go: its size and its corner's spot on the screen, both in
// screen pixels.
struct BannerFrame {
    Vec2 size;
    Vec2 corner;

    BannerFrame(const Place& place, float scale, Vec2 screen)
        : size(place.size * kBannerScale * scale),
          corner(place.anchor * screen - place.anchor * size) {}
    Rect at(Vec2 offset) const { return {corner + offset, corner + offset + size}; }
    // The banner moved `offset` from its corner lies inside the window and covers nothing of
    // `taken`.
    bool freeAt(Vec2 offset, Vec2 screen, const std::vector<Rect>& taken) const {
        const Rect r = at(offset);
        if (r.min.x < 0.f || r.min.y < 0.f || r.max.x > screen.x || r.max.y > screen.y)
            return false;
        return std::none_of(taken.begin(), taken.end(),
                            [&](const Rect& t) { return overlaps(r, t); });
    }
};

// Where the banner of `place` goes, in screen pixels from its corner: nearest the corner, moved
// inwards (and along its edge) until it covers nothing of `taken`; none when no such spot lies
// within half the window.
std::optional<Vec2> freeSpot(const Place& place, float scale, Vec2 screen,
                             const std::vector<Rect>& taken) {
    const BannerFrame frame(place, scale, screen);
    const float step = 12.f * scale;
    const float down = place.anchor.y < 0.5f ? 1.f : -1.f;
    // Left edge: rightwards; right edge: leftwards; centred: either way.
    std::vector<float> across = {place.anchor.x < 0.5f ? 1.f : -1.f};
    if (place.anchor.x == 0.5f) across.push_back(1.f);
    const int steps = static_cast<int>(0.5f * std::min(screen.x, screen.y) / step);
    for (int total = 0; total <= 2 * steps; ++total) {
        for (int j = std::max(0, total - steps); j <= std::min(total, steps); ++j) {
            for (float side : across) {
                const Vec2 offset((total - j) * step * side, j * step * down);
                if (frame.freeAt(offset, screen, taken)) return offset;
            }
        }
    }
    return std::nullopt;
}

// Keeps the drawn adverts in step with the house network, after the services' update.
class AdvertScreen : public Cloneable<AdvertScreen, Script> {
public:
    std::array<Ref<Object>, kBannerSlots> banners;
    Ref<Object> full, backdrop, card, art, artWord, badge, title, line, action, countdown, close,
        skip, kind;

    static const OpTable& table() {
        static const OpTable t("AdvertScreen", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }

private:
    // Each banner that is up goes where it covers no control and no text of the game, nor
    // a banner placed before it; with no such place it waits unseen.
    void placeBanners(const HouseAds& house, bool any) {
        const Vec2 screen = engine().screenSize();
        std::vector<Rect> taken;
        bool collected = false;
        const float scale = object().get<Canvas>()->scaleFor(screen);
        for (std::size_t i = 0; i < kBannerSlots; ++i) {
            Object& b = *banners[i];
            if (!any || !house.bannerVisible(static_cast<BannerSlot>(i))) {
                b.setShown(false);
                continue;
            }
            if (!collected) {
                taken = keepOff_.rects(engine(), object(), screen);
                collected = true;
            }
            // Where it was, while that stays free and the corner does not free up.
            std::optional<Vec2> spot;
            const BannerFrame frame(kPlaces[i], scale, screen);
            if (frame.freeAt(Vec2(0.f), screen, taken)) {
                spot = Vec2(0.f);
            } else if (b.shown() && frame.freeAt(spots_[i] * scale, screen, taken)) {
                spot = spots_[i] * scale;
            } else {
                spot = freeSpot(kPlaces[i], scale, screen, taken);
            }
            b.setShown(spot.has_value());
            if (!spot) continue;
            spots_[i] = *spot / scale;
            b.get<UiRect>()->position = spots_[i];
            taken.push_back(frame.at(*spot));
        }
    }
    std::array<Vec2, kBannerSlots> spots_{};  // canvas units from each banner's corner
    KeepOff keepOff_;

protected:
    void lateFrame() override {
        HouseAds* house = engine().service<HouseAds>();
        if (!house) return;
        const auto& showing = house->showing();
        placeBanners(*house, !showing);
        full->setShown(showing.has_value());
        if (!showing) return;
        const bool secondary = showing->network == AdNetworkId::Secondary;
        const Look& look = secondary ? kSecondaryLook : kPrimaryLook;
        const Creative& c =
            kCreatives[static_cast<std::size_t>(showing->creative) % kCreatives.size()];
        backdrop->get<Image>()->color = look.backdrop;
        card->get<Image>()->color = look.card;
        art->get<Image>()->color = c.color;
        badge->get<Text>()->text = look.badge;
        badge->get<Text>()->color = look.accent;
        action->get<Image>()->color = look.accent;
        // The secondary network shows its picture on the right, the primary on the left.
        art->get<UiRect>()->anchorMin = art->get<UiRect>()->anchorMax =
            secondary ? Vec2(1.f, 0.5f) : Vec2(0.f, 0.5f);
        art->get<UiRect>()->pivot = art->get<UiRect>()->anchorMin;
        art->get<UiRect>()->position = Vec2(secondary ? -60.f : 60.f, 0.f);
        for (Object* o : {title.get(), line.get(), action.get()}) {
            o->get<UiRect>()->anchorMin.x = o->get<UiRect>()->anchorMax.x = secondary ? 0.f : 1.f;
            o->get<UiRect>()->pivot.x = secondary ? 0.f : 1.f;
            o->get<UiRect>()->position.x = secondary ? 60.f : -60.f;
        }
        const bool appOpen = showing->format == AdFormat::AppOpen;
        title->get<Text>()->text = appOpen ? "WELCOME BACK" : c.title;
        artWord->get<Text>()->text = c.art;
        line->get<Text>()->text = appOpen ? fmt::format("{}: {}", c.title, c.line) : c.line;
        action->children().front()->get<Text>()->text = c.action;
        kind->get<Text>()->text = showing->format == AdFormat::Rewarded ? "REWARDED VIDEO"
                                  : appOpen                             ? "APP OPEN"
                                                                        : "INTERSTITIAL";
        close->setShown(house->closable());
        close->children().front()->get<Text>()->text =
            appOpen ? "CONTINUE TO GAME" : "CLOSE  \xc3\x97";
        skip->setShown(showing->format == AdFormat::Rewarded && !showing->watched);
        std::string left;
        if (showing->format == AdFormat::Rewarded) {
            left = showing->watched
                       ? "Reward earned!"
                       : fmt::format("Reward in {} s",
                                     static_cast<int>(std::ceil(house->secondsLeft())));
        } else if (!house->closable()) {
            left = fmt::format("Close in {} s",
                               static_cast<int>(std::ceil(HouseAds::kInterstitialClosableAfter -
                                                          showing->shownFor)));
        }
        countdown->get<Text>()->text = left;
    }
};

}  // namespace

void addAdvertScreen(Engine& engine) {
    HouseAds* house = engine.service<HouseAds>();
    Scene& scene = engine.persistentScene();
    if (!house) return;
    for (const auto& root : scene.roots())
        if (root->name == "Adverts") return;
    Object& root = ui::canvas(scene, "Adverts", kSortOrder);
    auto& view = root.add<AdvertScreen>();

    Object& bannerGroup = ui::fill(root, "Banners");
    for (int i = 0; i < kBannerSlots; ++i)
        view.banners[static_cast<std::size_t>(i)] =
            &banner(bannerGroup, static_cast<BannerSlot>(i),
                    kCreatives[static_cast<std::size_t>(i) % kCreatives.size()]);

    // The full-screen advert: its backdrop catches every press, so nothing beneath gets one.
    Object& full = ui::fill(root, "Full");
    view.full = &full;
    view.backdrop = &ui::image(full, "Backdrop", ui::stretch(), kPrimaryLook.backdrop);
    view.badge = &ui::label(full, "Badge",
                            at(Vec2(0.f, 0.f), Vec2(60.f, 40.f), Vec2(900.f, 60.f), Vec2(0.f)),
                            kPrimaryLook.badge, 36.f, kPrimaryLook.accent, TextAlign::Left);
    view.kind =
        &ui::label(full, "Kind", at(Vec2(0.f, 0.f), Vec2(60.f, 96.f), Vec2(700.f, 50.f), Vec2(0.f)),
                   "", 30.f, theme::kTextDim, TextAlign::Left);
    view.card = &ui::panel(full, "Card", at(Vec2(0.5f, 0.5f), Vec2(0.f, 10.f), Vec2(1640.f, 720.f)),
                           kPrimaryLook.card, 40.f);
    Object& card = *view.card;
    view.art = &ui::panel(card, "Art",
                          at(Vec2(0.f, 0.5f), Vec2(60.f, 0.f), Vec2(600.f, 600.f), Vec2(0.f, 0.5f)),
                          kCreatives[0].color, 300.f);
    view.artWord = &ui::label(*view.art, "Text", ui::stretch(), "", 150.f);
    view.title = &ui::label(
        card, "Title", at(Vec2(1.f, 0.f), Vec2(-60.f, 110.f), Vec2(860.f, 160.f), Vec2(1.f, 0.f)),
        "", 96.f);
    view.line = &ui::label(
        card, "Line", at(Vec2(1.f, 0.f), Vec2(-60.f, 300.f), Vec2(860.f, 80.f), Vec2(1.f, 0.f)), "",
        44.f, theme::kTextDim, TextAlign::Center, false);
    view.action = &ui::panel(
        card, "Action", at(Vec2(1.f, 1.f), Vec2(-60.f, -90.f), Vec2(520.f, 140.f), Vec2(1.f, 1.f)),
        kPrimaryLook.accent, 70.f);
    ui::label(*view.action, "Text", ui::stretch(), "", 64.f);
    view.countdown = &ui::label(
        full, "Countdown", at(Vec2(1.f, 0.f), Vec2(-60.f, 40.f), Vec2(600.f, 60.f), Vec2(1.f, 0.f)),
        "", 40.f, theme::kText, TextAlign::Right);
    auto close = ui::button(
        full, "Close", at(Vec2(1.f, 1.f), Vec2(-60.f, -40.f), Vec2(560.f, 110.f), Vec2(1.f, 1.f)),
        "CLOSE", theme::kGrey, 46.f);
    close.button.onClick.bind([&engine] {
        if (HouseAds* h = engine.service<HouseAds>()) h->close();
    });
    view.close = &close.object;
    auto skip = ui::button(
        full, "Skip", at(Vec2(0.f, 1.f), Vec2(60.f, -40.f), Vec2(560.f, 110.f), Vec2(0.f, 1.f)),
        "SKIP  (NO REWARD)", theme::kGrey, 40.f);
    skip.button.onClick.bind([&engine] {
        if (HouseAds* h = engine.service<HouseAds>()) h->skip();
    });
    view.skip = &skip.object;
    full.setShown(false);
}

}  // namespace lumi
