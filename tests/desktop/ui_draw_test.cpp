#include "desktop_fixture.hpp"

#include "desktop/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace lumi::desktop::testing {
namespace {

constexpr Color kRed{1.f, 0.f, 0.f, 1.f};
constexpr Color kBlue{0.f, 0.f, 1.f, 1.f};

Object& canvas(Scene& s, const char* name, int order = 0) {
    Object& c = s.create(name);
    c.add<Canvas>().sortOrder = order;
    return c;
}

Object& image(Object& parent, const char* name, Vec2 anchor, Vec2 size, Color color,
              Shape shape = Shape::Rect) {
    Object& o = parent.addChild(name);
    o.add<UiRect>(anchor, Vec2(0.f), size);
    o.add<Image>(color, shape);
    return o;
}

class DesktopUi : public DesktopTest {};

bool lit(const Texture& f, Vec2 p) {
    return f.pixel(static_cast<int>(p.x), static_cast<int>(p.y)).r > 0.5f;
}

// The widest run of bright pixels across the middle row of a rect.
std::pair<int, int> litColumns(const Texture& f, const Rect& r) {
    int lo = f.width, hi = -1;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.pixel(x, y).r > 0.5f) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

TEST_F(DesktopUi, TextFollowsItsAlignment) {
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        Desktop& d = desktop(640, 360);
        d.load([&](Scene& s) {
            Object& t = canvas(s, "Canvas").addChild("Label");
            t.add<UiRect>(Vec2(0.5f), Vec2(0.f), Vec2(1200.f, 200.f));
            auto& text = t.add<Text>("HIHIHI", 90.f);
            text.align = align;
            text.shadow = false;
        });
        const Rect r =
            UiLayout::screenRect(*d.engine->find("Canvas/Label"), d.engine->screenSize());
        const auto [lo, hi] = litColumns(*d.frame(), r);
        ASSERT_LT(lo, hi) << "nothing drawn";
        EXPECT_GT(hi - lo, 60);  // six capitals at 30 pixels
        const float expected = align == TextAlign::Left    ? r.min.x
                               : align == TextAlign::Right ? r.max.x
                                                           : r.center().x;
        const float drawn = align == TextAlign::Left    ? static_cast<float>(lo)
                            : align == TextAlign::Right ? static_cast<float>(hi)
                                                        : (lo + hi) * 0.5f;
        EXPECT_NEAR(drawn, expected, align == TextAlign::Center ? 3.f : 8.f)
            << static_cast<int>(align);
    }
}

TEST_F(DesktopUi, LongTextWrapsInsideItsRect) {
    Desktop& d = desktop(640, 360);
    d.load([&](Scene& s) {
        Object& t = canvas(s, "Canvas").addChild("Label");
        t.add<UiRect>(Vec2(0.5f), Vec2(0.f), Vec2(500.f, 600.f));
        t.add<Text>("PARK THE CAR IN THE BAY", 60.f).shadow = false;
    });
    const Rect r = UiLayout::screenRect(*d.engine->find("Canvas/Label"), d.engine->screenSize());
    const auto [lo, hi] = litColumns(*d.frame(), r);
    EXPECT_GE(lo, static_cast<int>(r.min.x) - 1);
    EXPECT_LE(hi, static_cast<int>(r.max.x) + 1);
}

// Where a picture's ink lies: its amount (red summed), its centre and the box of its bright
// pixels.
struct Ink {
    double amount = 0.0;
    Vec2 centre{0.f};
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

Ink inkOf(const Texture& f) {
    Ink ink;
    double sx = 0.0, sy = 0.0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const float r = f.pixel(x, y).r;
            ink.amount += r;
            sx += r * x;
            sy += r * y;
            if (r <= 0.5f) continue;
            ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
            ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
        }
    if (ink.amount > 0.0)
        ink.centre = Vec2(static_cast<float>(sx / ink.amount), static_cast<float>(sy / ink.amount));
    return ink;
}

