#pragma once

#include "engine/engine.hpp"

namespace lumi {

class soundmanager;
class soundsbtn;

// The sound settings, the same in the menu and in the level: a hidden full-screen panel
// named `name` under `parent`, with the effects, music and car-sound toggles, the volume
// slider and a close button; its soundmanager sits on the panel itself.
soundmanager& buildSoundSettings(Object& parent, std::string name);

// The car's own sounds (CarSounds) with their sources: engine, screech, parking sensor.
Object& buildCarSounds(Scene& scene);

// The mute pair: a speaker button (sound on) and a crossed-out one (muted) in one spot.
soundsbtn& buildMutePair(Object& parent, UiRect rect);

}  // namespace lumi
