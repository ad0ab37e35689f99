#pragma once

#include "platform/share.hpp"

namespace lumi {
class Log;
}

namespace lumi::desktop {

// The desktop's clipboard, through SDL (needs the window's video subsystem).
class SdlClipboard : public Clipboard {
public:
    explicit SdlClipboard(Log& log) : log_(log) {}
    bool setText(std::string_view text) override;

private:
    Log& log_;
};

}  // namespace lumi::desktop
