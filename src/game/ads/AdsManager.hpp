#pragma once

#include <string>

#include "engine/script.hpp"
#include "game/ads/secondary_settings.hpp"
#include "platform/ads/primary_ads.hpp"
#include "platform/ads/secondary_ads.hpp"

namespace lumi {

// The one ad manager: every advert the game shows goes through it. The primary network is
// tried first and the secondary one is the fallback; callers never wait for an advert and
// never learn whether one was shown. A completed rewarded advert pays whatever reward flags
// are pending (the reward dispatch). Each request is also written to the debug log.
class AdsManager : public Cloneable<AdsManager, Script>, public SecondaryAdSettings {
public:
    using AdObject = PrimaryAds::AdObject;

    // The recorded instance; when none is recorded yet, the ad manager among the loaded
    // scene objects, which is then recorded and kept across scene changes.
    static AdsManager* Instance(Engine& engine);
    static void resetClassWide(Engine& engine);
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Primary ad objects (0: not created yet).
    AdObject interstitial = 0;
    AdObject bannerViewmedium = 0;
    AdObject bannerViewbottomLeft = 0;
    AdObject bannerViewbottomRight = 0;
    AdObject bannerViewbottomCentre = 0;
    AdObject bannerViewtopLeft = 0;
    AdObject bannerViewtopRight = 0;
    AdObject bannerViewtopCentre = 0;
    AdObject RewardedAd = 0;
    // Ad-unit ids, handed over by the bootstrap.
    std::string interId;
    std::string rewardedId;
    std::string bannerIdfirst;
    // True: the next resume shows no app-open advert. Set around the game's own full-screen
    // adverts and cleared 2 s later by makeItBack.
    bool CanshowAdopen = false;

    static constexpr const char* kLoadInterstitial = "Interstitial_Android";
    static constexpr const char* kLoadRewarded = "Rewarded_Android";
    static constexpr int kFreeCashReward = 5000;
    static constexpr float kSuppressSeconds = 2.f;

    // --- interstitials ---
    void ShowPrimarySecondary();
    void showSecondary() { ShowPrimarySecondary(); }
    void showPrimary() { ShowPrimarySecondary(); }
    void initPrimaryInterstitial();
    void requestInterstitial();
    void Secondaryinter_ads();
    // --- rewarded adverts ---
    void RewardedvideoAD();
    void initrewardedeVideo();
    void Requestrewarded();
    void SecondaryRewarded_ads();
    // --- banners ---
    void initPrimaryBannerTopRight();
    void initPrimaryBannerTopLeft();
    void initPrimaryBannerBottomRight();
    void initPrimaryBannerBottomLeft();
    void initPrimaryBannerBottomCentre();
    void initPrimaryBannerTopCentre();
    void initPrimaryBannerMedium();
    void showBannerTopLeft() { showBanner(bannerViewtopLeft, "top left"); }
    void showBannerTopRight() { showBanner(bannerViewtopRight, "top right"); }
    void showBannerTopCenter() { showBanner(bannerViewtopCentre, "top centre"); }
    void showBannerBottomLeft() { showBanner(bannerViewbottomLeft, "bottom left"); }
    void showBannerBottomRight() { showBanner(bannerViewbottomRight, "bottom right"); }
    void showBannerBottomCenter() { showBanner(bannerViewbottomCentre, "bottom centre"); }
    void showBannerMediums() { showBanner(bannerViewmedium, "medium"); }
    void hideBannertopLeft() { hideBanner(bannerViewtopLeft, "top left"); }
    void hideBannertopRight() { hideBanner(bannerViewtopRight, "top right"); }
    void hideBannertopCentre() { hideBanner(bannerViewtopCentre, "top centre"); }
    void hideBannerbottomLeft() { hideBanner(bannerViewbottomLeft, "bottom left"); }
    void hideBannerbottomRight() { hideBanner(bannerViewbottomRight, "bottom right"); }
    void hideBannerbottomCentre() { hideBanner(bannerViewbottomCentre, "bottom centre"); }
    void hideBannerMedium() { hideBanner(bannerViewmedium, "medium"); }
    // --- the secondary network ---
    void InitializeAds();
    void LoadInerstitialAd();
    void LoadRewardedAd();
    void makeItBack() { CanshowAdopen = false; }

    // Primary network events.
    void primaryClosed(const AdNotice& notice);
    void primaryClosedrewarded(const AdNotice& notice);
    void primaryRewardedOpening(const AdNotice& notice);
    void primaryEarnedReward(const AdNotice& notice);
    void primaryLogOnly(const AdNotice& notice);
    // Secondary network events (this script is its own listener).
    void OnInitializationComplete();
    void OnSecondaryAdsShowComplete(const std::string& placement, SecondaryCompletion state);

protected:
    void created() override;
    void destroyed() override;
    void paused(bool isPaused) override;
    // A window given back its focus is resumed too (a desktop does not pause one that loses it).
    void focused(bool hasFocus) override { paused(!hasFocus); }

private:
    PrimaryAds* primary() const;
    SecondaryAds* secondary() const;
    // Sets CanshowAdopen and schedules its own makeItBack.
    void suppressAppOpen();
    void rewardDispatch();
    AdObject createBanner(BannerSize size, BannerPosition position, const char* what);
    void showBanner(AdObject banner, const char* where);
    void hideBanner(AdObject banner, const char* where);
};

}  // namespace lumi
