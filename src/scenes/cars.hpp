#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/asset_cache.hpp"
#include "engine/render.hpp"

#include "platform/vehicle/car_design.hpp"
#include "platform/vehicle/livery.hpp"

namespace lumi {

class Object;
class Scene;

// The garage's cars: 0 hatchback, 1 saloon, 2 pickup, 3 sports car, 4 SUV.
constexpr int kCarCount = 5;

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

// Builds the template of garage car `garageIndex` ("Car0".."Car4") under `parent`, with a
// CarDefinition on its root and no physics (the vehicle controller adds that at spawn).
// Local car space as in CarDesign: origin on the ground under the footprint's centre, +z the
// nose. Its parts carry the names of vehicle::parts and its look is set through a
// vehicle::Livery: painted bodies take the paint through "_MainTex" (their "_Color" stays white).
// Wheel roots sit at the hubs; their children turn with them about local x. The sunroof
// slides along local +z of its frame, which faces the tail. An index outside 0..4 is
// logged and the nearest car is built.
Object& buildCarTemplate(Scene& scene, Object* parent, int garageIndex);

// Tyre model `model` of the catalogue seen from the side, for the shop: its rubber, sidewall
// ring, tread notches and the rim, drawn from the same table the wheels are built from.
std::shared_ptr<Texture> tyreThumbnail(AssetCache& assets, int model);
// Flag `flag` (0..15) as the cars fly it; made once per engine.
std::shared_ptr<Texture> flagImage(AssetCache& assets, int flag);

}  // namespace lumi