// Upright text at a size it keeps draws from glyphs rasterised at that size; drawn from the
// distance fields instead, the same text puts as much ink in the same place.
TEST_F(DesktopUi, RasterisedTextMatchesTheFields) {
    struct Case {
        float pixels;
        bool bold;
        double ink;  // how far the amounts of ink may part
    };
    const Case cases[] = {
        // Small: a pixel's rounding is a large share of a stroke, and the fields, filtered
        // down from four times the size, draw it a little wider.
        {11.f, false, 0.1},
        {27.5f, true, 0.03},  // between whole pixels
        {48.f, false, 0.03},  // the fields' own size
        {110.f, true, 0.03},  // far above it
    };
    Desktop& d = desktop(640, 360);  // a third of the canvas's reference size
    Renderer& r = d.frontend->renderer();
    for (const Case& k : cases) {
        Ink ink[2];
        for (const bool fields : {false, true}) {
            r.ui().setCoverageText(!fields);
            d.load([&](Scene& s) {
                Object& t = canvas(s, "Canvas").addChild("Label");
                t.add<UiRect>(Vec2(0.5f), Vec2(0.f), Vec2(1800.f, 600.f));
                auto& text = t.add<Text>("Rag 0%", k.pixels * 3.f);
                text.bold = k.bold;
                text.shadow = false;
            });
            ink[fields] = inkOf(*d.frame());
        }
        r.ui().setCoverageText(true);
        const Ink &got = ink[0], &want = ink[1];
        ASSERT_GT(want.amount, 0.0) << k.pixels;
        EXPECT_NEAR(got.amount / want.amount, 1.0, k.ink) << k.pixels;
        EXPECT_NEAR(got.centre.x, want.centre.x, 0.6f) << k.pixels;
        EXPECT_NEAR(got.centre.y, want.centre.y, 0.6f) << k.pixels;
        for (auto [a, b] :
             {std::pair{got.x0, want.x0}, {got.x1, want.x1}, {got.y0, want.y0}, {got.y1, want.y1}})
            EXPECT_LE(std::abs(a - b), 1) << k.pixels;
    }
}

// Glyphs are made when a text first shows at a size. Frames after that make none, a timer
// running through its digits included; a label that grows from frame to frame makes a few
// sizes on its way rather than every size it passes, no distance field, and makes its own once
// it holds still.
TEST_F(DesktopUi, SteadyFramesMakeNoGlyphs) {
    Desktop& d = desktop(640, 360);
    d.load([&](Scene& s) {
        Object& c = canvas(s, "Canvas");
        auto label = [&](const char* name, const char* text, Vec2 at) -> Text& {
            Object& t = c.addChild(name);
            t.add<UiRect>(at, Vec2(0.f), Vec2(900.f, 200.f));
            return t.add<Text>(text, 80.f);
        };
        label("Timer", "00:00", Vec2(0.3f));
        label("Title", "LEVEL 1", Vec2(0.7f)).bold = true;
        label("Go", "GO", Vec2(0.5f, 0.8f));
    });
    const FontAtlas& font = *d.frontend->renderer().ui().font();
    auto step = [&] {
        d.engine->frame(1.f / 60.f);
        d.frontend->present();
    };
    const auto made = font.rasterised();
    const auto fields = font.fieldsMade();
    EXPECT_GT(made, 0u);
    Text& timer = *d.engine->find("Canvas/Timer")->get<Text>();
    for (int second = 1; second < 30; ++second) {
        timer.text = "00:" + std::to_string(10 + second);
        step();
    }
    EXPECT_EQ(font.rasterised(), made);
    EXPECT_EQ(font.fieldsMade(), fields);

    Object& go = *d.engine->find("Canvas/Go");
    constexpr int kFrames = 20;
    for (int i = 1; i <= kFrames; ++i) {
        go.localScale = Vec3(1.f + 0.03f * static_cast<float>(i));
        step();
    }
    // Growing by 80 %, it passes ten steps of a twelfth of an octave: G and O at each.
    const auto grown = font.rasterised();
    EXPECT_GT(grown, made);
    EXPECT_LE(grown, made + 2 * 11);
    EXPECT_EQ(font.fieldsMade(), fields);
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(font.rasterised(), grown + 2);
}

