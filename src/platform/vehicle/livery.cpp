/*
 * Changes how a car looks by editing the objects and materials found under it by name. A Livery
 * looks its parts up once, in its constructor, and keeps plain pointers to them, so the car's
 * parts must outlive it. Paint, decal, rim and plate changes go through one helper that picks
 * either the shared material or the car's own; tyre, flag and body choices show one object and
 * hide the others. The free functions build the textures and tints that callers hand to it.
 */
#include "platform/vehicle/livery.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "platform/vehicle/car.hpp"

namespace lumi::vehicle {
namespace {

// A 5 x 7 pixel font for plate lettering: A-Z, then 0-9; each row's bit 4 is the left column.
constexpr std::uint8_t kPlateGlyphs[36][7] = {
    {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // A
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110},  // B
    {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110},  // C
    {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110},  // D
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111},  // E
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000},  // F
    {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111},  // G
    {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // H
    {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // I
    {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100},  // J
    {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001},  // K
    {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111},  // L
    {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001},  // M
    {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001},  // N
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // O
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000},  // P
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101},  // Q
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001},  // R
    {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110},  // S
    {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100},  // T
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // U
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100},  // V
    {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010},  // W
    {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001},  // X
    {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100},  // Y
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111},  // Z
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110},  // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111},  // 2
    {0b11110, 0b00001, 0b00001, 0b01110, 0b00001, 0b00001, 0b11110},  // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010},  // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110},  // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110},  // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000},  // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110},  // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100},  // 9
};

constexpr Color kPlateInk{0.08f, 0.08f, 0.1f, 1.f};
// Tyres from this model on have tinted rims.
constexpr int kFirstTintedRim = 13;
constexpr Color kTintedRim{0.6148278f, 0.6431373f, 0.f, 1.f};

MeshRenderer* rendererOf(Object* o) {
    return o ? o->get<MeshRenderer>() : nullptr;
}

// The material a change reaches; null for a part without a material.
Material* reached(Object* part, Reach reach) {
    // Both a missing part and a part without a renderer end here as null, so callers can pass on
    // whatever findPart() gave them.
    MeshRenderer* r = rendererOf(part);
    if (!r) return nullptr;
    if (reach == Reach::ThisCar) return &r->material();
    return r->sharedMaterial().get();
}

void setMainTexture(Object* part, const std::shared_ptr<Texture>& t, Reach reach) {
    if (Material* m = reached(part, reach)) m->setTexture("_MainTex", t);
}

}  // namespace

// Each child is tested before its own descendants, and a whole branch is searched before the next
// sibling. The car object itself is not tested, so a car that shares a part's name does not match.
Object* findPart(const Object& car, std::string_view name) {
    for (const auto& c : car.children()) {
        if (c->name == name) return c.get();
        if (Object* found = findPart(*c, name)) return found;
    }
    return nullptr;
}

bool showOnlyChild(Object& group, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= group.childCount()) return false;
    for (std::size_t i = 0; i < group.childCount(); ++i)
        group.child(i)->setShown(i == static_cast<std::size_t>(index));
    return true;
}

// Height goes to y and z together so that the tyre stays round: a base of 1 with height 0.15 and
// width 0.1 gives (1.1, 1.15, 1.15).
Vec3 tunedTyreScale(Vec3 base, TyreTuning tuning) {
    return base + Vec3(tuning.width, tuning.height, tuning.height);
}

Color rimTint(int tyreModel) {
    return tyreModel >= kFirstTintedRim ? kTintedRim : colors::kWhite;
}

