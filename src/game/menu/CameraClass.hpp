#pragma once

#include <array>

#include "engine/script.hpp"

namespace lumi {

// The quick-play screen's controller: the main menu's panels without its showroom. The
// player picks a mode and sees its level grid, where levels not yet reached show their
// locks; a free-cash video on the not-enough-cash panel; both ways out load "MainMenu".
// With "garagego" raised it opens on its garage panel. The back key goes back one step.
class CameraClass : public Cloneable<CameraClass, Script> {
public:
    Ref<Object> BuyPanel;     // the not-enough-cash panel
    Ref<Object> levelsPanel;  // 13 pages of 8 level buttons
    Ref<Object> blakpannel;   // the black backdrop
    int ccc = 0;              // grid: level being drawn
    int xxxxx = 0;            // grid: page of the button being opened
    int xxxxxn = 0;           // grid: page of the button being locked
    float totalSecondss = 0.f;
    // 0 home, 1 level grid, 4 garage; 2 and 3 are only ever hidden.
    std::array<Ref<Object>, 5> CameraclassGO{};
    Ref<Object> modeselect;  // the mode panel

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void lvlselected();
    void modes(int modeselectz);
    void backfrm_modes();
    void modeselements();
    void watchfreeCash();
    void closeBuyPanel();
    void SelectionBack();
    void CarslectionBtn();

protected:
    void created() override;
    void frame() override;

private:
    void lockButton(int k, int i);
};

}  // namespace lumi
