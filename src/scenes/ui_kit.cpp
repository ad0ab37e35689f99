/*
 * Holds the builders from which the screens put together their interface. Almost all of them go
 * through group, which makes a child with a rect; panel, image, label, icon and button then add
 * the graphic or control, and the larger pieces such as tyre and progressBar are made from those.
 * Children are added from back to front, so the order of calls decides what covers what. Icons are
 * computed from coverage functions and kept in the asset cache under their names.
 */
#include "scenes/ui_kit.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace lumi::ui {

UiRect at(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    UiRect r(anchor, position, size);
    r.pivot = pivot;
    return r;
}

UiRect stretch(float inset) {
    return UiRect::stretch(Vec2(inset));
}

Object& canvas(Scene& scene, std::string name, int sortOrder) {
    Object& o = scene.create(std::move(name));
    o.add<Canvas>().sortOrder = sortOrder;
    return o;
}

// Needs an object that already has its UiRect in place: the tall position is worked out once, from
// the position at this moment. An object at (0, 45) moved by (0, 260) goes to (0, 305), and moving
// its rect later does not change that.
Object& whenTall(Object& o, Vec2 by, float grow) {
    o.add<TallPlacement>(o.get<UiRect>()->position + by, grow);
    return o;
}

Object& group(Object& parent, std::string name, UiRect rect) {
    Object& o = parent.addChild(std::move(name));
    o.add<UiRect>(rect);
    return o;
}

Object& fill(Object& parent, std::string name) {
    return group(parent, std::move(name), stretch());
}

Object& panel(Object& parent, std::string name, UiRect rect, Color color, float corner) {
    Object& o = group(parent, std::move(name), rect);
    // A corner of 0 gives a plain rectangle.
    auto& img = o.add<Image>(color, corner > 0.f ? Shape::RoundedRect : Shape::Rect);
    img.cornerRadius = corner;
    return o;
}

Object& image(Object& parent, std::string name, UiRect rect, Color color, Shape shape) {
    Object& o = group(parent, std::move(name), rect);
    o.add<Image>(color, shape);
    return o;
}

Object& label(Object& parent, std::string name, UiRect rect, std::string text, float size,
              Color color, TextAlign align, bool bold) {
    Object& o = group(parent, std::move(name), rect);
    auto& t = o.add<Text>(std::move(text), size, color);
    t.align = align;
    t.bold = bold;
    return o;
}

ButtonParts button(Object& parent, std::string name, UiRect rect, std::string text, Color color,
                   float textSize) {
    Object& o = group(parent, std::move(name), rect);
    auto& img = o.add<Image>(color, Shape::RoundedRect);
    // Half the height makes round ends, up to a limit of 40: a button 60 high gets 30, while one
    // 84 high gets 40 instead of 42.
    img.cornerRadius = std::min(rect.size.y * 0.5f, 40.f);
    auto& b = o.add<Button>();
    Object& t = label(o, "Text", stretch(), std::move(text), textSize);
    return {o, b, img, *t.get<Text>()};
}

ButtonParts button(Object& parent, std::string name, UiRect rect, std::string text, Color color,
                   Script& script, std::string_view op, Arg arg) {
    // The text size is not passed on, so buttons made this way have the default of 52; change it
    // through the returned text.
    ButtonParts parts = button(parent, std::move(name), rect, std::move(text), color);
    parts.button.onClick.bind(script, op, std::move(arg));
    return parts;
}

ButtonParts backStep(ButtonParts parts) {
    parts.object.add<BackButton>();
    return parts;
}

}  // namespace lumi::ui

namespace lumi::ui {

namespace {

constexpr int kIconSize = 96;

// A square texture whose coverage at each texel comes from `inside` (0..1 at a point in
// 0..1 texture space), sampled 3×3 per texel for smooth edges.
template <typename Inside>
std::shared_ptr<Texture> drawIcon(std::string name, Inside inside) {
    // Each texel is white and only its alpha varies, so tinting works by plain multiplication and
    // the smooth edges do not pick up a dark rim.
    auto t = std::make_shared<Texture>(kIconSize, kIconSize, Color(1.f, 1.f, 1.f, 0.f));
    t->name = std::move(name);
    t->repeat = false;
    constexpr int kSub = 3;
    // Nine samples per texel, at 1/6, 3/6 and 5/6 of its width and height. If three of the nine
    // fall inside a hard-edged shape, the alpha is 3/9, about 0.33.
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            float cover = 0.f;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    cover += inside(Vec2((x + (sx + 0.5f) / kSub) / kIconSize,
                                         (y + (sy + 0.5f) / kSub) / kIconSize));
            t->setPixel(x, y, Color(1.f, 1.f, 1.f, cover / (kSub * kSub)));
        }
    }
    t->touch();
    return t;
}

