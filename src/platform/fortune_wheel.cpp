/*
 * Draws a disc of equal sectors and turns it to one chosen by weight. spin() needs a disc and at
 * least one sector; it fixes the start and end angles at once, and frame() then moves the disc
 * between them along an eased curve. On arrival the sector is read back from the disc's rotation
 * and its event fires. Angles are clockwise in this code and change sign where they meet the
 * interface's rotation.
 */
#include "platform/fortune_wheel.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/engine.hpp"

namespace lumi {

namespace {

// fmod keeps the sign of its input, so a negative angle needs a turn added: -90 becomes 270.
float wrap360(float degrees) {
    const float d = std::fmod(degrees, 360.f);
    return d < 0.f ? d + 360.f : d;
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear before the weighted sum.
// Alpha plays no part.
float luminance(Color c) {
    const auto channel = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white, whichever order they
// come in.
float contrast(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Object& uiChild(Object& parent, std::string name, UiRect rect) {
    Object& o = parent.addChild(std::move(name));
    o.add<UiRect>(rect);
    return o;
}

}  // namespace

Color FortuneWheel::labelColorOn(Color face) {
    constexpr Color kLight{1.f, 1.f, 1.f, 1.f};
    constexpr Color kDark{0.1f, 0.07f, 0.2f, 1.f};
    return contrast(kLight, face) >= contrast(kDark, face) ? kLight : kDark;
}

const OpTable& FortuneWheel::table() {
    static const OpTable t("FortuneWheel", {op("spin", &FortuneWheel::spin)});
    return t;
}

void FortuneWheel::build(Object& discObject, float radius, float labelSize) {
    disc = &discObject;
    const int n = static_cast<int>(sectors.size());
    if (n == 0) return;
    // Sectors are equally wide whatever their weights, which only steer pick().
    const float span = 360.f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const WheelSector& sector = sectors[static_cast<std::size_t>(i)];
        // A wedge of the whole disc, filled from 12 o'clock and turned to its place.
        Object& wedge = uiChild(discObject, "Sector" + std::to_string(i), UiRect::stretch());
        wedge.setLocalEuler(Vec3(0.f, 0.f, -span * static_cast<float>(i)));
        auto& face = wedge.add<Image>(sector.color, Shape::Circle);
        face.fillMethod = FillMethod::Radial360;
        face.fillAmount = 1.f / static_cast<float>(n);
        // The wedge's rectangle spans the whole disc however little of it is filled, so it is kept
        // out of pointer hits.
        face.raycastTarget = false;
        // The label along the sector's middle, reading from the rim towards the hub.
        Object& middle = uiChild(wedge, "Middle", UiRect::stretch());
        middle.setLocalEuler(Vec3(0.f, 0.f, -span * 0.5f));
        // Starts a tenth of the radius in from the rim and runs inwards for 0.62 of it, so it ends
        // short of the hub.
        UiRect spokeRect(Vec2(0.5f, 0.f), Vec2(0.f, radius * 0.1f),
                         Vec2(labelSize * 1.3f, radius * 0.62f));
        spokeRect.pivot = Vec2(0.5f, 0.f);
        Object& spoke = uiChild(middle, "Spoke", spokeRect);
        Object& label = uiChild(
            spoke, "Label", UiRect(Vec2(0.5f), Vec2(0.f), Vec2(radius * 0.62f, labelSize * 1.3f)));
        // The label's box is the spoke's with width and height swapped, so a quarter turn lays it
        // exactly along the spoke.
        label.setLocalEuler(Vec3(0.f, 0.f, -90.f));
        auto& text = label.add<Text>(sector.label, labelSize, labelColorOn(sector.color));
        text.align = TextAlign::Left;
        text.bold = true;
    }
    // The edges between sectors, over every face, and clear of the labels in the middles.
    for (int i = 0; i < n; ++i) {
        Object& turn = uiChild(discObject, "Edge" + std::to_string(i), UiRect::stretch());
        turn.setLocalEuler(Vec3(0.f, 0.f, -span * static_cast<float>(i)));
        UiRect edgeRect(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(radius * 0.025f, radius));
        edgeRect.pivot = Vec2(0.5f, 0.f);
        uiChild(turn, "Line", edgeRect).add<Image>(Color(1.f, 1.f, 1.f, 0.85f)).raycastTarget =
            false;
    }
}

void FortuneWheel::spin() {
    if (spinning_ || !disc || sectors.empty()) return;
    std::vector<int> weights;
    for (const WheelSector& s : sectors) weights.push_back(s.weight);
    const int target = pick(weights, random().value());
    if (target < 0) return;
    // Somewhere inside the sector, clear of its edges, so the stop reads at a glance.
    const float span = 360.f / static_cast<float>(sectors.size());
    // Sector 2 of 8 spans 90 to 135 degrees, and the draw falls between 99 and 126.
    const float onDisc = (static_cast<float>(target) + random().range(0.2f, 0.8f)) * span;
    // The end angle is counted from where the disc stands now. From 30 degrees, with five full
    // turns and 100 as the disc angle to reach, wrap360(-130) is 230 and to_ is 30 + 1800 + 230 =
    // 2060. That is a turn of 260, which puts 100 under the pointer.
    from_ = discAngle();
    // The disc turned clockwise by θ shows its angle −θ under the pointer.
    to_ = from_ + 360.f * static_cast<float>(fullTurns) + wrap360(-onDisc - from_);
    elapsed_ = 0.f;
    spinning_ = true;
    onSpinStarted.invoke(engine());
}

void FortuneWheel::frame() {
    if (!spinning_) return;
    elapsed_ += deltaTime();
    // A spin time of zero or less finishes on the first frame instead of dividing by it.
    const float t = spinSeconds > 0.f ? std::min(elapsed_ / spinSeconds, 1.f) : 1.f;
    setDiscAngle(from_ + (to_ - from_) * ease(t));
    if (t < 1.f) return;
    // Cleared before the event fires, so a handler can start the next spin without being refused.
    spinning_ = false;
    // What the disc shows decides the prize, not what the spin aimed at.
    lastHit_ = sectorUnderPointer();
    if (lastHit_ < 0) return;
    const WheelSector& hit = sectors[static_cast<std::size_t>(lastHit_)];
    if (result) result->text = hit.label;
    hit.onHit.invoke(engine());
}

float FortuneWheel::discAngle() const {
    if (!disc) return 0.f;
    // Where the disc's own right-hand axis now points gives its turn; atan2 measures it
    // anticlockwise, hence the minus.
    const Vec3 x = disc->localRotation * kRight;
    return wrap360(-glm::degrees(std::atan2(x.y, x.x)));
}

void FortuneWheel::setDiscAngle(float clockwiseDegrees) {
    // The interface turns a positive z anticlockwise as seen.
    if (disc) disc->setLocalEuler(Vec3(0.f, 0.f, -wrap360(clockwiseDegrees)));
}

int FortuneWheel::sectorUnderPointer() const {
    return sectorAt(discAngle(), static_cast<int>(sectors.size()));
}

int FortuneWheel::sectorAt(float clockwiseDegrees, int count) {
    if (count <= 0) return -1;
    const float span = 360.f / static_cast<float>(count);
    const int i = static_cast<int>(std::floor(wrap360(-clockwiseDegrees) / span));
    // A tiny negative angle can round up to a full 360 in wrap360(), which would give `count`
    // itself.
    return std::clamp(i, 0, count - 1);
}

int FortuneWheel::pick(const std::vector<int>& weights, float u) {
    long total = 0;
    for (int w : weights) total += std::max(w, 0);
    if (total <= 0) return -1;
    const double at = std::clamp(static_cast<double>(u), 0.0, 1.0) * static_cast<double>(total);
    long sum = 0;
    int last = -1;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Sectors without weight are passed over, so they can't be returned even on a boundary.
        // With weights 1, 0, 3 a draw of 0.25 lands at 1, which is not below the first sum, and
        // picks index 2.
        if (weights[i] <= 0) continue;
        sum += weights[i];
        last = static_cast<int>(i);
        if (at < static_cast<double>(sum)) return last;
    }
    return last;  // u = 1
}

float FortuneWheel::ease(float t) {
    // Cubic ease-out: halfway through the time the disc has covered 1 - 0.125 = 0.875 of the way.
    const float left = 1.f - std::clamp(t, 0.f, 1.f);
    return 1.f - left * left * left;
}

}  // namespace lumi
