#pragma once

namespace lumi {

class Engine;

// The house adverts drawn by the game's own interface: a canvas over everything in the
// persistent scene ("Adverts"), with the seven banner places and one full-screen advert, kept
// in step with the HouseAds service every frame. Made once, when the engine has that service.
void addAdvertScreen(Engine& engine);

}  // namespace lumi