// A glyph that finds no room in the rasterised glyphs' atlas is still drawn: from the distance
// fields while the atlas is full, and rasterised again once it has started over.
TEST_F(DesktopUi, AFullGlyphAtlasLosesNoLetters) {
    Desktop& d = desktop(640, 360);
    Renderer& r = d.frontend->renderer();
    auto scene = [](Scene& s) {
        Object& c = canvas(s, "Canvas");
        const float sizes[] = {270.f, 300.f, 330.f};  // 90 to 110 pixels here
        for (int i = 0; i < 3; ++i) {
            Object& t = c.addChild("Label" + std::to_string(i));
            t.add<UiRect>(Vec2(0.5f, 0.2f + 0.3f * static_cast<float>(i)), Vec2(0.f),
                          Vec2(1800.f, 340.f));
            t.add<Text>("ABDEGHKM", sizes[i]).shadow = false;
        }
    };
    r.ui().setCoverageText(false);
    d.load(scene);
    const Ink want = inkOf(*d.frame());
    r.ui().setCoverageText(true);
    ASSERT_GT(want.amount, 0.0);

    FontAtlas::Sheet& sheet = r.ui().font()->coverage();
    const int tallest = sheet.tallest;
    sheet.tallest = sheet.height;  // no room to grow, and none left
    sheet.penY = sheet.height;
    d.load(scene);
    const Ink full = inkOf(*d.frame());
    d.engine->frame(1.f / 60.f);
    d.frontend->present();
    const Ink again = inkOf(*d.frame());
    sheet.tallest = tallest;
    for (const Ink* got : {&full, &again}) {
        EXPECT_NEAR(got->amount / want.amount, 1.0, 0.03);
        EXPECT_LE(std::abs(got->x0 - want.x0), 1);
        EXPECT_LE(std::abs(got->x1 - want.x1), 1);
    }
}

struct FillCase {
    FillMethod method;
    float amount;
    bool clockwise;
    // Which of the probes (top-right, bottom-right, bottom-left, top-left, as offsets from the
    // centre) are drawn.
    bool tr, br, bl, tl;
};

TEST_F(DesktopUi, FillMethodsCutTheShape) {
    const FillCase cases[] = {
        {FillMethod::None, 0.3f, true, true, true, true, true},
        {FillMethod::Radial360, 0.25f, true, true, false, false, false},
        {FillMethod::Radial360, 0.25f, false, false, false, false, true},
        {FillMethod::Radial360, 0.7f, true, true, true, true, false},
        {FillMethod::Horizontal, 0.5f, true, false, false, true, true},
        {FillMethod::Vertical, 0.5f, true, false, true, true, false},
        {FillMethod::Radial360, 0.f, true, false, false, false, false},
    };
    Desktop& d = desktop(400, 400);
    d.load([](Scene& s) {
        // 1200 units: 250 px across on this square window, which fits the reference's width.
        image(canvas(s, "Canvas"), "Dial", Vec2(0.5f), Vec2(1200.f), kRed, Shape::Circle);
    });
    Image& dial = *d.engine->find("Canvas/Dial")->get<Image>();
    const Vec2 c = UiLayout::screenRect(dial.object(), d.engine->screenSize()).center();
    const float o = 60.f;
    for (const FillCase& k : cases) {
        dial.fillMethod = k.method;
        dial.fillAmount = k.amount;
        dial.fillClockwise = k.clockwise;
        d.frontend->renderer().render(*d.engine);
        const auto f = d.frame();
        SCOPED_TRACE(::testing::Message()
                     << "method " << static_cast<int>(k.method) << " amount " << k.amount);
        EXPECT_EQ(lit(*f, c + Vec2(o, -o)), k.tr);
        EXPECT_EQ(lit(*f, c + Vec2(o, o)), k.br);
        EXPECT_EQ(lit(*f, c + Vec2(-o, o)), k.bl);
        EXPECT_EQ(lit(*f, c + Vec2(-o, -o)), k.tl);
    }
}

