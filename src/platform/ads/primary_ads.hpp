#pragma once

#include <cstdint>
#include <string>

#include "engine/service.hpp"

namespace lumi {

// Where a banner sits on the screen.
enum class BannerPosition { TopLeft, TopRight, TopCentre, BottomLeft, BottomRight, BottomCentre };
// A standard banner is 320×50 phone points, a medium rectangle 300×250.
enum class BannerSize { Standard, MediumRectangle };

// What an ad object tells its handlers.
enum class AdEvent { Loaded, FailedToLoad, Opening, Closed, FailedToShow, EarnedReward };

struct AdNotice {
    AdEvent event = AdEvent::Loaded;
    std::string message;     // why a load or show failed
    int rewardAmount = 0;    // with EarnedReward
    std::string rewardType;  // with EarnedReward
};

const char* adEventName(AdEvent event);

// The primary ad network: banner views at fixed positions, interstitials and rewarded
// adverts. Ad objects are numbers (0: none); a handler is a script callback, so one whose
// script is gone is dropped. Every event reaches its handlers during a later frame, never
// inside the call that caused it, and a handler attached twice runs twice.
class PrimaryAds : public Service {
public:
    using AdObject = std::uint32_t;

    // A banner view, shown as soon as it has loaded until it is hidden.
    virtual AdObject createBanner(const std::string& adUnit, BannerSize size,
                                  BannerPosition position) = 0;
    virtual AdObject createInterstitial(const std::string& adUnit) = 0;
    virtual AdObject createRewarded(const std::string& adUnit) = 0;
    // Discards an ad object and its handlers (an advert of it on screen stays until closed).
    virtual void destroy(AdObject ad) = 0;

    // Loads (again) with a default request: no targeting, no extras.
    virtual void load(AdObject ad) = 0;
    virtual bool isLoaded(AdObject ad) const = 0;
    // A banner becomes visible; an interstitial or rewarded advert takes the screen.
    virtual void show(AdObject ad) = 0;
    // Banners only.
    virtual void hide(AdObject ad) = 0;

    virtual void on(AdObject ad, AdEvent event, ScriptCallback<const AdNotice&> handler) = 0;
};

// The primary network's app-open adverts, shown when the game comes back to the front.
class AppOpenAds : public Service {
public:
    // Loads an advert unless one is loaded or loading.
    virtual void load() = 0;
    // Loaded, and loaded less than four hours ago.
    virtual bool isAdAvailable() const = 0;
    // Shows the advert when one is available and none of its own is on screen; after it is
    // dismissed or fails to show, it is discarded and a new one loads.
    virtual void showAdIfAvailable() = 0;
};

}  // namespace lumi
