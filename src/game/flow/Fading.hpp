#pragma once

#include <string>

#include "engine/script.hpp"

namespace lumi {

class Image;

// A full-screen fading overlay copied from a template: fades in (opaque to clear) when it
// starts, and on request in either direction. A request during a running fade is ignored.
class Fading : public Cloneable<Fading, Script> {
public:
    enum class E_FadeType { FADE_IN = 0, FADE_OUT = 1 };

    // The engine's fading overlay started last.
    static Fading* mInstance(Engine& engine);
    std::string SceneName;  // recorded by StartFade only
    bool b_DoFade = false;
    Ref<Object> FadeTemplate;  // an overlay canvas to copy
    Ref<Object> FadeSprite;    // the overlay canvas in use
    float f_Alpha = 1.f;
    float f_Speed = 1.f;  // opacity per second
    E_FadeType Type = E_FadeType::FADE_IN;

    static void resetClassWide(Engine& engine);
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Mode true fades in (opaque to clear), false fades out (clear to opaque).
    void StartFade(const std::string& sceneName, bool Mode);
    void DoFade(bool Mode);
    void InstantiateFade();

protected:
    void started() override;
    void frame() override;
    void destroyed() override;

private:
    Image* image() const;
};

}  // namespace lumi