TEST_F(DesktopUi, ShapesAreDrawnBySignedDistance) {
    Desktop& d = desktop(400, 400);
    d.load([](Scene& s) {
        Object& c = canvas(s, "Canvas");
        image(c, "Ring", Vec2(0.3f), Vec2(400.f), kRed, Shape::Ring).get<Image>()->ringThickness =
            0.2f;
        image(c, "Round", Vec2(0.75f), Vec2(400.f), kRed, Shape::RoundedRect)
            .get<Image>()
            ->cornerRadius = 100.f;
    });
    const auto f = d.frame();
    const Rect ring = UiLayout::screenRect(*d.engine->find("Canvas/Ring"), d.engine->screenSize());
    const float radius = ring.size().x * 0.5f;
    EXPECT_FALSE(lit(*f, ring.center()));
    EXPECT_TRUE(lit(*f, ring.center() + Vec2(radius * 0.9f, 0.f)));
    EXPECT_FALSE(lit(*f, ring.min + Vec2(2.f)));
    const Rect round =
        UiLayout::screenRect(*d.engine->find("Canvas/Round"), d.engine->screenSize());
    EXPECT_TRUE(lit(*f, round.center()));
    EXPECT_TRUE(lit(*f, {round.center().x, round.min.y + 2.f}));
    EXPECT_FALSE(lit(*f, round.min + Vec2(3.f)));
    // Edges are smoothed: some pixel along the circle's rim is partly covered.
    bool partial = false;
    for (int x = static_cast<int>(ring.max.x) - 6; x <= static_cast<int>(ring.max.x) + 2; ++x) {
        const float r = f->pixel(x, static_cast<int>(ring.center().y)).r;
        partial = partial || (r > 0.05f && r < 0.95f);
    }
    EXPECT_TRUE(partial);
}

