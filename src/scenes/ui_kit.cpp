#include "scenes/ui_kit.hpp"

namespace lumi::ui {

UiRect at(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    UiRect r(anchor, position, size);
    r.pivot = pivot;
    return r;
}

UiRect stretch(float inset) { return UiRect::stretch(Vec2(inset)); }

Object& canvas(Scene& scene, std::string name, int sortOrder) {
    Object& o = scene.create(std::move(name));
    o.add<Canvas>().sortOrder = sortOrder;
    return o;
}

Object& group(Object& parent, std::string name, UiRect rect) {
    Object& o = parent.addChild(std::move(name));
    o.add<UiRect>(rect);
    return o;
}

Object& fill(Object& parent, std::string name) { return group(parent, std::move(name), stretch()); }

Object& panel(Object& parent, std::string name, UiRect rect, Color color, float corner) {
    Object& o = group(parent, std::move(name), rect);
    auto& img = o.add<Image>(color, corner > 0.f ? Shape::RoundedRect : Shape::Rect);
    img.cornerRadius = corner;
    return o;
}

Object& image(Object& parent, std::string name, UiRect rect, Color color, Shape shape) {
    Object& o = group(parent, std::move(name), rect);
    o.add<Image>(color, shape);
    return o;
}

Object& label(Object& parent, std::string name, UiRect rect, std::string text, float size, Color color,
              TextAlign align, bool bold) {
    Object& o = group(parent, std::move(name), rect);
    auto& t = o.add<Text>(std::move(text), size, color);
    t.align = align;
    t.bold = bold;
    return o;
}

ButtonParts button(Object& parent, std::string name, UiRect rect, std::string text, Color color, float textSize) {
    Object& o = group(parent, std::move(name), rect);
    auto& img = o.add<Image>(color, Shape::RoundedRect);
    img.cornerRadius = std::min(rect.size.y * 0.5f, 40.f);
    auto& b = o.add<Button>();
    Object& t = label(o, "Text", stretch(), std::move(text), textSize);
    return {o, b, img, *t.get<Text>()};
}

ButtonParts button(Object& parent, std::string name, UiRect rect, std::string text, Color color, Script& script,
                   std::string_view op, Arg arg) {
    ButtonParts parts = button(parent, std::move(name), rect, std::move(text), color);
    parts.button.onClick.bind(script, op, std::move(arg));
    return parts;
}

}  // namespace lumi::ui
