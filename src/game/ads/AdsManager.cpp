#include "game/ads/AdsManager.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& AdsManager::table() {
    using A = AdsManager;
    static const OpTable t("AdsManager",
                           {
                               op("ShowPrimarySecondary", &A::ShowPrimarySecondary),
                               op("showSecondary", &A::showSecondary),
                               op("showPrimary", &A::showPrimary),
                               op("RewardedvideoAD", &A::RewardedvideoAD),
                               op("showBannerTopLeft", &A::showBannerTopLeft),
                               op("showBannerTopRight", &A::showBannerTopRight),
                               op("showBannerTopCenter", &A::showBannerTopCenter),
                               op("showBannerBottomLeft", &A::showBannerBottomLeft),
                               op("showBannerBottomRight", &A::showBannerBottomRight),
                               op("showBannerBottomCenter", &A::showBannerBottomCenter),
                               op("showBannerMediums", &A::showBannerMediums),
                               op("hideBannertopLeft", &A::hideBannertopLeft),
                               op("hideBannertopRight", &A::hideBannertopRight),
                               op("hideBannertopCentre", &A::hideBannertopCentre),
                               op("hideBannerbottomLeft", &A::hideBannerbottomLeft),
                               op("hideBannerbottomRight", &A::hideBannerbottomRight),
                               op("hideBannerbottomCentre", &A::hideBannerbottomCentre),
                               op("hideBannerMedium", &A::hideBannerMedium),
                           });
    return t;
}

AdsManager* AdsManager::Instance(Engine& engine) {
    if (!_instance) {
        _instance = engine.findFirst<AdsManager>(true);
        if (_instance) engine.keepAcrossScenes(_instance->object());
    }
    return _instance;
}

void AdsManager::created() {
    if (_instance && _instance != this) {
        engine().destroy(object());
        return;
    }
    _instance = this;
    engine().keepAcrossScenes(object());
}

void AdsManager::destroyed() {
    if (_instance == this) _instance = nullptr;
}

void AdsManager::request(std::string_view what) {
    log().info("ads: {}", what);
}

}  // namespace lumi
