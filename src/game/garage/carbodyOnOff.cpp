/*
 * Decides on each frame which body shows and which decal face it carries. In the level both follow
 * the equipped prefs and the shop's signals stay unread. In the menu dress() follows the picks,
 * while the body changes only when a signal key asks for it.
 */
#include "game/garage/carbodyOnOff.hpp"

#include "game/state/keys.hpp"

namespace lumi {

using vehicle::BodyLook;

const OpTable& carbodyOnOff::table() {
    static const OpTable t("carbodyOnOff", {});
    return t;
}

void carbodyOnOff::dress(int colour, int decal) {
    // The pair is remembered even when it yields no face, so the per-frame calls cost one
    // comparison until a choice changes.
    if (colour == dressedColour_ && decal == dressedDecal_) return;
    dressedColour_ = colour;
    dressedDecal_ = decal;
    const auto paint = garage::entry(m_MainTexture, colour);
    const auto design = decal > 0 ? garage::entry(m_Decals, decal) : nullptr;
    // Decal 0, or an index outside either list, leaves the livery's previous face in place.
    if (!paint || !design) return;
    // Every car that wears the same pair shares one face.
    auto face = engine().assets().get<Texture>(design->name + " on " + paint->name, [&] {
        return vehicle::decalOnPaint(*paint, *design);
    });
    look().setDecal(std::move(face));
}

void carbodyOnOff::created() {
    // The menu opens on the last pick: its decal body if a decal was picked.
    if (inMenu())
        look().showBody(prefs().getInt(keys::kCarSelectedDecal) > 0 ? BodyLook::Decal
                                                                    : BodyLook::Paint);
}

void carbodyOnOff::frame() {
    Prefs& p = prefs();
    if (inLevel()) {
        const int decal = p.getInt(keys::kCarSelectedDecalFinal);
        dress(p.getInt(keys::kCarSelectedColorFinal), decal);
        look().showBody(decal > 0 && garage::entry(m_Decals, decal) ? BodyLook::Decal
                                                                    : BodyLook::Paint);
        return;
    }
    if (inMenu()) dress(p.getInt(keys::kCarSelectedColor), p.getInt(keys::kCarSelectedDecal));
    const std::string switchTo = p.getString(keys::kBodyColorDecalSelected);
    if (switchTo == "color") {
        look().showBody(BodyLook::Paint);
        p.setString(keys::kBodyColorDecalSelected, keys::kNo);
    } else if (p.getString(keys::kDecalAtZero) == "decal") {
        // This key is not cleared here: while it reads "decal", paint is shown each frame and a
        // "decal" switch request stays pending.
        look().showBody(BodyLook::Paint);
    } else if (switchTo == "decal") {
        look().showBody(BodyLook::Decal);
        p.setString(keys::kBodyColorDecalSelected, keys::kNo);
    }
}

}  // namespace lumi
