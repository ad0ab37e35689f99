/*
 * Idles until the outcome is "completed" or "failed", then stages the end shot. The first such
 * frame takes over the place of endcam, remembers the contact body's colours and starts the
 * blinking; later frames close in on that body and circle it. onoff() and offonn() keep scheduling
 * each other, so the blinking goes on independently of the movement.
 */
#include "game/level/FinishDemocam.hpp"

#include "engine/engine.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"

namespace lumi {

namespace {
constexpr Color kRed{1.f, 0.f, 0.f, 1.f};
constexpr Color kGreen{0.f, 1.f, 0.f, 1.f};
}  // namespace

const OpTable& FinishDemocam::table() {
    static const OpTable t("FinishDemocam", {
                                                op("onoff", &FinishDemocam::onoff),
                                                op("offonn", &FinishDemocam::offonn),
                                            });
    return t;
}

void FinishDemocam::started() {
    // An outcome left from an earlier level would start the end shot at once.
    prefs().setString(keys::kOutcome, keys::kNo);
    onetimee = false;
}

void FinishDemocam::frame() {
    const std::string outcome = prefs().getString(keys::kOutcome);
    if (outcome != "completed" && outcome != "failed") return;
    level::setChaseCamera(endcam, false);
    Object* point = Failecomplete_check::pointofcontact;
    if (!onetimee) {
        onetimee = true;
        if (endcam) {
            object().setPosition(endcam->position());
            object().setRotation(endcam->rotation());
        }
        if (auto* cam = object().get<Camera>()) cam->enabled = true;
        flash_ = outcome == "failed" ? kRed : kGreen;
        // The colours must be read before flash(true) below paints over them, or flash(false)
        // would put the flash colour back.
        own_.clear();
        if (point) {
            std::vector<MeshRenderer*> parts;
            point->collectInChildren(parts);
            for (MeshRenderer* r : parts)
                own_.emplace_back(&r->object(), r->material().color("_Color"));
        }
        flash(true);
        // The first flash lasts 1 s; after that the body shows its own colours for 1 s and the
        // flash colour for 0.5 s in turn.
        callLater(&FinishDemocam::onoff, 1.f);
        return;
    }
    // With no contact body the camera stays where endcam was.
    if (!point) return;
    const Vec3 target = point->position();
    object().lookAt(target);
    Vec3 at = object().position();
    // Nearer than kNearest the approach and the rise stop, and only the orbit goes on.
    if (glm::distance(at, target) >= kNearest) {
        at += glm::normalize(target - at) * kApproachStep;
        at.y += kRiseStep;
    }
    const Quat orbit = glm::angleAxis(glm::radians(kOrbitDegPerSecond * deltaTime()), kUp);
    // Turns the offset from the target about the vertical axis, which keeps distance and height.
    // The move changes the bearing, so the camera has to be aimed again afterwards.
    object().setPosition(target + orbit * (at - target));
    object().lookAt(target);
}

void FinishDemocam::flash(bool on) {
    if (on) return level::setBodyColor(Failecomplete_check::pointofcontact, flash_);
    // Each part gets back its own colour, since a body may be made of parts in different colours;
    // one whose object or renderer is missing is skipped.
    for (const auto& [part, color] : own_)
        if (auto* r = part ? part->get<MeshRenderer>() : nullptr)
            r->material().setColor("_Color", color);
}

void FinishDemocam::onoff() {
    flash(false);
    callLater(&FinishDemocam::offonn, 1.f);
}

void FinishDemocam::offonn() {
    flash(true);
    callLater(&FinishDemocam::onoff, 0.5f);
}

}  // namespace lumi