// Counts the edges that a ray from p towards greater x crosses; an odd number means inside. The
// uneven test on y counts a corner shared by two edges correctly and skips level edges, so the
// division never has a zero divisor. An empty polygon contains nothing.
bool inPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Finds the nearest point of the rectangle shrunk by r and asks whether p is within r of it. For
// the lock's body, (0.19, 0.45) has the nearest point (0.26, 0.52), about 0.099 away, so with r =
// 0.08 it falls outside the rounded corner. Both sides must be at least 2r long, or the clamp
// limits cross.
bool inRoundedRect(Vec2 p, Vec2 min, Vec2 max, float r) {
    const Vec2 c = glm::clamp(p, min + r, max - r);
    return glm::length(p - c) <= r && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

}  // namespace

std::shared_ptr<Texture> starIcon(AssetCache& assets) {
    std::vector<Vec2> poly;
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The first is at
    // -90 degrees, which is straight up because y points down: (0.5, 0.53 - 0.48) = (0.5, 0.05).
    for (int i = 0; i < 10; ++i) {
        const float a = glm::radians(-90.f + 36.f * static_cast<float>(i));
        const float r = i % 2 == 0 ? 0.48f : 0.2f;
        poly.emplace_back(0.5f + r * std::cos(a), 0.53f + r * std::sin(a));
    }
    return drawnIcon(assets, "star", [&poly](Vec2 p) { return inPolygon(poly, p) ? 1.f : 0.f; });
}

std::shared_ptr<Texture> lockIcon(AssetCache& assets) {
    return drawnIcon(assets, "lock", [](Vec2 p) {
        // The shackle: the upper half of a thick ring over the body.
        const float d = glm::length(p - Vec2(0.5f, 0.42f));
        // The ring reaches down to 0.46 while the body starts at 0.44, and this overlap leaves no
        // gap between them.
        const bool shackle = p.y <= 0.46f && d >= 0.15f && d <= 0.25f;
        const bool body = inRoundedRect(p, Vec2(0.18f, 0.44f), Vec2(0.82f, 0.92f), 0.08f);
        // A disc with a slot running down from its centre, cut out of the body so that what lies
        // behind the icon shows through.
        const bool keyhole = glm::length(p - Vec2(0.5f, 0.62f)) <= 0.065f ||
                             (p.x >= 0.475f && p.x <= 0.525f && p.y >= 0.62f && p.y <= 0.78f);
        return (shackle || (body && !keyhole)) ? 1.f : 0.f;
    });
}

Object& icon(Object& parent, std::string name, UiRect rect, std::shared_ptr<Texture> texture,
             Color color) {
    Object& o = group(parent, std::move(name), rect);
    auto& img = o.add<Image>(color);
    img.texture = std::move(texture);
    img.raycastTarget = false;
    return o;
}

}  // namespace lumi::ui

