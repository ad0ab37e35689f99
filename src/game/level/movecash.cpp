#include "game/level/movecash.hpp"

#include "engine/engine.hpp"

namespace lumi {

const OpTable& movecash::table() {
    static const OpTable t("movecash", {op("destroyit", &movecash::destroyit)});
    return t;
}

void movecash::destroyit() {
    engine().destroy(object());
}

void movecash::created() {
    rect_ = object().get<UiRect>();
    callLater(&movecash::destroyit, kLife);
}

void movecash::frame() {
    UiRect* rect = rect_;
    if (!rect) return;
    const float dt = deltaTime();
    rect->position += Vec2(-rect->position.x * dt, rect->position.y * dt);
}

}  // namespace lumi
