#pragma once

namespace lumi {

// How one offline ad network behaves: whether its loads fill, and how long a load takes.
struct AdNetworkRules {
    bool fill = true;
    float latencySeconds = 0.5f;
};

// The "ads" part of settings.json. `false` in place of the object switches every advert off.
struct AdRules {
    bool enabled = true;
    AdNetworkRules primary{true, 0.4f};
    AdNetworkRules secondary{true, 0.6f};
    // The developer's ad test panel in the main menu.
    bool testPanel = false;
};

}  // namespace lumi
