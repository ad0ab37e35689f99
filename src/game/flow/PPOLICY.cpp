/*
 * Keeps the player's answer to the notice in the preferences: created reads it to decide whether
 * the panel stays up, and acceptedpp writes it. Opening the policy page changes neither the panel
 * nor the stored answer.
 */
#include "game/flow/PPOLICY.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"
#include "platform/settings.hpp"

namespace lumi {

namespace {
// Written and compared as the same text; changing it would make answers already stored count as
// not accepted.
constexpr std::string_view kAccepted = "donee";
}  // namespace

const OpTable& PPOLICY::table() {
    static const OpTable t("PPOLICY", {
                                          op("acceptedpp", &PPOLICY::acceptedpp),
                                          op("ppolicyonly", &PPOLICY::ppolicyonly),
                                      });
    return t;
}

void PPOLICY::created() {
    // A notice the player has accepted stays closed on later visits and launches.
    if (ppgamobject && prefs().getString(keys::kPrivacyPolicy) == kAccepted)
        ppgamobject->setShown(false);
}

void PPOLICY::acceptedpp() {
    prefs().setString(keys::kPrivacyPolicy, kAccepted);
    if (ppgamobject) ppgamobject->setShown(false);
}

void PPOLICY::ppolicyonly() {
    openWebPage(engine(), WebPage::PrivacyPolicy);
}

}  // namespace lumi
