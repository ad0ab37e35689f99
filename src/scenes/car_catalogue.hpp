#pragma once

#include <memory>
#include <vector>

#include "engine/asset_cache.hpp"
#include "engine/render.hpp"

namespace lumi {

class Object;

// The garage's paint and decal catalogues, drawn in code.
constexpr int kPaintCount = 12;
constexpr int kDecalCount = 11;  // decal 0 is none

// The names the shop shows.
const char* paintName(int colour);
const char* decalName(int decal);

// Paint colours 1..11 as every car wears them. Element 0 is null: colour 0 is each car's own
// paint, which only the car knows.
std::vector<std::shared_ptr<Texture>> paintCatalogue(AssetCache& assets);
// The decal designs, transparent where they leave the paint; element 0 (no decal) is null.
std::vector<std::shared_ptr<Texture>> decalCatalogue(AssetCache& assets);

// Where a car with the garage's appliers stands: its sunroof follows the showroom camera or
// the level's sunroof control.
enum class CarStage { Showroom, Level };
// Puts the garage's appliers on a car made by buildCarTemplate: paint, secondary paint, body
// and decal, tyres and rims, plate, flag and sunroof follow the garage's choices.
void addCarAppliers(Object& car, CarStage stage);

}  // namespace lumi
