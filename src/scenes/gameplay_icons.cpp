/*
 * Draws the interface's icons from code instead of loading pictures. Each public function
 * describes its shape as a test on a point in a unit square and hands that, with a name, to
 * ui::drawnIcon, which returns the texture. The tests are built from a few small helpers for
 * discs, rings, boxes, strokes and polygons, joined with "or" to add a part and "and not" to cut
 * one out. All but the coin go through once, which turns in or out into 1 or 0; the coin returns
 * shades of its own. Names must differ from icon to icon, because the drawing is kept under its
 * name.
 */
#include "scenes/gameplay_icons.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes/ui_kit.hpp"

namespace lumi::icons {
namespace {

// Shapes in 0..1 icon space, y down.
bool disc(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) <= r;
}
bool ring(Vec2 p, Vec2 c, float r0, float r1) {
    const float d = glm::length(p - c);
    return d >= r0 && d <= r1;
}
bool box(Vec2 p, Vec2 min, Vec2 max) {
    return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
}
// Pulls the point into the box shrunk by r and asks whether it moved no further than r, which only
// fails near the corners. In a box from (0.26, 0.2) with r 0.04, the point (0.265, 0.205) is
// pulled to (0.3, 0.24), about 0.049 away, and so is outside. The radius must not exceed half the
// shorter side, or the clamp limits cross.
bool rounded(Vec2 p, Vec2 min, Vec2 max, float r) {
    if (!box(p, min, max)) return false;
    const Vec2 c = glm::clamp(p, min + r, max - r);
    return glm::length(p - c) <= r;
}
// Within `w` of the segment a-b: a stroke with round ends.
bool stroke(Vec2 p, Vec2 a, Vec2 b, float w) {
    const Vec2 ab = b - a;
    // The nearest place on the segment, as a share of its length, held to 0..1 so that points past
    // an end measure to that end. The floor of 1e-6 prevents a division by zero when a equals b;
    // the stroke is then a disc.
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.f, 1.f);
    return glm::length(p - (a + ab * t)) <= w;
}
bool polygon(const std::vector<Vec2>& poly, Vec2 p) {
    // Counts the edges crossed to the right of the point; an odd count means inside, whichever way
    // the corners run. The edge from the last corner back to the first is included because j
    // starts at the end.
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        // An edge counts only if one end is strictly below the point and the other isn't. This
        // skips level edges, so the division can't be by zero, and counts a shared corner once.
        // For the play triangle and (0.5, 0.5), the left edge crosses at 0.28, behind the point,
        // and of the two edges meeting at (0.84, 0.5) one counts: a single flip, so inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}
float on(bool b) {
    return b ? 1.f : 0.f;
}
// In radians from -pi to pi. As y points down, 0 is right, positive angles go clockwise, and
// straight up is about -1.57.
float angleOf(Vec2 p, Vec2 c) {
    return std::atan2(p.y - c.y, p.x - c.x);
}

// An icon whose shape says in or out at each point, drawn once per engine.
template <typename F>
std::shared_ptr<Texture> once(AssetCache& assets, const char* name, F f) {
    // The shape is captured by value, so the drawing function carries its own copy.
    return ui::drawnIcon(assets, name, [f](Vec2 p) { return on(f(p)); });
}

}  // namespace

std::shared_ptr<Texture> key(AssetCache& assets) {
    return once(assets, "key", [](Vec2 p) {
        const Vec2 c{0.3f, 0.5f};
        const bool bow = ring(p, c, 0.08f, 0.2f);
        // Starts at 0.46, inside the bow's outer edge at 0.5, so that the two join.
        const bool shaft = box(p, {0.46f, 0.45f}, {0.9f, 0.55f});
        const bool bit =
            box(p, {0.72f, 0.55f}, {0.78f, 0.68f}) || box(p, {0.82f, 0.55f}, {0.88f, 0.64f});
        return bow || shaft || bit;
    });
}

std::shared_ptr<Texture> seatbelt(AssetCache& assets) {
    return once(assets, "seatbelt", [](Vec2 p) {
        const bool head = disc(p, {0.5f, 0.2f}, 0.11f);
        const bool body = rounded(p, {0.3f, 0.36f}, {0.7f, 0.92f}, 0.12f);
        const bool belt = stroke(p, {0.28f, 0.38f}, {0.72f, 0.86f}, 0.06f);
        // A stroke wider than the belt, less the belt itself, leaves a strip of 0.04 on both
        // sides. Cutting it out sets the belt apart from a body of the same colour.
        const bool gap = stroke(p, {0.28f, 0.38f}, {0.72f, 0.86f}, 0.1f) && !belt;
        return (head || body || belt) && !gap;
    });
}

