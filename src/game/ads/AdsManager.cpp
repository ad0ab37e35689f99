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
    if (AdsManager* recorded = engine.instances().get<AdsManager>()) return recorded;
    AdsManager* found = engine.findFirst<AdsManager>(true);
    if (found) {
        engine.instances().record(*found);
        engine.keepAcrossScenes(found->object());
    }
    return found;
}

void AdsManager::resetClassWide(Engine& engine) {
    engine.instances().forget<AdsManager>();
}

void AdsManager::created() {
    AdsManager* first = engine().instances().get<AdsManager>();
    if (first && first != this) {
        engine().destroy(object());
        return;
    }
    engine().instances().record(*this);
    engine().keepAcrossScenes(object());
}

void AdsManager::destroyed() {
    if (engine().instances().get<AdsManager>() == this) resetClassWide(engine());
}

void AdsManager::request(std::string_view what) {
    log().info("ads: {}", what);
}

}  // namespace lumi
