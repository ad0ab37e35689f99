#pragma once

#include <optional>

#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace lumi {

// The gear lever's handle: swaps its up / middle / down pictures with the lever's value,
// clicks as the lever enters the drive and the middle band, tells the sound manager while
// the lever is in reverse, and plays the lever's start-up sweep when the key is turned.
class gearChange : public Cloneable<gearChange, Script> {
public:
    Ref<Object> scrolbarx;  // carries the lever's scroll bar, 0 (top) .. 1 (bottom)
    Ref<Object> up;
    Ref<Object> middle;
    Ref<Object> down;
    bool onebool = false;  // the drive click was played
    bool twoboo = false;   // the middle click was played

    // The lever has reached drive since the level started (the start-up sweep not counted).
    static inline bool updone = false;
    static void resetClassWide() { updone = false; }

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Start-up sweep: drive, then after 1 s the middle, 0.5 s later reverse, 0.5 s later
    // the middle again; or, if the player moved the lever meanwhile, where the player put it.
    void midd();
    void downn();
    void midd2();
    // The player let go of the lever (a finger, or a gear key): kept if the sweep is running.
    void leverReleased();

    // Pictures and sound zones as the lever's value lies.
    static constexpr float kMiddleBand = 0.1f;
    static constexpr float kReverseBand = 0.7f;

protected:
    void started() override;
    void frame() override;

private:
    void setLever(float value);
    float lever() const;
    void showPicture(Object* picture);
    bool sweeping_ = false;              // the start-up sweep is running
    float swept_ = 0.f;                  // where the sweep last put the lever
    std::optional<float> playerChoice_;  // the player's last move during the sweep
};

}  // namespace lumi