std::shared_ptr<Texture> coin(AssetCache& assets) {
    return ui::drawnIcon(assets, "coin", [](Vec2 p) {
        // The first match decides the shade, and the values below 1 come out dimmer than the face.
        // This is why the coin calls drawnIcon directly.
        if (!disc(p, {0.5f, 0.5f}, 0.46f)) return 0.f;
        // A darker rim and a raised mark in the middle.
        if (ring(p, {0.5f, 0.5f}, 0.34f, 0.38f)) return 0.55f;
        if (box(p, {0.44f, 0.28f}, {0.56f, 0.72f})) return 0.7f;
        return 1.f;
    });
}

std::shared_ptr<Texture> stopwatch(AssetCache& assets) {
    return once(assets, "stopwatch", [](Vec2 p) {
        const Vec2 c{0.5f, 0.56f};
        // The dial, the crown on top, two hands from the centre and a small side knob. The crown
        // ends at 0.18, exactly where the dial's outer edge begins (0.56 - 0.38).
        return ring(p, c, 0.3f, 0.38f) || box(p, {0.44f, 0.08f}, {0.56f, 0.18f}) ||
               stroke(p, c, {0.5f, 0.34f}, 0.04f) || stroke(p, c, {0.66f, 0.62f}, 0.04f) ||
               stroke(p, {0.78f, 0.22f}, {0.84f, 0.28f}, 0.04f);
    });
}

std::shared_ptr<Texture> hourglass(AssetCache& assets) {
    return once(assets, "hourglass", [](Vec2 p) {
        const bool frame =
            box(p, {0.22f, 0.08f}, {0.78f, 0.15f}) || box(p, {0.22f, 0.85f}, {0.78f, 0.92f});
        const bool glass = polygon({{0.28f, 0.15f},
                                    {0.72f, 0.15f},
                                    {0.54f, 0.5f},
                                    {0.72f, 0.85f},
                                    {0.28f, 0.85f},
                                    {0.46f, 0.5f}},
                                   p);
        // The triangle is cut off at 0.3, so only the upper part of the top chamber is emptied and
        // the rest reads as sand.
        const bool hollow = polygon({{0.36f, 0.2f}, {0.64f, 0.2f}, {0.5f, 0.46f}}, p) && p.y < 0.3f;
        return frame || (glass && !hollow);
    });
}

std::shared_ptr<Texture> pause(AssetCache& assets) {
    return once(assets, "pause", [](Vec2 p) {
        return rounded(p, {0.26f, 0.2f}, {0.42f, 0.8f}, 0.04f) ||
               rounded(p, {0.58f, 0.2f}, {0.74f, 0.8f}, 0.04f);
    });
}

std::shared_ptr<Texture> camera(AssetCache& assets) {
    return once(assets, "camera", [](Vec2 p) {
        const bool body = rounded(p, {0.1f, 0.3f}, {0.9f, 0.82f}, 0.08f);
        const bool top = rounded(p, {0.34f, 0.2f}, {0.62f, 0.34f}, 0.04f);
        const bool lens = disc(p, {0.5f, 0.56f}, 0.16f) && !disc(p, {0.5f, 0.56f}, 0.09f);
        // Everything within 0.2 of the centre is cut from the body except the lens ring between
        // 0.09 and 0.16, which leaves a clear band around it and a clear middle.
        const bool lensHole = disc(p, {0.5f, 0.56f}, 0.2f) && !lens;
        return (body || top) && !lensHole;
    });
}

std::shared_ptr<Texture> horn(AssetCache& assets) {
    // A squeeze horn seen from the side: the rubber bulb, the tube, and the bell flaring
    // out to a rim, so it reads as a horn and not as the speaker of the sound buttons.
    return once(assets, "horn", [](Vec2 p) {
        // Neighbouring parts overlap a little so that no seam shows: the bulb reaches 0.35 and the
        // tube starts at 0.3, the bell at 0.5 and the rim at 0.82.
        const bool bulb = disc(p, {0.2f, 0.5f}, 0.15f);
        const bool tube = box(p, {0.3f, 0.45f}, {0.52f, 0.55f});
        const bool bell =
            polygon({{0.5f, 0.43f}, {0.84f, 0.22f}, {0.84f, 0.78f}, {0.5f, 0.57f}}, p);
        const bool rim = rounded(p, {0.82f, 0.16f}, {0.92f, 0.84f}, 0.05f);
        return bulb || tube || bell || rim;
    });
}

