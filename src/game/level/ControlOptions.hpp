#pragma once

#include <string_view>
#include <vector>

#include "engine/script.hpp"

namespace lumi {

// The control-scheme switch: each of its three buttons stores the scheme in "controlcheck"
// and sets the vehicle controller's mobile control mode; at the start the stored scheme is
// restored ("steeringz" when there is none). The on-screen steering of the other schemes is
// put away: the wheels show for "steeringz", the left and right buttons for "leftright".
class ControlOptions : public Cloneable<ControlOptions, Script> {
public:
    std::vector<Ref<Object>> steeringWheels;  // of both hands
    std::vector<Ref<Object>> turnButtons;     // left and right buttons of both hands

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void useSteeringWheel();
    void useTilt();
    void useTouchButtons();

protected:
    void started() override;

private:
    void apply(std::string_view scheme);
};

}  // namespace lumi
