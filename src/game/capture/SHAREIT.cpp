/*
 * Runs a share as a routine that outlasts the button press. ShareText starts it, and it shows the
 * panel and waits; copying and e-mailing both finish in CloseShare, which hides the panel. The
 * routine notices that, and only then clears isProcessing so that another share can start.
 */
#include "game/capture/SHAREIT.hpp"

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "platform/browser.hpp"
#include "platform/settings.hpp"
#include "platform/share.hpp"

namespace lumi {

const OpTable& SHAREIT::table() {
    static const OpTable t("SHAREIT", {
                                          op("ShareText", &SHAREIT::ShareText),
                                          op("CopyText", &SHAREIT::CopyText),
                                          op("EmailText", &SHAREIT::EmailText),
                                          op("CloseShare", &SHAREIT::CloseShare),
                                      });
    return t;
}

void SHAREIT::started() {
    if (Object* b = shareButton.get())
        if (auto* button = b->get<Button>()) button->onClick.bind(*this, "ShareText");
}

std::string SHAREIT::message() const {
    const auto* settings = engine().service<Settings>();
    // Without a settings service the message is still the title and two line feeds, with nothing
    // after them.
    return std::string(kTitle) + "\n\n" + (settings ? settings->web().store : std::string());
}

void SHAREIT::ShareText() {
    if (isProcessing) return;
    startRoutine(share());
}

Routine SHAREIT::share() {
    isProcessing = true;
    level::show(sharePanel, true);
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    co_await nextFrame();
    // A null panel counts as closed, leaving only the focus to wait for. If the mail program takes
    // the focus, the share stays busy until the player returns.
    co_await until([this] { return isFocus && !(sharePanel && sharePanel->shown()); });
    isProcessing = false;
}

void SHAREIT::CopyText() {
    auto* clipboard = engine().service<Clipboard>();
    // A missing clipboard and a failed copy end alike: one log line, and the panel closes anyway.
    if (!clipboard || !clipboard->setText(message())) log().info("SHAREIT: nothing was copied");
    CloseShare();
}

void SHAREIT::EmailText() {
    auto* browser = engine().service<Browser>();
    if (!browser || !browser->open(mailtoAddress(kTitle, message())))
        log().info("SHAREIT: no mail program opened");
    CloseShare();
}

void SHAREIT::CloseShare() {
    level::sound(engine(), &Bgsoundscript::clicksoundplay);
    level::show(sharePanel, false);
}

}  // namespace lumi
