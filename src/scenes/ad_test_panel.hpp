#pragma once

namespace lumi {

class Scene;

// The developer's ad test panel ("ads": { "testPanel": true } in settings.json): buttons for
// an interstitial, a rewarded advert and the banners, beside the secondary network's own
// scripts. Nothing at all when the switch is off.
void buildAdTestPanel(Scene& scene);

}  // namespace lumi
