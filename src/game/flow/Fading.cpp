/*
 * Runs a fade by stepping an opacity once a frame and writing it to the image found under the
 * overlay copy. StartFade arms b_DoFade and picks the direction; frame then calls DoFade until the
 * image reaches its end value. The image's own opacity decides when to stop, while f_Alpha holds
 * the value being stepped.
 */
#include "game/flow/Fading.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& Fading::table() {
    static const OpTable t("Fading", {
                                         op("StartFade", &Fading::StartFade),
                                         op("DoFade", &Fading::DoFade),
                                         op("InstantiateFade", &Fading::InstantiateFade),
                                     });
    return t;
}

Image* Fading::image() const {
    return FadeSprite ? FadeSprite->getInChildren<Image>(true) : nullptr;
}

Fading* Fading::mInstance(Engine& engine) {
    return engine.instances().get<Fading>();
}

void Fading::resetClassWide(Engine& engine) {
    engine.instances().forget<Fading>();
}

void Fading::started() {
    engine().instances().record(*this);
    StartFade("", true);
}

void Fading::destroyed() {
    // A later overlay may have taken over the record, so only the one still recorded clears it.
    if (mInstance(engine()) == this) resetClassWide(engine());
}

void Fading::StartFade(const std::string& sceneName, bool Mode) {
    if (b_DoFade) return;
    SceneName = sceneName;
    b_DoFade = true;
    // The copy must exist before the opacity is set below, or the first fade would have no image
    // to start on.
    if (!FadeSprite) InstantiateFade();
    Type = Mode ? E_FadeType::FADE_IN : E_FadeType::FADE_OUT;
    if (Image* img = image()) img->color.a = Mode ? 1.f : 0.f;
}

void Fading::InstantiateFade() {
    if (!FadeTemplate) return;
    FadeSprite =
        &engine().instantiate(*FadeTemplate, FadeTemplate->position(), Quat(1.f, 0.f, 0.f, 0.f));
}

void Fading::frame() {
    if (!b_DoFade) return;
    DoFade(Type == E_FadeType::FADE_IN);
    if (Image* img = image()) img->color.a = f_Alpha;
}

// The step changes f_Alpha only; frame copies it to the image, so the end is noticed one frame
// later. At speed 1 and 0.25 s frames a fade-in goes 1, 0.75, 0.5, 0.25, 0, and the fifth call
// stops it.
void Fading::DoFade(bool Mode) {
    Image* img = image();
    if (!img) {
        // Nothing to fade (no template to copy): the fade is over at once.
        b_DoFade = false;
        return;
    }
    const float alpha = img->color.a;
    if (Mode && alpha > 0.f) {
        f_Alpha -= deltaTime() * f_Speed;
        return;
    }
    if (!Mode && alpha < 1.f) {
        f_Alpha += deltaTime() * f_Speed;
        return;
    }
    b_DoFade = false;
}

}  // namespace lumi
