#pragma once

// Everything a script needs from the physics layer.
#include "engine/physics/body.hpp"
#include "engine/physics/character_mover.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/raycast_vehicle.hpp"
#include "engine/physics/world.hpp"
