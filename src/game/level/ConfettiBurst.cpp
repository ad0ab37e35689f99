#include "game/level/ConfettiBurst.hpp"

#include <cmath>

#include "engine/engine.hpp"

namespace lumi {

const OpTable& ConfettiBurst::table() {
    static const OpTable t("ConfettiBurst", {op("finish", &ConfettiBurst::finish)});
    return t;
}

void ConfettiBurst::finish() {
    flying_ = false;
    object().setShown(false);
}

void ConfettiBurst::makeRoom() {
    pieces_.resize(object().childCount());
}

void ConfettiBurst::shown() {
    if (flying_) return;  // shown again with the interface around it: the same burst
    flying_ = true;
    age_ = 0.f;
    makeRoom();
    // The pieces' places are in the burst's own frame, which its turn on screen aims: each
    // leaves up that frame (-y), turned anticlockwise by its own spread.
    for (Piece& p : pieces_) {
        const float a = glm::radians(random().range(-spread, spread));
        const float v = speed * random().range(0.55f, 1.f);
        p.velocity = Vec2(-std::sin(a), -std::cos(a)) * v;
        p.spin = random().range(-540.f, 540.f);
    }
    callLater(&ConfettiBurst::finish, life);
}

void ConfettiBurst::frame() {
    const float dt = deltaTime();
    age_ += dt;
    const float fade = std::clamp((life - age_) / 0.6f, 0.f, 1.f);
    for (std::size_t i = 0; i < pieces_.size() && i < object().childCount(); ++i) {
        Object* piece = object().child(i);
        auto* rect = piece->get<UiRect>();
        if (!rect) continue;
        Piece& p = pieces_[i];
        p.velocity.y += gravity * dt;
        p.velocity *= std::max(0.f, 1.f - 1.2f * dt);  // paper in the air slows fast
        rect->position += p.velocity * dt;
        piece->setLocalEuler({0.f, 0.f, piece->localEuler().z + p.spin * dt});
        // Turning over: the piece narrows and widens as it tumbles.
        piece->localScale.x = std::cos(age_ * (4.f + static_cast<float>(i % 5)));
        if (auto* img = piece->get<Image>()) img->color.a = fade;
    }
}

}  // namespace lumi
