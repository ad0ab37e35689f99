#pragma once

#include <memory>

namespace lumi {

class AssetCache;
struct Texture;

// White-on-transparent icons of the level's interface, drawn once for each engine and shared
// by its scenes; the image that shows one tints it.
namespace icons {
std::shared_ptr<Texture> key(AssetCache& assets);
std::shared_ptr<Texture> seatbelt(AssetCache& assets);
std::shared_ptr<Texture> coin(AssetCache& assets);
std::shared_ptr<Texture> stopwatch(AssetCache& assets);
std::shared_ptr<Texture> hourglass(AssetCache& assets);
std::shared_ptr<Texture> pause(AssetCache& assets);
std::shared_ptr<Texture> camera(AssetCache& assets);
std::shared_ptr<Texture> horn(AssetCache& assets);
std::shared_ptr<Texture> share(AssetCache& assets);
std::shared_ptr<Texture> cog(AssetCache& assets);
std::shared_ptr<Texture> arrowUp(AssetCache& assets);
std::shared_ptr<Texture> arrowLeft(AssetCache& assets);
std::shared_ptr<Texture> wheel(AssetCache& assets);
std::shared_ptr<Texture> tilt(AssetCache& assets);
std::shared_ptr<Texture> hand(AssetCache& assets);
std::shared_ptr<Texture> home(AssetCache& assets);
std::shared_ptr<Texture> restart(AssetCache& assets);
std::shared_ptr<Texture> play(AssetCache& assets);
std::shared_ptr<Texture> grid(AssetCache& assets);
std::shared_ptr<Texture> sunroof(AssetCache& assets);
std::shared_ptr<Texture> handbrake(AssetCache& assets);
std::shared_ptr<Texture> gasPedal(AssetCache& assets);
std::shared_ptr<Texture> brakePedal(AssetCache& assets);
}  // namespace icons

}  // namespace lumi
