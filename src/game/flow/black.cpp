/*
 * Fades a black image out with a routine that runs across frames. startcam is the gate: started
 * opens it at once outside the level scene and through a delayed call inside it. The first fade
 * then starts from frame, and later ones from shown.
 */
#include "game/flow/black.hpp"

#include "engine/engine.hpp"

namespace lumi {

namespace {
void paint(Image* img, float alpha) {
    if (img) img->color = Color(0.f, 0.f, 0.f, alpha);
}
}  // namespace

const OpTable& black::table() {
    static const OpTable t("black", {
                                        op("blackstartfade", &black::blackstartfade),
                                        op("fadeOut", &black::fadeOut),
                                    });
    return t;
}

void black::started() {
    onetime = false;
    img = object().get<Image>();
    if (Engine::sameSceneName(engine().activeSceneName(), "gameplay")) {
        paint(img, 1.f);
        startcam = false;
        scheduleFirstFade();
    } else {
        startcam = true;
    }
}

void black::frame() {
    if (startcam && !onetime) {
        // Set before the routine starts, so later frames do not start another fade on top of it.
        onetime = true;
        startRoutine(fadeOut());
    }
}

void black::shown() {
    if (startcam) startRoutine(fadeOut());
}

Routine black::fadeOut() {
    float alpha = 1.f;
    // Painting comes before the step, so the first frame is fully black. At speed 1 and 0.25 s
    // frames it paints 1, 0.75, 0.5, 0.25, then 0 below.
    while (alpha > 0.f) {
        paint(img, alpha);
        alpha -= FadeOutSpeed * deltaTime();
        co_await nextFrame();
    }
    paint(img, 0.f);
    object().setShown(false);
}

const OpTable& blackdemo::table() {
    static const OpTable t("blackdemo", {
                                            op("blackstartfade", &blackdemo::blackstartfade),
                                            op("blackstartfadez", &blackdemo::blackstartfadez),
                                            op("fadeOut", &black::fadeOut),
                                        });
    return t;
}

void blackdemo::blackstartfade() {
    startcam = true;
    callLater(&blackdemo::blackstartfadez, 1.5f);
}

}  // namespace lumi