std::shared_ptr<Texture> decalOnPaint(const Texture& paint, const Texture& decal) {
    // The 1 keeps the result at least one pixel each way when both textures are empty.
    const int w = std::max({paint.width, decal.width, 1}),
              h = std::max({paint.height, decal.height, 1});
    auto t = std::make_shared<Texture>(w, h);
    t->name = decal.name + " on " + paint.name;
    const auto sample = [](const Texture& src, int x, int y, int w, int h) {
        // An empty source has no pixel to read and would be indexed out of range.
        if (src.width <= 0 || src.height <= 0) return colors::kClear;
        // Nearest pixel, multiplied before dividing so that the integer division keeps its
        // precision: for a source 64 wide in a result 256 wide, x = 200 reads column 50.
        return src.pixel(x * src.width / w, y * src.height / h);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color under = sample(paint, x, y, w, h);
            const Color top = sample(decal, x, y, w, h);
            // The decal's alpha is the blend weight, and the result is opaque: at alpha 0.25 a
            // pixel is a quarter decal and three quarters paint.
            t->setPixel(x, y, Color(glm::mix(Vec3(under), Vec3(top), top.a), 1.f));
        }
    return t;
}

std::shared_ptr<Texture> plateTexture(std::string_view text, Color background) {
    constexpr int kW = 128, kH = 32;
    auto t = std::make_shared<Texture>(kW, kH, background);
    t->name = "number plate";
    t->repeat = false;
    for (int x = 0; x < kW; ++x) t->setPixel(x, 0, kPlateInk), t->setPixel(x, kH - 1, kPlateInk);
    for (int y = 0; y < kH; ++y) t->setPixel(0, y, kPlateInk), t->setPixel(kW - 1, y, kPlateInk);
    // Empty text counts as one character, which keeps the division below from dividing by zero;
    // the plate then gets just its border.
    const int n = std::max(static_cast<int>(text.size()), 1);
    // A character takes 6 columns, 5 of glyph and 1 of gap, and 7 rows; the 8 leaves a margin
    // inside the border. Eight characters give min(120 / 48, 24 / 7) = 2 pixels per font dot.
    const int scale = std::max(1, std::min((kW - 8) / (n * 6), (kH - 8) / 7));
    // The gap after the last character is left out, so that the lettering is centred: eight
    // characters at scale 2 are 94 wide and start at x = 17, y = 9.
    const int x0 = (kW - (n * 6 - 1) * scale) / 2, y0 = (kH - 7 * scale) / 2;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        // toupper() is undefined for negative values, which a plain char may hold, hence the cast
        // to unsigned char.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        int glyph = -1;
        if (c >= 'A' && c <= 'Z') glyph = c - 'A';
        // The digits follow the 26 letters in the table, so '3' is entry 29.
        if (c >= '0' && c <= '9') glyph = 26 + (c - '0');
        // The position comes from i, so a skipped character still takes up its cell.
        if (glyph < 0) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // Column 0 is bit 4, so the shift runs from 4 down to 0 as the columns go right.
                if (!(kPlateGlyphs[glyph][row] >> (4 - col) & 1)) continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        t->setPixel(x0 + (i * 6 + col) * scale + sx, y0 + row * scale + sy,
                                    kPlateInk);
            }
    }
    return t;
}

Livery::Livery(Object& car) : car_(car) {
    for (std::size_t k = 0; k < 2; ++k) {
        paintBodies_[k] = findPart(car, parts::kPaintBodies[k]);
        decalBodies_[k] = findPart(car, parts::kDecalBodies[k]);
    }
    secondary_ = findPart(car, parts::kSecondaryBody);
    const auto* def = car.get<CarDefinition>();
    // A car without a definition gets the wheels of a default design, so that there is a radius
    // for each wheel.
    const auto specs = Car::wheelsOf(def ? def->design : CarDesign{});
    for (std::size_t k = 0; k < parts::kWheels.size(); ++k) {
        Object* wheel = findPart(car, parts::kWheels[k]);
        if (!wheel) continue;
        // wheels_, hubs_ and radii_ grow together and share an index, which standOnTyres() relies
        // on. holders_ and rims_ may be shorter when a wheel lacks one, so they must not be
        // indexed by wheel.
        wheels_.push_back(wheel);
        hubs_.push_back(wheel->localPosition);
        radii_.push_back(specs[k].radius);
        if (Object* h = wheel->findChild(parts::kTyreHolder)) holders_.push_back(h);
        if (Object* r = wheel->findChild(parts::kRim)) rims_.push_back(r);
    }
    plate_ = findPart(car, parts::kNumberPlate);
    flags_ = findPart(car, parts::kFlags);
}

