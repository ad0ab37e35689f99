/*
 * Runs the shop's three kinds of item through shared helpers indexed by Kind. Picking or buying
 * writes prefs and raises that kind's refresh flag; frame() then takes the flag, swaps the buy and
 * equip buttons and sets the caption. Picked and equipped items live under separate keys, so a
 * preview does not change what the level wears. The showroom's other scripts learn of a pick
 * through the body, angle and paint keys written here.
 */
#include "game/garage/customizedscript.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

using level::show;
using level::sound;

namespace {

// The prefs behind one kind: the previewed item, the equipped item, the flag that asks for a tab
// refresh, and a function that gives an item's unlock key.
struct KindKeys {
    std::string_view picked, equipped, refresh;
    std::string (*unlock)(int);
};
// Rows must stay in the order of Kind, because its value is the index; a swapped row would charge
// and equip under another kind's keys.
constexpr std::array<KindKeys, customizedscript::kKinds> kKeys{{
    {keys::kCarSelectedColor, keys::kCarSelectedColorFinal, keys::kOneBoolZ, keys::colorUnlock},
    {keys::kCarSelectedDecal, keys::kCarSelectedDecalFinal, keys::kOneBoolD, keys::decalUnlock},
    {keys::kCarSelectedTires, keys::kCarSelectedTireFinal, keys::kOneBoolT, keys::tyreUnlock},
}};

constexpr std::string_view kOwned = "OWNED";
constexpr std::string_view kCost = "COST:1500";
constexpr std::string_view kDecalRemoved = "Decal Removed";
constexpr std::string_view kClickToEquip = "CLICK TO EQUIP";
constexpr std::string_view kEquipped = "EQUIPED";

}  // namespace

const OpTable& customizedscript::table() {
    using C = customizedscript;
    static const OpTable t("customizedscript",
                           {
                               op("colorbtn", &C::colorbtn),
                               op("decals", &C::decals),
                               op("Tires", &C::Tires),
                               op("tunnings", &C::tunnings),
                               op("buy_PERMANENT", &C::buy_PERMANENT),
                               op("buy_decal_PERMANENT", &C::buy_decal_PERMANENT),
                               op("buy_Tires_PERMANENT", &C::buy_Tires_PERMANENT),
                               op("Equiped", &C::Equiped),
                               op("Equiped_Decal", &C::Equiped_Decal),
                               op("Equiped_Tire", &C::Equiped_Tire),
                               op("bodycar", &C::bodycar),
                               op("backfromcustomize", &C::backfromcustomize),
                           });
    return t;
}

bool customizedscript::owned(Kind kind, int index) const {
    // The range test comes first, so no unlock key is asked for outside the catalogue.
    if (index < 0 || index > kLast[kind]) return false;
    // The stored value must equal the index itself: tyre 7 is owned when its key reads 7, and any
    // other value leaves it locked.
    return prefs().getInt(kKeys[kind].unlock(index)) == index;
}

int customizedscript::picked(Kind kind) const {
    return prefs().getInt(kKeys[kind].picked);
}

int customizedscript::equipped(Kind kind) const {
    return prefs().getInt(kKeys[kind].equipped);
}

void customizedscript::created() {
    for (const KindKeys& k : kKeys)
        for (std::string_view key : {k.picked, k.equipped})
            if (!prefs().has(key)) prefs().setInt(key, 0);
    // Makes the first frame() settle the colour tab's buttons and caption; a pref already saved
    // above is left as it was.
    prefs().setInt(keys::kOneBoolZ, 1);
    refreshMarks();
}

void customizedscript::setEquipCaption(Object* equipButton, std::string_view caption) {
    if (!equipButton || equipButton->childCount() == 0) return;
    if (auto* t = equipButton->child(0)->get<Text>()) t->text = std::string(caption);
}

// The tab handlers hide both buttons before calling this. The raised flag is what brings one of
// them back, chosen by ownership in refreshTab().
void customizedscript::pick(Kind kind, int index) {
    prefs().setInt(kKeys[kind].refresh, 1);
    prefs().setInt(kKeys[kind].picked, index);
    refreshMarks();
}

void customizedscript::colorbtn(int colour) {
    setEquipCaption(playbtn, kClickToEquip);
    prefs().setString(keys::kBodyColorDecalSelected, "color");
    sound(engine(), &Bgsoundscript::clicksoundplay);
    show(buybtn, false);
    show(playbtn, false);
    // Asks the paint scripts for one repaint; the open tab decides which of them answers.
    prefs().setInt(keys::kOneCheckColor, 1);
    pick(Colour, colour);
    prefs().setString(keys::kChangeAngle, keys::kDone);
}

void customizedscript::decals(int decal) {
    // The colour tab's caption, as the shop has always done.
    setEquipCaption(playbtn, kClickToEquip);
    prefs().setString(keys::kBodyColorDecalSelected, "decal");
    sound(engine(), &Bgsoundscript::clicksoundplay);
    show(buybtnD, false);
    show(playbtnD, false);
    pick(Decal, decal);
    prefs().setString(keys::kChangeAngle, keys::kDone);
    // Decal 0 means no design, so carbodyOnOff shows the paint body even though the switch key
    // above asks for the decal one.
    prefs().setString(keys::kDecalAtZero, decal == 0 ? "decal" : "no");
}

void customizedscript::Tires(int tyre) {
    setEquipCaption(playbtnT, kClickToEquip);
    show(buybtnT, false);
    show(playbtnT, false);
    pick(Tyre, tyre);
    prefs().setString(keys::kChangeAngleTire, keys::kDone);
    sound(engine(), &Bgsoundscript::tiresound_soundplayed);
}

