#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace lumi {

class Text;

// The customisation page of the garage: paint colours, decals and tyres, each picked to
// preview it on the showroom car, bought for 1500 from the wallet ("totalCash") and equipped
// for the level; plus the tab switch and the way back to the car browser. Owned items are
// never charged again.
class customizedscript : public Cloneable<customizedscript, Script> {
public:
    static constexpr int kPrice = 1500;
    enum Kind { Colour, Decal, Tyre };
    static constexpr int kKinds = 3;
    // The last index of each kind; 0 of each is free.
    static constexpr std::array<int, kKinds> kLast{11, 10, 25};
    static constexpr int kTabs = 4;

    Ref<Object> BuyPanel;  // "not enough cash"
    Ref<Object> buybtn;
    Ref<Object> playbtn;  // its first child holds its caption
    Ref<Object> buybtnD;
    Ref<Object> playbtnD;
    Ref<Object> buybtnT;
    Ref<Object> playbtnT;  // its first child holds its caption
    Ref<Text> buyplaytext;
    Ref<Text> buydecaltext;
    Ref<Text> buyTiretext;
    Ref<Object> customizedpanel;
    Ref<Object> carselectedpanel;
    std::array<Ref<Object>, kTabs> bodyparts{};  // tab i is element i
    // Each kind's item buttons by index. Their children "Picked", "Lock" and "Equipped", where
    // present, show which item is picked, which are not owned and which is equipped.
    std::array<std::vector<Ref<Object>>, kKinds> items;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void colorbtn(int colour);
    void decals(int decal);
    void Tires(int tyre);
    void tunnings(int entry);
    void buy_PERMANENT();
    void buy_decal_PERMANENT();
    void buy_Tires_PERMANENT();
    void Equiped();
    void Equiped_Decal();
    void Equiped_Tire();
    void bodycar(int tab);
    void backfromcustomize();

    // Whether item `index` of `kind` is owned: item 0 while its key holds 0, item i while
    // its key holds i.
    bool owned(Kind kind, int index) const;
    int picked(Kind kind) const;
    int equipped(Kind kind) const;

protected:
    void created() override;
    void frame() override;

private:
    void pick(Kind kind, int index);
    void buy(Kind kind);
    void refreshTab(Kind kind);
    void refreshMarks();
    void setEquipCaption(Object* equipButton, std::string_view caption);
};

}  // namespace lumi
