#pragma once

#include <string>
#include <string_view>

namespace lumi {

// The secondary network's settings, held alike by the two scripts that initialise it.
struct SecondaryAdSettings {
    std::string _androidGameId = "5550101";
    std::string _iOSGameId = "5550102";
    std::string _gameId;  // the one chosen at initialisation
    bool _testMode = true;
    std::string placementId_interstitial = "Interstitial_Android";
    std::string placementId_rewarded = "Rewarded_Android";
    std::string placementId;  // the placement shown last

    // The iOS id on iOS, the Android one elsewhere.
    const std::string& chooseGameId(std::string_view platform) {
        _gameId = platform == "ios" ? _iOSGameId : _androidGameId;
        return _gameId;
    }
};

}  // namespace lumi