// Large shapes are drawn as a flat inside and a rim, an image's inside as its texture alone:
// together they must cover every pixel as the shape's distance says, once (a half-clear colour
// shows a seam drawn twice), turned or not, textured or not.
TEST_F(DesktopUi, ShapesCoverEachPixelOnceByTheirDistance) {
    struct Case {
        const char* what;
        Shape shape;
        Vec2 size;
        float radius, degrees;
        bool textured = false;
    };
    const Case cases[] = {
        {"box", Shape::Rect, {700.f, 460.f}, 0.f, 0.f},
        {"rounded", Shape::RoundedRect, {700.f, 460.f}, 90.f, 0.f},
        {"pill", Shape::RoundedRect, {700.f, 300.f}, 1000.f, 0.f},
        {"circle", Shape::Circle, {600.f, 600.f}, 0.f, 0.f},
        {"ring", Shape::Ring, {600.f, 600.f}, 0.f, 0.f},
        {"turned", Shape::RoundedRect, {700.f, 460.f}, 60.f, 30.f},
        // A white texture changes nothing: its pieces must meet as the plain shape's do.
        {"picture", Shape::Rect, {700.f, 460.f}, 0.f, 0.f, true},
        {"rounded picture", Shape::RoundedRect, {700.f, 460.f}, 90.f, 0.f, true},
        {"round picture", Shape::Circle, {600.f, 600.f}, 0.f, 0.f, true},
        {"turned picture", Shape::RoundedRect, {700.f, 460.f}, 60.f, 30.f, true},
    };
    const float alpha = 128.f / 255.f;
    for (const Case& k : cases) {
        Desktop& d = desktop(400, 300);
        d.load([&](Scene& s) {
            Object& o = image(canvas(s, "Canvas"), "Shape", Vec2(0.5f), k.size,
                              {1.f, 0.f, 0.f, alpha}, k.shape);
            o.get<Image>()->cornerRadius = k.radius;
            if (k.textured) o.get<Image>()->texture = std::make_shared<Texture>(8, 8);
            o.setLocalEuler({0.f, 0.f, k.degrees});
        });
        const Vec2 screen = d.engine->screenSize();
        const Rect r = UiLayout::screenRect(*d.engine->find("Canvas/Shape"), screen);
        const float scale = d.engine->find("Canvas")->get<Canvas>()->scaleFor(screen);
        const Vec2 half = r.size() * 0.5f;
        const float shortest = std::min(half.x, half.y);
        const float radius = std::min(k.radius * scale, shortest);
        const float ring = Image().ringThickness * shortest;
        // Anticlockwise as seen, with y down: undone by turning the other way.
        const float c = std::cos(glm::radians(k.degrees)), sn = std::sin(glm::radians(k.degrees));
        const auto f = d.frame();
        int wrong = 0;
        std::string first;
        for (int y = 0; y < f->height; ++y)
            for (int x = 0; x < f->width; ++x) {
                const Vec2 s = Vec2(x + 0.5f, y + 0.5f) - r.center();
                const Vec2 p(c * s.x - sn * s.y, sn * s.x + c * s.y);
                float dist = glm::length(p) - shortest;
                if (k.shape == Shape::Ring) {
                    dist = std::abs(glm::length(p) - (shortest - ring * 0.5f)) - ring * 0.5f;
                } else if (k.shape != Shape::Circle) {
                    const Vec2 q = glm::abs(p) - half + radius;
                    dist =
                        glm::length(glm::max(q, 0.f)) + std::min(std::max(q.x, q.y), 0.f) - radius;
                }
                const float want = alpha * std::clamp(0.5f - dist, 0.f, 1.f);
                if (std::abs(f->pixel(x, y).r - want) <= 3.f / 255.f) continue;
                if (wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " +
                            std::to_string(f->pixel(x, y).r) + " for " + std::to_string(want);
            }
        EXPECT_EQ(wrong, 0) << k.what << ", first at " << first;
    }
}

// Drawing order matches pointer dispatch: what is hit first is drawn on top.
TEST_F(DesktopUi, WhatIsOnTopIsWhatIsHit) {
    struct Case {
        int firstOrder, secondOrder;
    };
    for (const Case k : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
        Desktop& d = desktop(200, 200);
        d.load([&](Scene& s) {
            image(canvas(s, "First", k.firstOrder), "Panel", Vec2(0.5f), Vec2(900.f), kRed)
                .add<Button>();
            image(canvas(s, "Second", k.secondOrder), "Panel", Vec2(0.5f), Vec2(900.f), kBlue)
                .add<Button>();
        });
        Object* hit = nullptr;
        d.engine->ui().controlAt({100.f, 100.f}, &hit);
        ASSERT_NE(hit, nullptr);
        const Color top = hit->get<Image>()->color;
        EXPECT_EQ(d.frame()->pixel(100, 100), top) << k.firstOrder << " " << k.secondOrder;
    }
    // Within a canvas the later child lies on top.
    Desktop& d = desktop(200, 200);
    d.load([&](Scene& s) {
        Object& c = canvas(s, "Canvas");
        image(c, "Under", Vec2(0.5f), Vec2(900.f), kRed);
        image(c, "Over", Vec2(0.5f), Vec2(900.f), kBlue);
    });
    EXPECT_EQ(d.frame()->pixel(100, 100), kBlue);
    // Drawn in fewer batches, a box still hides the text under it though an earlier box is
    // drawn alike.
    d.load([&](Scene& s) {
        Object& c = canvas(s, "Canvas");
        image(c, "Aside", Vec2(0.1f), Vec2(100.f), kRed);
        Object& label = c.addChild("Label");
        label.add<UiRect>(Vec2(0.5f), Vec2(0.f), Vec2(600.f, 600.f));
        label.add<Text>("WW", 400.f).shadow = false;
        image(c, "Over", Vec2(0.5f), Vec2(400.f), kBlue);  // too small to split
    });
    const auto f = d.frame();
    int shown = 0;
    for (int y = 85; y < 115; ++y)
        for (int x = 85; x < 115; ++x) shown += f->pixel(x, y) != kBlue;
    EXPECT_EQ(shown, 0);
}

// A z rotation turns the drawing about the pivot, children with it.
TEST_F(DesktopUi, RotationTurnsAboutThePivot) {
    Desktop& d = desktop(400, 400);
    d.load([](Scene& s) {
        Object& bar = image(canvas(s, "Canvas"), "Bar", Vec2(0.5f), Vec2(600.f, 100.f), kRed);
        bar.setLocalEuler({0.f, 0.f, 90.f});
        Object& tip = image(bar, "Tip", Vec2(1.f, 0.5f), Vec2(60.f), kBlue);
        (void)tip;
    });
    const auto f = d.frame();
    const Rect bar = UiLayout::screenRect(*d.engine->find("Canvas/Bar"), d.engine->screenSize());
    const Vec2 c = bar.center();
    const float half = bar.size().x * 0.5f;
    EXPECT_TRUE(lit(*f, c + Vec2(0.f, half * 0.7f)));
    EXPECT_FALSE(lit(*f, c + Vec2(half * 0.7f, 0.f)));
    // Anticlockwise as seen: the bar's right end, and its tip with it, now points up.
    EXPECT_EQ(f->pixel(static_cast<int>(c.x), static_cast<int>(c.y - half)), kBlue);
}

// A background over the whole screen hides what lies under it, and is drawn as a clear; one a
// little short of the screen hides nothing.
TEST_F(DesktopUi, OnlyAWholeScreenBackgroundHidesWhatIsUnder) {
    struct Case {
        Vec2 size;
        bool redLeft, redTop;  // the red under it shows at the left edge, at the top edge
    };
    constexpr Color kBack{0.2f, 0.6f, 0.4f, 1.f};
    for (const Case k :
         {Case{{1920.f, 1080.f}, false, false}, Case{{2400.f, 1300.f}, false, false},
          Case{{1880.f, 1080.f}, true, false}, Case{{1920.f, 1040.f}, false, true}}) {
        Desktop& d = desktop(320, 180);
        d.load([&](Scene& s) {
            image(canvas(s, "Under", -1), "Red", Vec2(0.5f), Vec2(1920.f, 1080.f), kRed);
            image(canvas(s, "Canvas"), "Back", Vec2(0.5f), k.size, kBack);
        });
        const auto f = d.frame();
        const std::string what = glm::to_string(k.size);
        EXPECT_TRUE(near(f->pixel(160, 90), kBack)) << what;
        EXPECT_EQ(reddish(f->pixel(0, 90)), k.redLeft) << what;
        EXPECT_EQ(reddish(f->pixel(160, 0)), k.redTop) << what;
        if (!k.redLeft) {
            EXPECT_TRUE(near(f->pixel(0, 90), kBack)) << what;
        }
    }
}

// An image shows its texels in their own colours by its colour, drawn larger than its texture
// (its inside then samples a copy of one level) or smaller; a half-clear one by its opacity.
TEST_F(DesktopUi, PicturesShowTheirTexelsByTheirColour) {
    struct Case {
        const char* what;
        float size;  // canvas units: the window is a third of the canvas's reference size
        Color tint;
    };
    const Case cases[] = {
        {"larger", 900.f, colors::kWhite},
        {"larger, tinted", 900.f, {0.5f, 1.f, 1.f, 1.f}},
        {"larger, half clear", 900.f, {1.f, 1.f, 1.f, 0.5f}},
        {"smaller", 60.f, colors::kWhite},
    };
    const Color texel{1.f, 0.5f, 0.f, 1.f};
    for (const Case& k : cases) {
        Desktop& d = desktop(640, 360);
        d.load([&](Scene& s) {
            Object& o = image(canvas(s, "Canvas"), "Picture", Vec2(0.5f), Vec2(k.size), k.tint);
            o.get<Image>()->texture = std::make_shared<Texture>(32, 32, texel);
        });
        const Vec2 c =
            UiLayout::screenRect(*d.engine->find("Canvas/Picture"), d.engine->screenSize())
                .center();
        const Color want = texel * k.tint * k.tint.a;  // over black
        const Color got = d.frame()->pixel(static_cast<int>(c.x), static_cast<int>(c.y));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 2.f / 255.f) << k.what << ", channel " << i;
    }
}

