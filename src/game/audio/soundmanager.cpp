/*
 * Moves the sound settings between the preference store, the panel's widgets and the mixer.
 * started() copies the stored values into the widgets, and frame() then waits until kSettleSeconds
 * have passed. From then on the flow is reversed: each frame reads the widgets, stores what they
 * show and sets the master volume from it. The open and close operations show or hide the panel
 * and also drive the time scale.
 */
#include "game/audio/soundmanager.hpp"

#include "engine/engine.hpp"
#include "game/ads/AdsManager.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/level/level_support.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "platform/analytics.hpp"

namespace lumi {

namespace {

Slider* sliderOf(Object* o) {
    return o ? o->get<Slider>() : nullptr;
}
Toggle* toggleOf(Object* o) {
    return o ? o->get<Toggle>() : nullptr;
}
bool isOn(Object* o) {
    Toggle* t = toggleOf(o);
    return t && t->isOn;
}

}  // namespace

const OpTable& soundmanager::table() {
    static const OpTable t("soundmanager", {
                                               op("soundpanelfun", &soundmanager::soundpanelfun),
                                               op("closedfun", &soundmanager::closedfun),
                                           });
    return t;
}

void soundmanager::started() {
    Prefs& p = prefs();
    Mixer& mixer = engine().audio();
    onoff = false;
    shownFor_ = 0.f;
    if (Slider* s = sliderOf(soundslider)) s->setValueWithoutNotify(p.getFloat(keys::kSoundSlider));
    // Missing keys get their defaults before the toggles are read below, so a first run finds both
    // "on".
    if (!p.has(keys::kMusicToggle)) p.setString(keys::kMusicToggle, "on");
    if (!p.has(keys::kSoundToggle)) {
        p.setString(keys::kSoundToggle, "on");
        mixer.masterVolume = p.getFloat(keys::kSoundSlider);
    }
    const bool soundOn = p.getString(keys::kSoundToggle) == "on";
    const bool musicOn = p.getString(keys::kMusicToggle) == "on";
    if (Toggle* t = toggleOf(Sound_toggle)) t->setIsOn(engine(), soundOn);
    if (Toggle* t = toggleOf(Music_toggle)) t->setIsOn(engine(), musicOn);
    if (Toggle* t = toggleOf(Car_toggle))
        t->setIsOn(engine(), p.getString(keys::kCarSound) != "off");
    // With both toggles off the volume is left as it was here; frame() sets it to 0 once the wait
    // is over.
    if (soundOn || musicOn) mixer.masterVolume = p.getFloat(keys::kSoundSlider);
}

void soundmanager::frame() {
    // The frame that completes the wait still returns, so writing begins one frame later: at 0.25
    // s a frame, the fourth reaches 1 s and the fifth writes.
    if (!onoff) {
        shownFor_ += clock().unscaledDeltaTime();
        onoff = shownFor_ >= kSettleSeconds;
        return;
    }
    Prefs& p = prefs();
    Mixer& mixer = engine().audio();
    const Slider* slider = sliderOf(soundslider);
    // Without a slider the stored volume stands in, so writing it back below changes nothing.
    const float value = slider ? slider->value() : p.getFloat(keys::kSoundSlider);
    const bool musicOn = isOn(Music_toggle);
    const bool soundOn = isOn(Sound_toggle);
    // The slider is stored only while at least one toggle is on. With 0.6 stored and both off,
    // dragging to 0.2 keeps 0.6; switching either on then stores 0.2.
    if (musicOn) {
        p.setString(keys::kMusicToggle, "on");
        p.setFloat(keys::kSoundSlider, value);
        mixer.masterVolume = p.getFloat(keys::kSoundSlider);
    } else {
        p.setString(keys::kMusicToggle, "off");
    }
    if (soundOn) {
        p.setFloat(keys::kSoundSlider, value);
        mixer.masterVolume = p.getFloat(keys::kSoundSlider);
        p.setString(keys::kSoundToggle, "on");
    } else {
        p.setString(keys::kSoundToggle, "off");
    }
    // isOn gives false for a null object, so without this test a panel lacking the car toggle
    // would switch the car's sound off.
    if (Car_toggle) p.setString(keys::kCarSound, isOn(Car_toggle) ? "on" : "off");
    // Both off silences everything, one-shots included.
    mixer.masterVolume = soundOn || musicOn ? p.getFloat(keys::kSoundSlider) : 0.f;
}

void soundmanager::soundpanelfun() {
    if (soundpanel) soundpanel->setShown(true);
    if (Engine::sameSceneName(engine().activeSceneName(), "GamePlay")) {
        if (GuiManagers::lvlNumber > 1)
            if (AdsManager* ads = AdsManager::Instance(engine())) ads->ShowPrimarySecondary();
        clock().setTimeScale(0.f);
        logEvent(engine(), "gameplaysound", {{"levels", GuiManagers::lvlNumber}});
    }
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
}

void soundmanager::closedfun() {
    // Closing sets the scale to 1 in whichever scene it happens, while opening stops time only in
    // GamePlay.
    clock().setTimeScale(1.f);
    if (soundpanel) soundpanel->setShown(false);
    if (Engine::sameSceneName(engine().activeSceneName(), "MainMenu"))
        logEvent(engine(), "menusound", {{"levels", GuiManagers::lvlNumber}});
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
}

}  // namespace lumi
