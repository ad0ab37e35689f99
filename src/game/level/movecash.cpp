#include "game/level/movecash.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& movecash::table() {
    static const OpTable t("movecash", {op("destroyit", &movecash::destroyit)});
    return t;
}

// Hidden, not destroyed: the layer it flies over keeps its coins for the next burst.
void movecash::destroyit() {
    flying_ = false;
    object().setShown(false);
}

void movecash::created() {
    rect_ = object().get<UiRect>();
}

void movecash::shown() {
    if (flying_) return;  // shown again with the interface around it: the same flight
    flying_ = true;
    callLater(&movecash::destroyit, kLife);
}

void movecash::frame() {
    UiRect* rect = rect_;
    if (!rect) return;
    const float dt = deltaTime();
    rect->position += Vec2(-rect->position.x * dt, rect->position.y * dt);
}

}  // namespace lumi