std::shared_ptr<Texture> share(AssetCache& assets) {
    // Three linked dots: the usual sign for passing something on.
    return once(assets, "share", [](Vec2 p) {
        const Vec2 a{0.26f, 0.5f}, b{0.72f, 0.24f}, c{0.72f, 0.76f};
        return disc(p, a, 0.13f) || disc(p, b, 0.13f) || disc(p, c, 0.13f) ||
               stroke(p, a, b, 0.05f) || stroke(p, a, c, 0.05f);
    });
}

std::shared_ptr<Texture> cog(AssetCache& assets) {
    return once(assets, "cog", [](Vec2 p) {
        const Vec2 c{0.5f, 0.5f};
        const float d = glm::length(p - c);
        const float a = angleOf(p, c);
        // The cosine peaks eight times a turn, which gives eight teeth. Above 0.35 each is about
        // 17 degrees wide out of 45; a higher limit makes them narrower.
        const bool tooth = std::cos(a * 8.f) > 0.35f && d <= 0.44f;
        // The hole is tested last, over body and teeth together.
        return (d <= 0.34f || tooth) && d >= 0.14f;
    });
}

std::shared_ptr<Texture> arrowUp(AssetCache& assets) {
    return once(assets, "arrowUp", [](Vec2 p) {
        return polygon({{0.5f, 0.08f},
                        {0.9f, 0.5f},
                        {0.64f, 0.5f},
                        {0.64f, 0.92f},
                        {0.36f, 0.92f},
                        {0.36f, 0.5f},
                        {0.1f, 0.5f}},
                       p);
    });
}

std::shared_ptr<Texture> arrowLeft(AssetCache& assets) {
    return once(assets, "arrowLeft", [](Vec2 p) {
        // The outline is symmetric about y = 0.5, so turning the icon by half a turn gives a
        // proper right arrow, as the turn buttons do.
        return polygon({{0.12f, 0.5f},
                        {0.62f, 0.12f},
                        {0.62f, 0.34f},
                        {0.9f, 0.34f},
                        {0.9f, 0.66f},
                        {0.62f, 0.66f},
                        {0.62f, 0.88f}},
                       p);
    });
}

std::shared_ptr<Texture> wheel(AssetCache& assets) {
    return once(assets, "wheel", [](Vec2 p) {
        const Vec2 c{0.5f, 0.5f};
        const bool rim = ring(p, c, 0.36f, 0.47f);
        const bool hub = disc(p, c, 0.13f);
        // Two nearly level spokes and one downwards, each ending at or within the rim so that they
        // join it. The open upper half makes the wheel's rotation visible.
        const bool spokes = stroke(p, c, {0.14f, 0.54f}, 0.06f) ||
                            stroke(p, c, {0.86f, 0.54f}, 0.06f) ||
                            stroke(p, c, {0.5f, 0.9f}, 0.06f);
        return rim || hub || spokes;
    });
}

std::shared_ptr<Texture> tilt(AssetCache& assets) {
    return once(assets, "tilt", [](Vec2 p) {
        // A phone turned a little, with arcs either side.
        const Vec2 c{0.5f, 0.5f};
        const float s = std::sin(-0.35f), co = std::cos(-0.35f);
        // Turns the point by -0.35 and tests it against an upright phone, which shows the phone
        // turned by 0.35, about 20 degrees clockwise.
        const Vec2 q{co * (p.x - c.x) - s * (p.y - c.y), s * (p.x - c.x) + co * (p.y - c.y)};
        const bool phone = rounded(q + c, {0.36f, 0.18f}, {0.64f, 0.82f}, 0.05f) &&
                           !rounded(q + c, {0.4f, 0.24f}, {0.6f, 0.72f}, 0.02f);
        const float a = angleOf(p, c);
        // Keeps the parts of the ring within 30 degrees of level, one on either side.
        const bool arcs = ring(p, c, 0.4f, 0.46f) && std::abs(std::sin(a)) < 0.5f;
        return phone || arcs;
    });
}

std::shared_ptr<Texture> hand(AssetCache& assets) {
    return once(assets, "hand", [](Vec2 p) {
        const bool palm = rounded(p, {0.26f, 0.44f}, {0.74f, 0.92f}, 0.14f);
        bool fingers = false;
        for (int i = 0; i < 4; ++i) {
            // Finger centres are 0.12 apart and the strokes 0.104 wide, so a narrow gap stays
            // between them. They begin at 0.5, inside the palm, and the outer two are shorter.
            const float x = 0.32f + 0.12f * static_cast<float>(i);
            fingers =
                fingers || stroke(p, {x, 0.5f}, {x, i == 0 || i == 3 ? 0.22f : 0.12f}, 0.052f);
        }
        const bool thumb = stroke(p, {0.28f, 0.68f}, {0.1f, 0.46f}, 0.06f);
        return palm || fingers || thumb;
    });
}

