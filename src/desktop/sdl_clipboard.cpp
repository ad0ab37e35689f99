/*
 * Puts text on SDL's clipboard, logging any failure.
 */
#include "desktop/sdl_clipboard.hpp"

#include <SDL.h>

#include <string>

#include "engine/log.hpp"

namespace lumi::desktop {

bool SdlClipboard::setText(std::string_view text) {
    // SDL needs a terminating null, which a view may lack.
    if (SDL_SetClipboardText(std::string(text).c_str()) == 0) return true;
    log_.info("clipboard: cannot copy: {}", SDL_GetError());
    return false;
}

}  // namespace lumi::desktop
