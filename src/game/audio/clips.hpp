#pragma once

#include <memory>
#include <string_view>

#include "engine/audio.hpp"

namespace lumi::clips {

// The game's sounds are made at start-up, not shipped: short synthesised effects.
enum class Effect {
    Click,
    Coin,
    TyreSqueal,
    Confirm,
    SunroofMotor,
    IgnitionKey,
    Horn,
    FailSting,
    FailPanel,
    CompleteSting,
    CompletePanel,
    Back,
    CarSelect,
    Collision,
};

std::shared_ptr<AudioClip> make(Effect effect);
std::string_view name(Effect effect);

}  // namespace lumi::clips
