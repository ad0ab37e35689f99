#include "scenes/shared_instances.hpp"

#include "engine/engine.hpp"
#include "game/ads/AdsManager.hpp"
#include "game/audio/Bgsoundscript.hpp"

namespace lumi {

void buildSharedInstances(Scene& scene) {
    Object& sound = scene.create("SoundManager");
    sound.add<AudioSource>();
    sound.add<Bgsoundscript>().useGeneratedClips();

    Object& ads = scene.create("AdsManager");
    ads.add<AdsManager>();
}

}  // namespace lumi
