#pragma once

#include <string>

#include "engine/script.hpp"
#include "platform/ads/secondary_ads.hpp"

namespace lumi {

// What the two secondary placement scripts share: each frame, a "done" in
// "secondaryadsInter_ini" loads the placement (and is answered "no", so of two such scripts
// only the first to run loads), and a raised request flag shows it.
class SecondaryPlacementScript : public Script {
public:
    std::string _adUnitId;

protected:
    void frame() override;
    // The class-wide request flag of the script's class.
    virtual bool& requestFlag() = 0;
    virtual SecondaryListener listener() = 0;
    void loadPlacement();
};

}  // namespace lumi
