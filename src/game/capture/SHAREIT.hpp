#pragma once

#include <string>

#include "engine/routine.hpp"
#include "engine/script.hpp"

namespace lumi {

// Shares the game: its share button opens the share panel, the desktop's stand-in for a
// phone's share sheet, showing the message (the game's title, a blank line, its store page),
// with "Copy" to put it on the clipboard and "E-mail" to hand it to the mail program. A share
// lasts from the press until the panel is closed and the game has the focus again; presses
// in between do nothing. Keep it on an object that stays shown: hiding it ends the share.
class SHAREIT : public Cloneable<SHAREIT, Script> {
public:
    static constexpr const char* kTitle = "Lumiroad";
    static constexpr const char* kChooserTitle = "Share your high score";

    Ref<Object> shareButton;  // starts a share
    Ref<Object> sharePanel;   // shown while the player chooses
    bool isFocus = true;
    bool isProcessing = false;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // The title, two line feeds, the store page's address from the settings.
    std::string message() const;

    void ShareText();
    void CopyText();
    void EmailText();
    void CloseShare();

protected:
    void started() override;
    void hidden() override { isProcessing = false; }
    void focused(bool hasFocus) override { isFocus = hasFocus; }

private:
    Routine share();
};

}  // namespace lumi
