#pragma once

#include <memory>

namespace lumi {

struct Texture;

// White-on-transparent icons of the level's interface, drawn once and shared; the image
// that shows one tints it.
namespace icons {
std::shared_ptr<Texture> key();
std::shared_ptr<Texture> seatbelt();
std::shared_ptr<Texture> coin();
std::shared_ptr<Texture> stopwatch();
std::shared_ptr<Texture> hourglass();
std::shared_ptr<Texture> pause();
std::shared_ptr<Texture> camera();
std::shared_ptr<Texture> horn();
std::shared_ptr<Texture> cog();
std::shared_ptr<Texture> arrowUp();
std::shared_ptr<Texture> arrowLeft();
std::shared_ptr<Texture> wheel();
std::shared_ptr<Texture> tilt();
std::shared_ptr<Texture> hand();
std::shared_ptr<Texture> home();
std::shared_ptr<Texture> restart();
std::shared_ptr<Texture> play();
std::shared_ptr<Texture> grid();
std::shared_ptr<Texture> sunroof();
std::shared_ptr<Texture> handbrake();
std::shared_ptr<Texture> gasPedal();
std::shared_ptr<Texture> brakePedal();
}  // namespace icons

}  // namespace lumi
