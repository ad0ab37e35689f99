#pragma once

#include <array>

#include "engine/routine.hpp"
#include "engine/script.hpp"

namespace lumi {

class Text;

// The garage: steps through the five cars on the stand, shows each car's price or
// "OWNED", buys cars with the wallet ("totalCash") and starts the level with the car on
// show, which must be owned.
class planeselection : public Cloneable<planeselection, Script> {
public:
    static constexpr int kCars = 5;
    // Prices by car index; car 0 is free and always owned.
    static constexpr std::array<int, kCars> kPrices{0, 20000, 40000, 60000, 80000};
    // Frames after play until the interstitial is asked for, and until the level loads.
    static constexpr int kAdFrames = 30;
    static constexpr int kLoadFrames = 80;
    static constexpr float kRaise = 1.5f;  // a car brought on show drops onto the stand from here

    std::array<Ref<Object>, kCars> carrchanger{};  // the showroom cars; car i is element i
    Ref<Object> BuyPanel;                          // "not enough cash"
    Ref<Object> Loadingpanel;
    Ref<Object> blackpanel;
    Ref<Object> buybtn;
    Ref<Object> playbtn;
    Ref<Text> buyplaytext;  // the price or "OWNED"

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void nextbtn();
    void prevbtn();
    void buy_PERMANENT();
    void select_PERMANENT();
    void watchfreeCash();
    void lvlSelectionGO();

    Routine gameplayload();
    Routine failedads();

    // Whether car `index` is owned: car 0 always, car N while "unlock" + N holds N.
    bool owned(int index) const { return owned(prefs(), index); }
    static bool owned(const Prefs& prefs, int index);

protected:
    void created() override;
    void frame() override;

private:
    int selected() const;
    void browse(int index);
    void showOnly(int index);
};

}  // namespace lumi