void Livery::paint(std::shared_ptr<Texture> colour, Reach reach) {
    for (Object* b : paintBodies_) setMainTexture(b, colour, reach);
}

void Livery::paintSecondary(std::shared_ptr<Texture> colour, Reach reach) {
    setMainTexture(secondary_, colour, reach);
}

std::shared_ptr<Texture> Livery::paintTexture() const {
    MeshRenderer* r = rendererOf(paintBodies_[0]);
    // Only the first paint body is read, since paint() gives both the same texture; null when the
    // body, its renderer or its material is missing.
    return r && r->sharedMaterial() ? r->sharedMaterial()->texture() : nullptr;
}

void Livery::setDecal(std::shared_ptr<Texture> decal, Reach reach) {
    for (Object* b : decalBodies_) setMainTexture(b, decal, reach);
}

void Livery::showBody(BodyLook look) {
    for (std::size_t k = 0; k < 2; ++k) {
        if (paintBodies_[k]) paintBodies_[k]->setShown(look == BodyLook::Paint);
        if (decalBodies_[k]) decalBodies_[k]->setShown(look == BodyLook::Decal);
    }
}

BodyLook Livery::bodyLook() const {
    // Read back from the first paint body alone: hidden by its own flag means the decal is on
    // show. A car without that body reports Paint.
    return paintBodies_[0] && !paintBodies_[0]->activeSelf() ? BodyLook::Decal : BodyLook::Paint;
}

bool Livery::showTyre(int model) {
    if (model < 0 || model >= kTyreModelCount) return false;
    for (Object* h : holders_) showOnlyChild(*h, model);
    return true;
}

void Livery::tintRims(Color tint, Reach reach) {
    for (Object* r : rims_)
        if (Material* m = reached(r, reach)) m->setColor("_Color", tint);
}

void Livery::setTyreScale(Vec3 scale) {
    for (Object* h : holders_) h->localScale = scale;
}

Vec3 Livery::tyreScale() const {
    return holders_.empty() ? Vec3(1.f) : holders_.front()->localScale;
}

void Livery::standOnTyres(float growth) {
    // Measured from the hubs noted in the constructor, so a second call replaces the first instead
    // of adding to it. A radius of 0.33 with growth 0.15 lifts the hub by 0.0495.
    for (std::size_t i = 0; i < wheels_.size(); ++i)
        wheels_[i]->localPosition = hubs_[i] + kUp * (radii_[i] * growth);
}

void Livery::leanWheels(float radians) {
    // The two sides turn opposite ways so that they lean as mirror images. The whole local
    // rotation is replaced, so any steering or spin held in it is lost.
    for (Object* w : wheels_)
        w->localRotation = glm::angleAxis(w->localPosition.x < 0.f ? radians : -radians, kForward);
}

void Livery::setPlateText(std::string_view text) {
    if (!plate_) return;
    // The label and the drawn face are updated independently, so a plate with just one of them
    // still changes. The label keeps the text as given, while the face draws it in capitals.
    if (Object* o = plate_->findChild(parts::kPlateText))
        if (auto* label = o->get<Text>()) label->text = std::string(text);
    // A new face, not drawing over the old one: cars with their own copy of the material still
    // hold the old face.
    if (Material* m = reached(plate_, Reach::Shared)) m->setTexture("_MainTex", plateTexture(text));
}

bool Livery::showFlag(int flag) {
    // The catalogue's range is checked here and the group's real number of children in
    // showOnlyChild(), so a car with fewer flags also returns false.
    if (!flags_ || flag < 0 || flag >= kFlagCount) return false;
    return showOnlyChild(*flags_, flag);
}

}  // namespace lumi::vehicle
