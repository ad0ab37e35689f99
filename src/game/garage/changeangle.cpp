/*
 * Turns request keys into a yaw for the object, at most one request a frame, with the tyre key
 * tested first. Without a request, the first or second preset is applied again.
 */
#include "game/garage/changeangle.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"

namespace lumi {

const OpTable& changeangle::table() {
    static const OpTable t("changeangle", {});
    return t;
}

void changeangle::turnTo(float yaw) {
    object().setLocalEuler(Vec3(0.f, yaw, 0.f));
}

void changeangle::frame() {
    Prefs& p = prefs();
    if (p.getString(keys::kChangeAngleTire) == keys::kDone) {
        p.setString(keys::kChangeAngleTire, keys::kNo);
        turnTo(thirdpoint);
        p.setString(keys::kCurrentWork, "third");
    } else if (p.getString(keys::kChangeAngle) == keys::kDone) {
        // Raised before the test, so request 1 is odd and gives the second preset, and request 2
        // gives the first.
        ++aa;
        p.setString(keys::kChangeAngle, keys::kNo);
        const bool odd = aa % 2 == 1;
        turnTo(odd ? secondpoint : firstpoint);
        p.setString(keys::kCurrentWork, odd ? "second" : "first");
    } else {
        const std::string held = p.getString(keys::kCurrentWork);
        if (held == "first") turnTo(firstpoint + 2.f * deltaTime());
        if (held == "second") turnTo(secondpoint + 2.f * deltaTime());
    }
}

}  // namespace lumi
