#pragma once

#include "engine/script.hpp"

namespace lumi {

// Loads an app-open advert when it starts and shows it on every resume, without the ad
// manager's suppression after the game's own full-screen adverts.
class PrimaryAdsDemoScript : public Cloneable<PrimaryAdsDemoScript, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void started() override;
    void paused(bool isPaused) override;
    void focused(bool hasFocus) override { paused(!hasFocus); }
};

}  // namespace lumi
