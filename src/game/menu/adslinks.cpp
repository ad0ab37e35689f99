/*
 * Exposes one operation that passes WebPage::OtherGame to openWebPage, which keeps the address
 * itself out of this class.
 */
#include "game/menu/adslinks.hpp"

#include "engine/engine.hpp"
#include "platform/settings.hpp"

namespace lumi {

const OpTable& adslinks::table() {
    static const OpTable t("adslinks", {op("SKYVOLT", &adslinks::SKYVOLT)});
    return t;
}

void adslinks::SKYVOLT() {
    openWebPage(engine(), WebPage::OtherGame);
}

}  // namespace lumi
