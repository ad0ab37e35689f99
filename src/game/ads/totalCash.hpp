#pragma once

#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace lumi {

// The cash panel: the balance, and the offer of free cash for a rewarded ad.
class totalCash : public Cloneable<totalCash, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    Ref<Text> cashtotal;
    Ref<Object> Opanepanel;

    void Opanepanelfun();
    // Closing it past level 1 asks for an interstitial.
    void closedfun();
    // "freecash" = 10, then a rewarded ad: the dispatch pays 5000.
    void watchfreeCash();

protected:
    void frame() override;
};

}  // namespace lumi
