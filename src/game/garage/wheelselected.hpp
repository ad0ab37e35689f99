#pragma once

#include <string>

#include "game/garage/car_look.hpp"
#include "platform/vehicle/car_design.hpp"

namespace lumi {

namespace vehicle {
class Car;
}

// The tyre model on every wheel (the pick in the menu, the equipped tyre in the level) and
// the tuning of the car chosen for play ("carUnlocked_Permanent"): the tyre holders' scale
// (the base recorded after creation plus the width and height offsets), and its suspension,
// camber and tyre size: in the level through the car's physics from the moment it is made (a
// larger tyre rolls on a larger radius), in the showroom as the wheels' lean and, for a larger
// tyre, hubs raised so the car stands on its tyres. A car other than the one chosen for play
// shows no tuning, so no car wears another's.
class wheelselected : public Cloneable<wheelselected, CarLookScript> {
public:
    static constexpr float kRecordAfter = 0.1f;   // s after creation: the base scale is read
    static constexpr float kRescaleAfter = 0.5f;  // s after each frame: the tuned scale is set
    float xvalues = 1.f, Yvalues = 1.f, Zvalues = 1.f;  // the holders' base scale

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void wheelcc();
    void wheelc();

protected:
    void created() override;
    void frame() override;

private:
    // Whether this car is the one chosen for play; a car without a garage number is.
    bool chosenForPlay() const;
    // The chassis tuning saved for the car chosen for play.
    vehicle::ChassisTuning savedChassis() const;
    void applyChassis();
    // The tuning keys of the car chosen for play, spelt again only when that car changes:
    // they are read twice a frame.
    struct TuningKeys {
        int car = -1;
        std::string width, height, suspension, camber;
    };
    const TuningKeys& tuningKeys() const;

    // Looked up on first use: both are asked for every frame.
    mutable Ref<vehicle::Car> car_;
    mutable Ref<vehicle::CarDefinition> definition_;
    mutable TuningKeys keys_;
};

}  // namespace lumi