namespace lumi::ui {

Object& tyre(Object& parent, std::string name, UiRect rect) {
    Object& t = group(parent, std::move(name), rect);
    auto& rubber = t.add<Image>(Color(0.11f, 0.11f, 0.12f, 1.f), Shape::Circle);
    rubber.raycastTarget = false;
    // Tread blocks around the edge.
    for (int i = 0; i < 12; ++i) {
        // Each arm is as large as the tyre and holds one block at its top edge. Turning the arm by
        // a multiple of 30 degrees carries the block round to its place, so no positions need
        // working out.
        Object& arm = group(t, "Tread" + std::to_string(i), stretch());
        arm.setLocalEuler(Vec3(0.f, 0.f, 30.f * static_cast<float>(i)));
        Object& block = image(arm, "Block",
                              at(Vec2(0.5f, 0.f), Vec2(0.f, 4.f),
                                 Vec2(rect.size.x * 0.12f, rect.size.y * 0.06f), Vec2(0.5f, 0.f)),
                              Color(0.2f, 0.2f, 0.22f, 1.f), Shape::RoundedRect);
        block.get<Image>()->cornerRadius = 3.f;
        block.get<Image>()->raycastTarget = false;
    }
    // Everything from here on is a share of the given size, so rect needs a real width and height.
    // A tyre of 50 gets a rim of 31, a dish of 25, spokes 28 long and a hub of 8.
    Object& rim = image(t, "Rim", at(Vec2(0.5f), Vec2(0.f), rect.size * 0.62f),
                        Color(0.78f, 0.8f, 0.84f, 1.f), Shape::Circle);
    rim.get<Image>()->raycastTarget = false;
    Object& dish = image(rim, "Dish", at(Vec2(0.5f), Vec2(0.f), rect.size * 0.5f),
                         Color(0.36f, 0.38f, 0.43f, 1.f), Shape::Circle);
    dish.get<Image>()->raycastTarget = false;
    // Each spoke is a bar through the centre that shows at both ends, so five bars 36 degrees
    // apart cover the half turn and look like ten spokes.
    for (int i = 0; i < 5; ++i) {
        Object& spoke =
            image(rim, "Spoke" + std::to_string(i),
                  at(Vec2(0.5f), Vec2(0.f), Vec2(rect.size.x * 0.09f, rect.size.y * 0.56f)),
                  Color(0.86f, 0.88f, 0.92f, 1.f), Shape::RoundedRect);
        spoke.setLocalEuler(Vec3(0.f, 0.f, 36.f * static_cast<float>(i)));
        spoke.get<Image>()->cornerRadius = rect.size.x * 0.04f;
        spoke.get<Image>()->raycastTarget = false;
    }
    Object& hub = image(rim, "Hub", at(Vec2(0.5f), Vec2(0.f), rect.size * 0.16f), theme::kAccent,
                        Shape::Circle);
    hub.get<Image>()->raycastTarget = false;
    return t;
}

BarParts progressBar(Object& parent, std::string name, UiRect rect, Color fillColor) {
    Object& bar =
        panel(parent, std::move(name), rect, Color(0.2f, 0.24f, 0.33f, 1.f), rect.size.y * 0.5f);
    bar.get<Image>()->raycastTarget = false;
    auto& slider = bar.add<Slider>();
    slider.interactable = false;
    // The fill is inset by 6, so its radius is 6 less than the bar's to keep the ends parallel: a
    // bar 40 high has 20 outside and 14 inside. The bar must be more than 12 high for the fill to
    // have round ends.
    Object& fill = panel(bar, "Fill", stretch(6.f), fillColor, rect.size.y * 0.5f - 6.f);
    fill.get<UiRect>()->pivot = Vec2(0.f, 0.5f);
    fill.get<Image>()->raycastTarget = false;
    slider.fill = &fill;
    slider.setValueWithoutNotify(0.f);
    return {bar, slider, fill};
}

}  // namespace lumi::ui

namespace lumi::ui {

// The little car that rides the progress bar: its two tyres roll as the bar fills.
Object& barCar(Object& bar, Object*& frontTyre, Object*& backTyre) {
    // The pivot is the middle of the car's lower edge, placed 6 above the top left corner of the
    // bar. The caller still has to make the car the slider's handle.
    Object& car =
        group(bar, "Car", at(Vec2(0.f, 0.f), Vec2(0.f, -6.f), Vec2(190.f, 96.f), Vec2(0.5f, 1.f)));
    panel(car, "Cabin", at(Vec2(0.5f, 0.f), Vec2(-8.f, 4.f), Vec2(104.f, 50.f), Vec2(0.5f, 0.f)),
          Color(0.98f, 0.84f, 0.35f, 1.f), 22.f);
    panel(car, "Window", at(Vec2(0.5f, 0.f), Vec2(-8.f, 12.f), Vec2(80.f, 30.f), Vec2(0.5f, 0.f)),
          Color(0.55f, 0.78f, 0.95f, 1.f), 12.f);
    panel(car, "Body", at(Vec2(0.5f, 1.f), Vec2(0.f, -22.f), Vec2(190.f, 46.f), Vec2(0.5f, 1.f)),
          theme::kAccent, 20.f);
    // The tyres' centres are 22 above the car's lower edge and their radius is 25, so they reach 3
    // below it and end 3 above the bar.
    backTyre = &tyre(car, "BackTyre", at(Vec2(0.22f, 1.f), Vec2(0.f, -22.f), Vec2(50.f, 50.f)));
    frontTyre = &tyre(car, "FrontTyre", at(Vec2(0.78f, 1.f), Vec2(0.f, -22.f), Vec2(50.f, 50.f)));
    return car;
}

}  // namespace lumi::ui

namespace lumi::ui {

std::shared_ptr<Texture> drawnIcon(AssetCache& assets, std::string_view name,
                                   const std::function<float(Vec2)>& coverage) {
    // The name is the whole key: once "icon star" exists, a later call with that name gets the
    // same texture and its coverage is not used. A different drawing needs a different name.
    return assets.get<Texture>(fmt::format("icon {}", name),
                               [&] { return drawIcon(std::string(name), coverage); });
}

}  // namespace lumi::ui