std::shared_ptr<Texture> home(AssetCache& assets) {
    return once(assets, "home", [](Vec2 p) {
        const bool roof = polygon({{0.5f, 0.1f}, {0.92f, 0.5f}, {0.08f, 0.5f}}, p);
        // The walls begin above the roof's base at 0.5, so the two merge.
        const bool walls = box(p, {0.2f, 0.46f}, {0.8f, 0.88f});
        const bool door = box(p, {0.42f, 0.62f}, {0.58f, 0.88f});
        return (roof || walls) && !door;
    });
}

std::shared_ptr<Texture> restart(AssetCache& assets) {
    return once(assets, "restart", [](Vec2 p) {
        const Vec2 c{0.5f, 0.54f};
        const float a = angleOf(p, c);
        // Opens the ring at the top, from about 63 to 120 degrees above the horizontal, where the
        // arrow head sits and points right.
        const bool arc = ring(p, c, 0.24f, 0.35f) && !(a < -1.1f && a > -2.1f);
        const bool head = polygon({{0.44f, 0.04f}, {0.66f, 0.2f}, {0.44f, 0.36f}}, p);
        return arc || head;
    });
}

std::shared_ptr<Texture> play(AssetCache& assets) {
    return once(assets, "play", [](Vec2 p) {
        return polygon({{0.28f, 0.14f}, {0.84f, 0.5f}, {0.28f, 0.86f}}, p);
    });
}

std::shared_ptr<Texture> grid(AssetCache& assets) {
    return once(assets, "grid", [](Vec2 p) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                // Tiles of 0.22 at steps of 0.27 leave gaps of 0.05 and run from 0.12 to 0.88,
                // centred in the square.
                const Vec2 min{0.12f + 0.27f * static_cast<float>(x),
                               0.12f + 0.27f * static_cast<float>(y)};
                if (rounded(p, min, min + Vec2(0.22f), 0.04f)) return true;
            }
        return false;
    });
}

std::shared_ptr<Texture> sunroof(AssetCache& assets) {
    return once(assets, "sunroof", [](Vec2 p) {
        const bool roof = rounded(p, {0.12f, 0.34f}, {0.88f, 0.86f}, 0.12f) &&
                          !rounded(p, {0.26f, 0.46f}, {0.74f, 0.74f}, 0.04f);
        const Vec2 sun{0.5f, 0.2f};
        // Eight short rays around the sun. The limit at 0.3 drops those that would run into the
        // roof, which starts at 0.34.
        const bool rays =
            disc(p, sun, 0.08f) ||
            (ring(p, sun, 0.12f, 0.17f) && std::cos(angleOf(p, sun) * 8.f) > 0.3f && p.y < 0.3f);
        return roof || rays;
    });
}

std::shared_ptr<Texture> handbrake(AssetCache& assets) {
    return once(assets, "handbrake", [](Vec2 p) {
        const Vec2 c{0.5f, 0.5f};
        const bool circle = ring(p, c, 0.24f, 0.31f);
        const float a = angleOf(p, c);
        // Keeps the outer ring within about 45 degrees of level on both sides, which forms the two
        // brackets.
        const bool brackets = ring(p, c, 0.38f, 0.44f) && std::abs(std::cos(a)) > 0.7f;
        const bool mark = box(p, {0.46f, 0.34f}, {0.54f, 0.56f}) || disc(p, {0.5f, 0.64f}, 0.045f);
        return circle || brackets || mark;
    });
}

std::shared_ptr<Texture> gasPedal(AssetCache& assets) {
    return once(assets, "gasPedal", [](Vec2 p) {
        if (!rounded(p, {0.18f, 0.06f}, {0.82f, 0.94f}, 0.12f)) return false;
        // Ribs across the pedal's face.
        const float band = std::fmod(p.y * 10.f, 1.f);
        return !(p.y > 0.16f && p.y < 0.84f && p.x > 0.28f && p.x < 0.72f && band < 0.35f);
    });
}

std::shared_ptr<Texture> brakePedal(AssetCache& assets) {
    return once(assets, "brakePedal", [](Vec2 p) {
        if (!rounded(p, {0.08f, 0.16f}, {0.92f, 0.84f}, 0.16f)) return false;
        // The same pattern along x, so these grooves stand upright: x = 0.45 gives 0.05, a groove,
        // and x = 0.5 gives 0.5, solid.
        const float band = std::fmod(p.x * 9.f, 1.f);
        return !(p.x > 0.2f && p.x < 0.8f && p.y > 0.3f && p.y < 0.7f && band < 0.35f);
    });
}

}  // namespace lumi::icons
