#pragma once

#include <string>

#include "engine/script.hpp"

namespace lumi {

// The one ad manager: every advert the game shows goes through it. Callers never wait
// for an advert and never learn whether one was shown. Until the ad networks are wired
// in, each request is written to the debug log.
class AdsManager : public Cloneable<AdsManager, Script> {
public:
    // The recorded instance; when none is recorded yet, the ad manager among the loaded
    // scene objects, which is then recorded and kept across scene changes.
    static AdsManager* Instance(Engine& engine);
    static void resetClassWide(Engine& engine);
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void ShowPrimarySecondary() { request("interstitial"); }
    void showSecondary() { ShowPrimarySecondary(); }
    void showPrimary() { ShowPrimarySecondary(); }
    void RewardedvideoAD() { request("rewarded"); }

    void showBannerTopLeft() { request("show banner top left"); }
    void showBannerTopRight() { request("show banner top right"); }
    void showBannerTopCenter() { request("show banner top centre"); }
    void showBannerBottomLeft() { request("show banner bottom left"); }
    void showBannerBottomRight() { request("show banner bottom right"); }
    void showBannerBottomCenter() { request("show banner bottom centre"); }
    void showBannerMediums() { request("show banner medium"); }
    void hideBannertopLeft() { request("hide banner top left"); }
    void hideBannertopRight() { request("hide banner top right"); }
    void hideBannertopCentre() { request("hide banner top centre"); }
    void hideBannerbottomLeft() { request("hide banner bottom left"); }
    void hideBannerbottomRight() { request("hide banner bottom right"); }
    void hideBannerbottomCentre() { request("hide banner bottom centre"); }
    void hideBannerMedium() { request("hide banner medium"); }

protected:
    void created() override;
    void destroyed() override;

private:
    void request(std::string_view what);
};

}  // namespace lumi
