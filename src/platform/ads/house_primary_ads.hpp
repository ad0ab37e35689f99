#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/ads/house_ads.hpp"
#include "platform/ads/primary_ads.hpp"

namespace lumi {

class Log;

// The primary network's interface over the house network's primary instance.
class HousePrimaryAds : public PrimaryAds {
public:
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
        bool wantShown = true;  // a banner view shows once loaded until hidden
        std::vector<std::pair<AdEvent, ScriptCallback<const AdNotice&>>> handlers;
    };
    AdObject create(Kind kind, BannerSlot place);
    HouseNetwork& network() { return house_.network(AdNetworkId::Primary); }
    // Tells the ad's handlers of `notice` at the next update.
    void emit(AdObject ad, AdNotice notice);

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
