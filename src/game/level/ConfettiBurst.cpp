#include "game/level/ConfettiBurst.hpp"

#include <cmath>

#include "engine/engine.hpp"

namespace lumi {

const OpTable& ConfettiBurst::table() {
    static const OpTable t("ConfettiBurst", {op("finish", &ConfettiBurst::finish)});
    return t;
}

void ConfettiBurst::finish() {
    engine().destroy(object());
}

void ConfettiBurst::created() {
    // The burst's turn in the plane of the screen (anticlockwise as seen) aims it.
    const float aim = glm::radians(object().localEuler().z);
    pieces_.clear();
    for (std::size_t i = 0; i < object().childCount(); ++i) {
        const float a = aim + glm::radians(random().range(-spread, spread));
        const float v = speed * random().range(0.55f, 1.f);
        // Up on screen is -y; turning it anticlockwise by a.
        pieces_.push_back({Vec2(-std::sin(a), -std::cos(a)) * v, random().range(-540.f, 540.f)});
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
