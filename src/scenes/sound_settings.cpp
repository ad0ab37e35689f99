/*
 * Builds three pieces of the game's sound interface: the settings panel, the car's sound sources
 * and the mute pair. Each builder makes its objects with the ui kit or the scene, adds one script,
 * and stores pointers to the objects in that script, which works on them from then on. The
 * pointers do not own anything, so the objects must stay alive as long as their script uses them.
 * Objects that should not show or sound at first are hidden here, before the scene runs.
 */
#include "scenes/sound_settings.hpp"

#include <cmath>

#include "game/audio/CarSounds.hpp"
#include "game/audio/clips.hpp"
#include "game/audio/soundmanager.hpp"
#include "game/audio/soundsbtn.hpp"
#include "scenes/shared_instances.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {

namespace {

using ui::at;
namespace theme = ui::theme;

// A loudspeaker; with `muted`, a cross beside it instead of the sound waves.
float speakerCover(Vec2 p, bool muted) {
    // The box and the cone meet at x = 0.3, where both are 0.12 high on each side of the middle.
    // From there the cone widens evenly: at x = 0.41 flare is 0.5, so it covers y from 0.26 to
    // 0.74.
    const bool box = p.x >= 0.14f && p.x <= 0.3f && p.y >= 0.38f && p.y <= 0.62f;
    const float flare = (p.x - 0.3f) / 0.22f;  // 0..1 across the cone
    const bool cone = flare >= 0.f && flare <= 1.f && std::abs(p.y - 0.5f) <= 0.12f + 0.24f * flare;
    if (box || cone) return 1.f;
    const Vec2 d = p - Vec2(0.5f, 0.5f);
    if (muted) {
        // The cross is two diagonal strokes, where x and y about its centre are nearly equal or
        // nearly opposite, clipped to a square. Without the clip the strokes would run on across
        // the icon; with it they start at x = 0.6, clear of the cone's end at 0.52.
        const Vec2 c = p - Vec2(0.74f, 0.5f);
        const bool inside = std::abs(c.x) <= 0.14f && std::abs(c.y) <= 0.14f;
        const bool stroke = std::abs(c.x - c.y) <= 0.045f || std::abs(c.x + c.y) <= 0.045f;
        return inside && stroke ? 1.f : 0.f;
    }
    const float r = glm::length(d);
    // Two ring bands about the icon's centre, kept only in a wedge that opens to the right, a
    // little under 48 degrees to each side. The waves thus never run round behind the cone.
    const bool ahead = d.x > 0.08f && std::abs(d.y) < d.x * 1.1f;
    const bool wave = (r >= 0.2f && r <= 0.26f) || (r >= 0.33f && r <= 0.39f);
    return ahead && wave ? 1.f : 0.f;
}

std::shared_ptr<Texture> speaker(AssetCache& assets, bool muted) {
    // The two drawings need two names, because drawnIcon finds a finished texture by its name
    // alone.
    return ui::drawnIcon(assets, muted ? "speaker_muted" : "speaker",
                         [muted](Vec2 p) { return speakerCover(p, muted); });
}

// A labelled switch: a pill that shows "ON" in green while on.
Object& toggleRow(Object& box, std::string name, std::string caption, float y) {
    ui::label(box, name + "Caption",
              at(Vec2(0.f, 0.f), Vec2(90.f, y), Vec2(420.f, 100.f), Vec2(0.f, 0.f)),
              std::move(caption), 48.f, theme::kText, TextAlign::Left);
    Object& pill =
        ui::panel(box, std::move(name),
                  at(Vec2(1.f, 0.f), Vec2(-90.f, y + 5.f), Vec2(220.f, 90.f), Vec2(1.f, 0.f)),
                  theme::kGrey, 45.f);
    // "OFF" is drawn on the pill itself and stays there; the opaque green panel added after it
    // covers it while shown.
    ui::label(pill, "Off", ui::stretch(), "OFF", 40.f, theme::kText);
    Object& check = ui::panel(pill, "On", ui::stretch(), theme::kGo, 45.f);
    // The check lies over the whole pill, so it must let the pointer through to the pill, which
    // holds the Toggle.
    check.get<Image>()->raycastTarget = false;
    ui::label(check, "Text", ui::stretch(), "ON", 40.f);
    auto& t = pill.add<Toggle>();
    t.checkmark = &check;
    check.setShown(false);
    return pill;
}

Object& volumeSlider(Object& box, float y) {
    ui::label(box, "VolumeCaption",
              at(Vec2(0.f, 0.f), Vec2(90.f, y), Vec2(420.f, 100.f), Vec2(0.f, 0.f)), "VOLUME", 48.f,
              theme::kText, TextAlign::Left);
    Object& track = ui::panel(
        box, "Volume", at(Vec2(1.f, 0.f), Vec2(-90.f, y + 30.f), Vec2(420.f, 40.f), Vec2(1.f, 0.f)),
        Color(0.2f, 0.24f, 0.33f, 1.f), 20.f);
    auto& slider = track.add<Slider>();
    Object& fill = ui::panel(track, "Fill", ui::stretch(4.f), theme::kAccent, 16.f);
    // With its pivot in the middle of the left edge, the fill keeps its left end in place as it
    // grows.
    fill.get<UiRect>()->pivot = Vec2(0.f, 0.5f);
    fill.get<Image>()->raycastTarget = false;
    Object& knob = ui::image(track, "Handle", at(Vec2(0.f, 0.5f), Vec2(0.f), Vec2(76.f)),
                             theme::kText, Shape::Circle);
    knob.get<Image>()->raycastTarget = false;
    slider.fill = &fill;
    slider.handle = &knob;
    // Set last, when the slider already has its fill and handle, and without a notification, so
    // building the row does not count as a change by the player.
    slider.setValueWithoutNotify(1.f);
    return track;
}

}  // namespace

