#pragma once

#include <array>
#include <string_view>

#include "platform/vehicle/car_design.hpp"

namespace lumi {

class Object;
class Scene;

// The garage's cars: 0 hatchback, 1 saloon, 2 pickup, 3 sports car, 4 SUV.
constexpr int kCarCount = 5;
constexpr int kTyreModelCount = 26;
constexpr int kFlagCount = 16;

// The garage's four stat bars of a car, 0..1. The car's handling is derived from them:
// comfort softens the springs, brakes set the braking deceleration, engine the torque per
// tonne, landing gear the suspension travel.
struct GarageBars {
    float comfort = 0.f;
    float brakes = 0.f;
    float engine = 0.f;
    float landingGear = 0.f;
};
GarageBars garageBars(int garageIndex);

// Size, mass, wheels and handling of a car. The stat fields carry the bars: braking =
// brakes, acceleration = engine, handling = landing gear; speed follows the top speed.
vehicle::CarDesign carDesign(int garageIndex);

// Names of the parts that later code dresses or moves; find them with carPart().
namespace carparts {
inline constexpr std::array<std::string_view, 4> kWheels{"WheelFL", "WheelFR", "WheelRL",
                                                         "WheelRR"};
inline constexpr std::string_view kTyreHolder = "TyreHolder";  // under each wheel
inline constexpr std::string_view kRim = "Rim";                // under each wheel
inline constexpr std::array<std::string_view, 2> kPaintBodies{"BodyPaint1", "BodyPaint2"};
inline constexpr std::array<std::string_view, 2> kDecalBodies{"BodyDecal1", "BodyDecal2"};
inline constexpr std::string_view kSecondaryBody = "BodySecondary";
inline constexpr std::string_view kNumberPlate = "NumberPlate";
inline constexpr std::string_view kPlateText = "PlateText";  // child of the plate
inline constexpr std::string_view kFlags = "Flags";          // holds Flag0..Flag15
inline constexpr std::string_view kSunroof = "Sunroof";
inline constexpr std::string_view kSunroofClosed = "SunroofClosedPos";
inline constexpr std::string_view kSunroofOpen = "SunroofOpenPos";
inline constexpr std::string_view kHoodCam = "HoodCamMount";
inline constexpr std::string_view kWheelCam = "WheelCamMount";
}  // namespace carparts

// The first descendant of `car`, depth first, with this name; nullptr if there is none.
Object* carPart(const Object& car, std::string_view name);

// Builds the template of garage car `garageIndex` ("Car0".."Car4") under `parent`, with a
// CarDefinition on its root and no physics (the vehicle controller adds that at spawn).
// Local car space as in CarDesign: origin on the ground under the footprint's centre, +z the
// nose. Painted bodies take the paint through "_MainTex" (their "_Color" stays white).
// Wheel roots sit at the hubs; their children turn with them about local x. The sunroof
// slides along local +z of its frame, which faces the tail. An index outside 0..4 is
// logged and the nearest car is built.
Object& buildCarTemplate(Scene& scene, Object* parent, int garageIndex);

}  // namespace lumi
