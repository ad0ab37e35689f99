#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/ads/house_ads.hpp"
#include "platform/ads/primary_ads.hpp"

namespace lumi {

class Log;

// The primary network's interface over the house network's primary instance.
// A banner view the game has asked to load keeps trying, as a real network's does: once it
// has no advert (a load failed for want of fill, or the network withdrew the one it had) it
// loads again after a back-off that doubles from kFirstRetry up to kLongestRetry, and shows
// as soon as a load fills.
class HousePrimaryAds : public PrimaryAds {
public:
    static constexpr double kFirstRetry = 2.0;     // s
    static constexpr double kLongestRetry = 64.0;  // s
    HousePrimaryAds(HouseAds& house, Log& log) : house_(house), log_(log) {}

    AdObject createBanner(const std::string& adUnit, BannerSize size,
                          BannerPosition position) override;
    AdObject createInterstitial(const std::string& adUnit) override;
    AdObject createRewarded(const std::string& adUnit) override;
    void destroy(AdObject ad) override;
    void load(AdObject ad) override;
    bool isLoaded(AdObject ad) const override;
    void show(AdObject ad) override;
    void hide(AdObject ad) override;
    void on(AdObject ad, AdEvent event, ScriptCallback<const AdNotice&> handler) override;

    void update(float gameDt) override;

private:
    enum class Kind { Banner, Interstitial, Rewarded };
    struct Ad {
        Kind kind = Kind::Banner;
        HouseNetwork::Slot slot = 0;
        BannerSlot place = BannerSlot::TopLeft;
        bool wantShown = true;   // a banner view shows once loaded until hidden
        bool requested = false;  // a banner the game asked to load: it retries
        double retryAt = -1.0;   // when it loads again; none is due while negative
        double retryAfter = kFirstRetry;
        std::vector<std::pair<AdEvent, ScriptCallback<const AdNotice&>>> handlers;
    };
    AdObject create(Kind kind, BannerSlot place);
    HouseNetwork& network() { return house_.network(AdNetworkId::Primary); }
    // Tells the ad's handlers of `notice` at the next update.
    void emit(AdObject ad, AdNotice notice);
    // Loads again the banners that have lost their advert, each on its back-off.
    void retryBanners();

    HouseAds& house_;
    Log& log_;
    AdObject next_ = 1;
    std::map<AdObject, Ad> ads_;
    Deliveries deliveries_;
};

// App-open adverts of the primary network, fresh for four hours after they load.
class HouseAppOpenAds : public AppOpenAds {
public:
    static constexpr double kFreshSeconds = 4 * 3600.0;
    HouseAppOpenAds(HouseAds& house, Log& log, double freshSeconds = kFreshSeconds);

    void load() override;
    bool isAdAvailable() const override;
    void showAdIfAvailable() override;

private:
    HouseNetwork& network() const { return house_.network(AdNetworkId::Primary); }
    HouseAds& house_;
    Log& log_;
    double freshSeconds_;
    HouseNetwork::Slot slot_;
    bool showing_ = false;
};

}  // namespace lumi