// A veil over the whole screen mixes its colour into what lies under it by its opacity, to
// the screen's edges.
TEST_F(DesktopUi, AVeilMixesInByItsOpacity) {
    constexpr Color kBack{0.2f, 0.6f, 0.4f, 1.f};
    constexpr Color kVeil{1.f, 0.8f, 0.f, 1.f};
    for (const float a : {0.1f, 0.5f, 0.9f}) {
        Desktop& d = desktop(320, 180);
        d.load([&](Scene& s) {
            image(canvas(s, "Canvas"), "Back", Vec2(0.5f), Vec2(1920.f, 1080.f), kBack);
            image(canvas(s, "Veil", 5), "Veil", Vec2(0.5f), Vec2(1920.f, 1080.f),
                  Color{kVeil.r, kVeil.g, kVeil.b, a});
        });
        const auto f = d.frame();
        const Color want = kBack * (1.f - a) + kVeil * a;
        for (auto [x, y] : {std::pair{160, 90}, {0, 0}, {319, 179}}) {
            const Color got = f->pixel(x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[c], 2.5f / 255.f) << a << " at " << x << "," << y;
        }
    }
}

// A frame of interface alone is drawn again only where it changed; what it shows must still be
// what drawing it whole shows, whatever changed.
TEST_F(DesktopUi, RedrawingOnlyWhatChangedShowsTheWholePicture) {
    Desktop& d = desktop(320, 180);
    Engine& e = *d.engine;
    std::shared_ptr<Texture> picture;
    auto build = [&](Scene& s) {
        Object& c = canvas(s, "Canvas");
        image(c, "Back", Vec2(0.5f), Vec2(1920.f, 1080.f), {0.1f, 0.1f, 0.2f, 1.f});
        image(c, "Box", Vec2(0.25f), Vec2(200.f), kRed, Shape::RoundedRect);
        picture = std::make_shared<Texture>(4, 4, kBlue);
        image(c, "Picture", Vec2(0.75f, 0.3f), Vec2(300.f, 200.f), colors::kWhite)
            .get<Image>()
            ->texture = picture;
        Object& label = c.addChild("Label");
        label.add<UiRect>(Vec2(0.5f, 0.75f), Vec2(0.f), Vec2(1200.f, 200.f));
        label.add<Text>("12", 90.f);
        image(canvas(s, "Veil", 5), "Black", Vec2(0.5f), Vec2(1920.f, 1080.f), colors::kClear);
    };
    auto box = [&] { return e.find("Canvas/Box"); };
    auto label = [&] { return e.find("Canvas/Label")->get<Text>(); };
    auto veil = [&](float a) { e.find("Veil/Black")->get<Image>()->color.a = a; };
    struct Change {
        const char* what;
        std::function<void()> make;
        bool drawsAgain;
    };
    const std::vector<Change> changes = {
        {"nothing", [] {}, false},
        {"a box moves", [&] { box()->get<UiRect>()->position.x += 37.f; }, true},
        {"a box turns",
         [&] {
             box()->setLocalEuler({0.f, 0.f, 20.f});
         },
         true},
        {"a text grows", [&] { label()->text = "1234"; }, true},
        {"a text shrinks", [&] { label()->text = "7"; }, true},
        {"new glyphs", [&] { label()->text = "Qj@"; }, true},
        {"a colour", [&] { box()->get<Image>()->color = kBlue; }, true},
        {"a texture's pixels",
         [&] {
             picture->fill(kRed);
             picture->touch();
         },
         true},
        {"a widget hides", [&] { e.find("Canvas/Picture")->setShown(false); }, true},
        {"a widget shows", [&] { e.find("Canvas/Picture")->setShown(true); }, true},
        {"a veil over all", [&] { veil(0.4f); }, true},
        {"the veil thins", [&] { veil(0.2f); }, true},
        {"a box moves under it", [&] { box()->get<UiRect>()->position.y += 30.f; }, true},
        {"the veil thickens", [&] { veil(0.3f); }, true},
        // Opaque, it hides all: a clear, without a draw.
        {"the veil shuts", [&] { veil(1.f); }, false},
        // What lay under it held still: copied back, nothing drawn.
        {"the veil lifts", [&] { veil(0.f); }, false},
    };
    // The same changes drawn whole, then drawn where they changed: a redraw in between would
    // forget what the partial ones keep.
    Renderer& r = d.frontend->renderer();
    std::vector<std::vector<std::uint8_t>> whole;
    for (const bool partial : {false, true}) {
        r.setPartialRedraw(partial);
        d.load(build);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const Change& c = changes[i];
            c.make();
            e.frame(1.f / 60.f);
            d.frontend->present();
            if (!partial) {
                whole.push_back(d.frame()->rgba);
                continue;
            }
            EXPECT_EQ(r.drawCalls() > 0, c.drawsAgain) << c.what;
            EXPECT_TRUE(d.frame()->rgba == whole[i]) << c.what;
        }
    }
}

}  // namespace
}  // namespace lumi::desktop::testing
