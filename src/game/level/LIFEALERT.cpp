/*
 * Lowers the image's alpha frame by frame in a coroutine begun at each showing.
 */
#include "game/level/LIFEALERT.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& LIFEALERT::table() {
    static const OpTable t("LIFEALERT", {});
    return t;
}

void LIFEALERT::started() {
    img = object().get<Image>();
}

Routine LIFEALERT::fade() {
    float a = 1.f;
    while (a > 0.f) {
        if (img) {
            // A switched-off image draws nothing, whatever its colour says.
            img->color = Color(1.f, 1.f, 1.f, switchedOff_ ? 0.f : a);
            // Alpha falls only while there is an image, so a fade begun before started() finds it
            // waits at full strength.
            a -= FadeOutSpeed * deltaTime();
        }
        co_await nextFrame();
    }
    switchedOff_ = true;
    if (img) {
        img->color = Color(1.f, 1.f, 1.f, 0.f);
        img->raycastTarget = false;
    }
}

}  // namespace lumi
