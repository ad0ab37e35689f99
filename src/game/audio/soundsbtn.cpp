/*
 * Mutes and unmutes through the mixer's master volume and keeps the choice in the preference
 * store. started() restores the stored choice, and each button handler stores the new one; both go
 * through showPair, which changes the visible button and the volume together so that they agree.
 */
#include "game/audio/soundsbtn.hpp"

#include "engine/engine.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

namespace {
constexpr int kOn = 10;
constexpr int kMuted = 20;
}  // namespace

const OpTable& soundsbtn::table() {
    static const OpTable t("soundsbtn", {
                                            op("soundon", &soundsbtn::soundon),
                                            op("soudoff", &soundsbtn::soudoff),
                                        });
    return t;
}

void soundsbtn::showPair(bool soundOn) {
    if (so) so->setShown(soundOn);
    if (sof) sof->setShown(!soundOn);
    engine().audio().masterVolume = soundOn ? 1.f : 0.f;
}

void soundsbtn::started() {
    Prefs& p = prefs();
    if (!p.has(keys::kSoundD)) {
        showPair(true);
        p.setInt(keys::kSoundD, kOn);
        return;
    }
    const int state = p.getInt(keys::kSoundD);
    // A stored value other than kOn or kMuted matches neither test and leaves the buttons and
    // volume as they are.
    if (state == kOn) showPair(true);
    if (state == kMuted) showPair(false);
}

void soundsbtn::soundon() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    showPair(false);
    prefs().setInt(keys::kSoundD, kMuted);
}

void soundsbtn::soudoff() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    showPair(true);
    prefs().setInt(keys::kSoundD, kOn);
}

}  // namespace lumi