// The entry is ignored: each tuning button gives the same sound and the same side view.
void customizedscript::tunnings(int) {
    sound(engine(), &Bgsoundscript::tiresound_soundplayed);
    prefs().setString(keys::kChangeAngleTire, keys::kDone);
}

void customizedscript::buy(Kind kind) {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    const int index = picked(kind);
    if (index == 0) {
        // Item 0 costs nothing; its key is set to the value that owned() expects for it.
        prefs().setInt(kKeys[kind].unlock(0), 0);
    } else if (index >= 1 && index <= kLast[kind] && !owned(kind, index)) {
        // Reached only for an item in range that is not yet owned, so a repeated press charges
        // nothing. With 2000 in the wallet, one purchase leaves 500; the next finds 500 below 1500
        // and opens BuyPanel with the balance untouched.
        const int balance = saved::cash(prefs(), keys::kTotalCash);
        if (balance < kPrice) {
            show(BuyPanel, true);
        } else {
            prefs().setInt(keys::kTotalCash, balance - kPrice);
            prefs().setInt(kKeys[kind].unlock(index), index);
        }
    }
    // Raised even when nothing was bought. After a purchase this is what replaces the buy button
    // with the equip button and, through refreshMarks(), removes the lock.
    prefs().setInt(kKeys[kind].refresh, 1);
}

void customizedscript::buy_PERMANENT() {
    buy(Colour);
}
void customizedscript::buy_decal_PERMANENT() {
    buy(Decal);
}
void customizedscript::buy_Tires_PERMANENT() {
    buy(Tyre);
}

void customizedscript::Equiped() {
    // An item that is only previewed is refused without a sound, and the equipped key keeps its
    // value.
    if (!owned(Colour, picked(Colour))) return;
    sound(engine(), &Bgsoundscript::tiresound_soundplayed);
    // Stays until the next colour or decal pick puts the click-to-equip caption back.
    setEquipCaption(playbtn, kEquipped);
    prefs().setInt(keys::kCarSelectedColorFinal, picked(Colour));
    refreshMarks();
}

void customizedscript::Equiped_Decal() {
    if (!owned(Decal, picked(Decal))) return;
    sound(engine(), &Bgsoundscript::playtoselect_soundplayed);
    prefs().setInt(keys::kCarSelectedDecalFinal, picked(Decal));
    refreshMarks();
}

void customizedscript::Equiped_Tire() {
    if (!owned(Tyre, picked(Tyre))) return;
    setEquipCaption(playbtnT, kEquipped);
    sound(engine(), &Bgsoundscript::tiresound_soundplayed);
    prefs().setInt(keys::kCarSelectedTireFinal, picked(Tyre));
    refreshMarks();
}

void customizedscript::bodycar(int tab) {
    if (tab != 0) {
        prefs().setString(keys::kChangeAngleTire, keys::kDone);
    } else {
        prefs().setString(keys::kChangeAngle, keys::kDone);
    }
    sound(engine(), &Bgsoundscript::clicksoundplay);
    // Exactly one panel shows for tabs 0 to 3; any other value hides all four.
    for (int i = 0; i < kTabs; ++i) show(bodyparts[static_cast<std::size_t>(i)], i == tab);
    // The paint scripts read this to share out colour picks: 0 paints the main body, 1 the
    // secondary part.
    prefs().setInt(keys::kBodyCustomizer, tab);
}

void customizedscript::backfromcustomize() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    show(customizedpanel, false);
    show(carselectedpanel, true);
    prefs().setString(keys::kChangeAngle, keys::kDone);
}

void customizedscript::refreshTab(Kind kind) {
    // The three arrays of member pointers follow the order of Kind, so one function body can serve
    // each tab's own widgets.
    static constexpr std::array<Ref<Object> customizedscript::*, kKinds> kBuy{
        &customizedscript::buybtn, &customizedscript::buybtnD, &customizedscript::buybtnT};
    static constexpr std::array<Ref<Object> customizedscript::*, kKinds> kEquip{
        &customizedscript::playbtn, &customizedscript::playbtnD, &customizedscript::playbtnT};
    static constexpr std::array<Ref<Text> customizedscript::*, kKinds> kCaption{
        &customizedscript::buyplaytext, &customizedscript::buydecaltext,
        &customizedscript::buyTiretext};
    if (prefs().getInt(kKeys[kind].refresh) != 1) return;
    // Lowered as soon as it is seen, so one request gives one refresh and idle frames stop at the
    // test above.
    prefs().setInt(kKeys[kind].refresh, 0);
    const int index = picked(kind);
    const bool have = owned(kind, index);
    show(this->*kBuy[kind], !have);
    show(this->*kEquip[kind], have);
    // An unowned item shows its price. Owned decal 0 reads as a removal, because picking it takes
    // the design off; other owned items read as owned.
    const std::string_view caption =
        !have ? kCost : (kind == Decal && index == 0 ? kDecalRemoved : kOwned);
    level::setText(this->*kCaption[kind], caption);
    refreshMarks();
}

void customizedscript::frame() {
    for (Kind kind : {Colour, Decal, Tyre}) refreshTab(kind);
}

void customizedscript::refreshMarks() {
    for (Kind kind : {Colour, Decal, Tyre}) {
        const int pickedItem = picked(kind), equippedItem = equipped(kind);
        const auto& list = items[kind];
        for (std::size_t i = 0; i < list.size(); ++i) {
            Object* item = list[i];
            // A null entry is skipped but still takes up its position, since the position is the
            // item's index.
            if (!item) continue;
            const int index = static_cast<int>(i);
            show(item->findChild("Picked"), index == pickedItem);
            // A button past the kind's last index keeps its lock, because owned() refuses such an
            // index.
            show(item->findChild("Lock"), !owned(kind, index));
            show(item->findChild("Equipped"), index == equippedItem);
        }
    }
}

}  // namespace lumi
