#pragma once

#include <array>
#include <string>

#include "engine/math.hpp"
#include "engine/script.hpp"
#include "game/state/saved.hpp"

namespace lumi {

// The main-menu controller: switches the menu's panels, resets the level-run keys whenever
// the menu is entered, draws the level grid of the chosen mode from the stored progress,
// best times and stars, and picks the level to play. Its class-wide `lvlNumber` is the
// level being played in the chosen mode (1..104): 0 until a level is picked, never stored.
class GuiManagers : public Cloneable<GuiManagers, Script> {
public:
    static constexpr int kModes = 4;
    static constexpr int kPages = 13;
    static constexpr int kButtonsPerPage = 8;
    static constexpr int kLevels = kPages * kButtonsPerPage;  // per mode
    static_assert(kLevels == saved::kLevelCount);
    static constexpr Color kStarLit{1.f, 0.9215686f, 0.01568628f, 1.f};
    static constexpr Color kStarUnlit{0.5f, 0.5f, 0.5f, 1.f};
    // Children of a level button, by position.
    static constexpr std::size_t kLockChild = 0, kStarsChild = 1, kNumberChild = 2,
                                 kCaptionChild = 3;

    // 0 home, 1 level grid, 2 exit confirmation, 3 unused, 4 garage.
    std::array<Ref<Object>, 5> Guipanels{};
    static inline int lvlNumber = 0;
    Ref<Object> Sound_manage;  // sound-settings panel
    Ref<Object> black_bg;      // black backdrop that fades out each time it is shown
    Ref<Object> custompage;    // customisation page of the garage
    Ref<Object> carselectui;   // car-selection controls of the garage
    static inline bool namePlatebool = false;
    int ccc = 0;                // grid: level being drawn
    int xxxxx = 0;              // grid: page being drawn
    float totalSecondss = 0.f;  // grid: best time being drawn
    int looppenl_check = 0;     // grid: fully open pages found by the last refresh
    Ref<Object> levelsPanel;    // 13 pages of 8 level buttons
    Ref<Object> modeselected;   // the mode panel

    static void resetClassWide() {
        lvlNumber = 0;
        namePlatebool = false;
    }
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Page k (0..12) of a grid panel, and button i (0..7) of it; null past the end.
    static Object* pageOf(Object* panel, int k);
    static Object* buttonOf(Object* panel, int k, int i);
    // Opens a level button: interactable, lock hidden, best time and stars of `level` in
    // `mode`. Returns the best time.
    static float openLevelButton(const Prefs& prefs, Object* button, int mode, int level);

    // "BEST mm:ss" for a best time in seconds; halves of a second round to even.
    static std::string bestTimeCaption(float seconds);

    void GuiButtons(const std::string& btn);
    void modes(int modeselectz);
    void backfrm_modes();
    void lvlSelection(int lvl);
    void nextbtn();
    void PREVbtn();
    void customise();
    void back_customise();
    void soundmanagerz();
    void Openlinks(const std::string& btn);
    void callinglevelmethod();

protected:
    void created() override;
    void frame() override;

private:
    Object* page(int k) const;
    Object* levelButton(int k, int i) const;
    void showPanel(int n);
    void showOnlyModePanel();
    void hideAllPages();
    void closeButton(Object* button, bool clearProgress);
    void openButton(int k, int i, int mode);
    int currentPage() const;
};

}  // namespace lumi