soundmanager& buildSoundSettings(Object& parent, std::string name) {
    Object& screen = ui::panel(parent, std::move(name), ui::stretch(), theme::kDim, 0.f);
    Object& box = ui::panel(screen, "Box", at(Vec2(0.5f), Vec2(0.f), Vec2(900.f, 640.f)),
                            theme::kPanel, 36.f);
    ui::panel(box, "Header", at(Vec2(0.5f, 0.f), Vec2(0.f), Vec2(900.f, 130.f), Vec2(0.5f, 0.f)),
              theme::kPanelLight, 36.f);
    ui::label(box, "Title",
              at(Vec2(0.5f, 0.f), Vec2(0.f, 18.f), Vec2(820.f, 96.f), Vec2(0.5f, 0.f)), "SOUND",
              62.f, theme::kAccent);
    // The manager is added before the rows and the close button, since the rows are stored in it
    // and the button is bound to it.
    auto& manager = screen.add<soundmanager>();
    manager.soundpanel = &screen;
    manager.Sound_toggle = &toggleRow(box, "SoundToggle", "EFFECTS", 180.f);
    manager.Music_toggle = &toggleRow(box, "MusicToggle", "MUSIC", 300.f);
    manager.Car_toggle = &toggleRow(box, "CarToggle", "CAR SOUNDS", 420.f);
    // The rows step down by 120 and each caption is 100 high, so this one ends at 540 + 100 = 640,
    // exactly the height of the box. Another row needs a taller box.
    manager.soundslider = &volumeSlider(box, 540.f);
    ui::backStep(ui::button(box, "Close",
                            at(Vec2(1.f, 0.f), Vec2(-24.f, 24.f), Vec2(84.f, 84.f), Vec2(1.f, 0.f)),
                            "X", theme::kStop, manager, "closedfun"));
    screen.setShown(false);
    return manager;
}

Object& buildCarSounds(Scene& scene) {
    Object& host = scene.create("CarSounds");
    auto& sounds = host.add<CarSounds>();
    Engine& engine = scene.engine();
    const auto clip = [&](std::string_view name) {
        return clips::load(engine.assets(), soundFolder(), name, engine.log());
    };
    // Makes a child that plays its loop while shown. It starts both hidden and at volume 0, so
    // showing it is not enough to hear it: the volume has to be raised too.
    const auto looping = [&](Object& parent, std::string name, std::string_view file) {
        Object& o = parent.addChild(std::move(name));
        auto& s = o.add<AudioSource>();
        s.clip = clip(file);
        s.loop = true;
        s.playOnStart = true;
        s.volume = 0.f;
        o.setShown(false);
        return &o;
    };
    sounds.engineSound = looping(host, "Engine", "engine");
    sounds.engineSound->get<AudioSource>()->pitched = true;
    sounds.screechSound = looping(host, "Screech", "screech");
    // The sensor's own source gets no clip here. The beep is handed to the script as a clip, while
    // the steady tone has a looping source of its own in the child.
    Object& sensor = host.addChild("Sensor");
    sensor.add<AudioSource>();
    sounds.sensorSound = &sensor;
    sounds.sensorTone = looping(sensor, "Tone", "park_tone");
    sounds.beep = clip("park_beep");
    return host;
}

soundsbtn& buildMutePair(Object& parent, UiRect rect) {
    Object& pair = ui::group(parent, "Mute", rect);
    auto& script = pair.add<soundsbtn>();
    // Both buttons fill the same spot, so only one may be shown at a time; the muted one is hidden
    // after the loop to start with sound on.
    for (bool muted : {false, true}) {
        auto b = ui::button(pair, muted ? "SoundOff" : "SoundOn", ui::stretch(), "",
                            muted ? theme::kGrey : theme::kPanelLight, script,
                            muted ? "soudoff" : "soundon");
        b.image.shape = Shape::Circle;
        ui::icon(b.object, "Icon", ui::stretch(14.f), speaker(parent.engine().assets(), muted),
                 theme::kText);
        (muted ? script.sof : script.so) = &b.object;
    }
    script.sof->setShown(false);
    return script;
}

}  // namespace lumi
