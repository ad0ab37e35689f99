#pragma once

#include "engine/engine.hpp"

// The menu's rewards: the fortune-wheel screen with its lives panel and spin offer, the cash
// panel behind the wallet, and the daily reward, each opened from the home panel.
namespace lumi::menu {

struct RewardHosts {
    Object& menuCamera;  // the showroom's camera, off while the wheel is open
    Object& menuCanvas;  // the menu's panels, hidden while the wheel is open
    Object& dialogs;     // the canvas of dialogs, over the panels
    Object& home;        // the home panel: the wheel and daily buttons
    Object& wallet;      // the top bar's cash chip: its "+" opens the cash panel
    Object& topBar;      // holds the cash panel's script
};

void buildRewards(Scene& scene, const RewardHosts& hosts);

}  // namespace lumi::menu
