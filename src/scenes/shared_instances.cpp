#include "scenes/shared_instances.hpp"

#include "engine/engine.hpp"
#include "game/ads/AdsManager.hpp"
#include "game/ads/adInitialize.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/audio/clips.hpp"
#include "scenes/advert_screen.hpp"

namespace lumi {

namespace {

// A child of the sound manager whose source loops its clip whenever the child is shown.
Object& loopingChild(Object& parent, std::string name, std::shared_ptr<AudioClip> clip,
                     float volume) {
    Object& o = parent.addChild(std::move(name));
    auto& s = o.add<AudioSource>();
    s.clip = std::move(clip);
    s.loop = true;
    s.playOnStart = true;
    s.volume = volume;
    return o;
}

}  // namespace

std::filesystem::path soundFolder() {
    return std::filesystem::path(LUMI_ASSET_DIR) / "sounds";
}

void buildSharedInstances(Scene& scene) {
    Object& sound = scene.create("SoundManager");
    sound.add<AudioSource>();
    auto& manager = sound.add<Bgsoundscript>();
    Engine& engine = scene.engine();
    manager.useClips(engine, soundFolder());
    const auto clip = [&](std::string_view name) {
        return clips::load(engine.assets(), soundFolder(), name, engine.log());
    };
    manager.bgs = &loopingChild(sound, "Music", manager.menuMusic, 0.f);
    manager.gearbtnbg = &loopingChild(sound, "GearLoop", clip("loop_gear"), 0.f);
    manager.sunroofbg = &loopingChild(sound, "SunroofLoop", clip("loop_sunroof"), 0.f);
    // The coin loop keeps the volume it is given here.
    manager.coinzsoundbg = &loopingChild(sound, "CoinsLoop", clip("loop_coins"), 0.6f);
    manager.coinzsoundbg->setShown(false);
    manager.sunroofbg->setShown(false);
    manager.gearbtnbg->setShown(false);

    Object& ads = scene.create("AdsManager");
    ads.add<AdsManager>();
    // The adverts are drawn over every scene from the first one on.
    addAdvertScreen(engine);
}

void buildAdBootstrap(Scene& scene) {
    scene.create("adInitialize").add<adInitialize>();
}

}  // namespace lumi
