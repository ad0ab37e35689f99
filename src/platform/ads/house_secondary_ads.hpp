#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ads/house_ads.hpp"
#include "platform/ads/secondary_ads.hpp"

namespace lumi {

class Log;

// The secondary network's interface over the house network's second instance. It is
// initialised once per process (later initialisations are answered at once) and knows any
// placement it is asked to load.
class HouseSecondaryAds : public SecondaryAds {
public:
    HouseSecondaryAds(HouseAds& house, Log& log) : house_(house), log_(log) {}

    bool isInitialized() const override { return initialized_; }
    void initialize(const std::string& gameId, bool testMode, SecondaryListener listener) override;
    void load(const std::string& placement, SecondaryListener listener) override;
    void show(const std::string& placement, SecondaryListener listener) override;

    void update(float gameDt) override;

private:
    HouseNetwork& network() { return house_.network(AdNetworkId::Secondary); }
    HouseNetwork::Slot slotOf(const std::string& placement);

    HouseAds& house_;
    Log& log_;
    bool initialized_ = false;
    bool initializing_ = false;
    double initDue_ = 0.0;
    std::vector<SecondaryListener> initWaiting_;
    std::map<std::string, HouseNetwork::Slot> placements_;
    Deliveries deliveries_;
};

}  // namespace lumi
